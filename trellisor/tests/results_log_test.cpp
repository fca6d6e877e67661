/*
 * Compares the exact text that runs leave in the results log, both the block for one test and the
 * table for several. Each test builds a FakeRun from a command line and works on its state s. Some
 * step the phases until runEnded is set, as singleRun does; others call the writers directly in
 * the order heading, results, ending, closeLog. The text read back through run.log() is then
 * compared whole, so a change of spacing or a stray blank line fails.
 */
#include <gtest/gtest.h>

#include "fake_run.h"
#include "support/tests/file_size_limit.h"
#include "trellisor/results_log.h"

namespace trellisor {
namespace {

using testing::FakeRun;

// The time in the heading is fixed text, so the comparison holds only while the run under test
// reports this same moment.
const std::string kHeader =
    "\n\n ###########################################################################\n"
    "      DirectX9 D3D Test " + std::string(kVersionText) + ", Tue Dec 22 04:53:07 2026\n"
    "                      Trellisor: OpenGL 3D rendering speed on Linux\n\n";

// Builds the block expected after the results. A null commands leaves the Commands line out and
// keeps the rest. The seconds line must stay first, because one caller replaces the digit at index
// 15 of the result.
std::string details(const char* commands) {
    std::string out = "  Test Seconds 5\n";
    if (commands) out += std::string("  Commands: ") + commands + "\n";
    out += "  Adapter  llvmpipe (test)\n";
    for (int i = 0; i < 9; ++i) out += "  system line " + std::to_string(i) + "\n";
    return out + "\n";
}

// Runs the test of the command line from the first device creation to the
// end of the run, as the phases do, with 1 ms frames.
std::string singleRun(const char* commandLine, int64_t frameNs = 1'000'000) {
    FakeRun run(commandLine, frameNs);
    D3DTestState& s = run.s;
    if (s.headerWanted) writeLogHeader(s);
    // Set by hand because only the phases from RunTest on are stepped here. It must be known
    // before the heading is written, since a single test and the table have different headings.
    s.singleTestMode = s.currentTest == s.lastTest || s.currentTest > 1;
    writeRunHeading(s);
    s.phase = RunTest;
    while (!s.runEnded) phaseStep(s);
    EXPECT_FALSE(s.runFailed);
    // The caption after a single test names the test that would follow.
    EXPECT_EQ(std::string(s.captionText), std::string("   ") + s.testNames[s.lastTest + 1] + " ");
    return run.log();
}

// NOH drops only the header and NOC only the details, so with both the heading and the result
// remain. The last case also shows that commands are accepted in lower case.
TEST(SingleTestBlock, DefaultNohNocAndBoth) {
    const std::string heading = "  Egg Gouraud shading at 1024 x 768 x 32 bits\n";
    const std::string overall = " 1000.0 Frames Per Second Overall\n";
    EXPECT_EQ(singleRun("T 1 A S 5"), kHeader + heading + overall + "\n" + details("T 1 A S 5"));
    EXPECT_EQ(singleRun("T 1 A S 5 NOH"), heading + overall + "\n" + details("T 1 A S 5 NOH"));
    EXPECT_EQ(singleRun("T 1 A S 5 NOC"), kHeader + heading + overall + "\n");
    EXPECT_EQ(singleRun("t 3 a s 5 noh noc"), "  Wireframe 500 Cubes at 1024 x 768 x 32 bits\n" + overall + "\n");
}

// No S is given, so the time is 10 seconds. Index 15 of the details text is the 5 after "  Test
// Seconds ", which the replace turns into 10.
TEST(SingleTestBlock, NoneCommandLineWritesNoCommandsLine) {
    EXPECT_EQ(singleRun("none T 2 A"), kHeader + "  Egg Wireframe, Vsync at 1024 x 768 x 32 bits\n" +
                                           " 1000.0 Frames Per Second Overall\n\n" +
                                           details(nullptr).replace(15, 1, "10"));
}

// A run of 150 seconds passes 60 and 120, which gives two interim lines; the last 30 seconds get
// no line of their own and count only in the overall figure.
TEST(SingleTestBlock, InterimLinesEverySixtySeconds) {
    const std::string log = singleRun("T 1 A S 150 NOH NOC");
    EXPECT_EQ(log,
              "  Egg Gouraud shading at 1024 x 768 x 32 bits\n"
              " 1000.0 Frames Per Second over 60 seconds\n"
              " 1000.0 Frames Per Second over 60 seconds\n"
              " 1000.0 Frames Per Second Overall\n\n");
}

TEST(SingleTestBlock, InterimLinesWaitUntilTheTimingEnds) {
    FakeRun run("T 1 A S 150 NOH NOC", 1'000'000);
    D3DTestState& s = run.s;
    s.singleTestMode = 1;
    s.phase = RunTest;
    while (s.lastReportSecs == 0.0 && !s.runEnded) phaseStep(s);
    EXPECT_EQ(s.phase, RunTest);
    EXPECT_EQ(run.log(), "") << "nothing is written while the test is timed";
    while (!s.runEnded) phaseStep(s);
    EXPECT_EQ(run.log(),
              " 1000.0 Frames Per Second over 60 seconds\n"
              " 1000.0 Frames Per Second over 60 seconds\n"
              " 1000.0 Frames Per Second Overall\n\n");
}

TEST(Phases, ALogThatCannotBeWrittenEndsTheRunAtOnce) {
    FakeRun run("A S 5", 1'000'000);
    D3DTestState& s = run.s;
    s.phase = RunTest;
    // The disk is full: test 1's cell does not fit after what the log held
    // (the limit stands above the captured message's length).
    const std::string earlier = std::string(300, 'e') + "\n";
    { std::ofstream(run.path) << earlier; }
    // The 301 bytes already present are beyond the limit of 200 set below, so the first write to
    // the opened log fails.
    ASSERT_TRUE(s.log.open(run.path.c_str()));
    std::string err;
    {
        support::tests::FileSizeLimit limit(200);
        ::testing::internal::CaptureStderr();
        while (!s.runEnded) phaseStep(s);
        err = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_TRUE(s.runFailed);
    // Test 1's cell was the first write; test 2 is never set up.
    EXPECT_EQ(s.currentTest, 2);
    EXPECT_EQ(s.phase, InitTest);
    EXPECT_FALSE(s.log.isOpen());
    EXPECT_EQ(err, "trellisor: writing to results file " + run.path + " failed: File too large\n");
    EXPECT_EQ(run.log(), earlier);
}

TEST(TableBlock, HeadingRowCellsAndEnding) {
    FakeRun run("A S 5", 1'000'000);
    D3DTestState& s = run.s;
    writeRunHeading(s);
    for (int test = 1; test <= 8; ++test) {
        s.currentTest = test;
        s.results[test] = 12.34 * test;
        // Cleared only when test 7 is reached, so its cell reads PS2 N/A instead of 86.4. Test 8
        // still prints its figure, because it depends on the other shader flag.
        if (test == 7) s.ps2Available = 0;
        writeTestResult(s);
    }
    writeLogEnding(s);
    EXPECT_TRUE(closeLog(s));
    const std::string row = std::string(" 1024  768 32 ") + "   12.3 " + "   24.7 " + "   37.0 " + "   49.4 " +
                            "   61.7 " + "   74.0 " + "PS2 N/A " + "   98.7 ";
    // The resolution takes 14 characters and each of the eight cells 8, the text cell included,
    // which makes 78 and keeps the columns in line.
    EXPECT_EQ(row.size(), 14u + 8u * 8u);
    EXPECT_EQ(run.log(),
              "               ..................... Frames Per Second ......................\n"
              " Resolution    Shaded WireEgg     500 Texture  Colour Texture   Pixel  Vertex\n"
              "                  Egg   Vsync   Cubes  Tunnel Objects Objects Shader2 Shader2\n\n" +
                  row + "\n\n" + details("A S 5"));
}

// Without the header the column titles go too, but the resolution still opens the row. With NOC
// the ending is just the line break.
TEST(TableBlock, NohStartsWithTheRowAndNocEndsIt) {
    FakeRun run("A NOH NOC", 1'000'000);
    D3DTestState& s = run.s;
    writeRunHeading(s);
    s.results[1] = 5;
    writeTestResult(s);
    writeLogEnding(s);
    EXPECT_TRUE(closeLog(s));
    EXPECT_EQ(run.log(), " 1024  768 32     5.0 \n");
}

TEST(SingleTestBlock, MissingShaderLines) {
    FakeRun run("T 7 A NOH NOC", 1'000'000);
    D3DTestState& s = run.s;
    s.singleTestMode = 1;
    s.ps2Available = 0;
    writeTestResult(s);
    // Moves the same state on to test 8, so both messages land in one log without a second run.
    s.currentTest = 8;
    s.vs2Available = 0;
    writeTestResult(s);
    EXPECT_TRUE(closeLog(s));
    EXPECT_EQ(run.log(), "  Pixel Shader Not Available\n  Vertex Shader Not Available\n");
}

}  // namespace
}  // namespace trellisor
