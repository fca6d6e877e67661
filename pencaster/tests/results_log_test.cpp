/*
 * Checks the results log at two levels: first the text built from a finished run, then the file
 * that text is appended to. The expected blocks are spelled out literally, so a changed space or
 * decimal shows up. File tests work in a temporary folder and follow the order of a real run:
 * opening the log writes any header, and writing the results adds the rest and closes it. Failures
 * must leave earlier contents untouched.
 */
#include "pencaster/results_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "pencaster/command_line.h"
#include "pencaster/layout.h"
#include "support/tests/file_size_limit.h"

namespace pencaster {
namespace {

const char kHeader[] =
    "\n    ***************************************************************************\n\n"
    "       Windows Video Test Version 3.2x - 64 bit, 3/4/2024 5:6:7 \n\n"
    "                  Pencaster: 2D drawing speed of the X server on Linux\n\n"
    "               .......... Millions of Pixels Per Second ........... ..Frames/Second..\n"
    "  Resolution   BitBlt1  Ellipse Rectfill SetPixel DrawLine  BitBlt2 Lines10K Ellips1K\n\n";

// Rates 2 and 4 are printed with three decimals, the others with two: 12.3456 becomes 12.346,
// while 12.3449 in column 7 becomes 12.34.
const char kResultLine[] =
    " 1024  768 32  1234.57   12.346  2345.68    3.142   456.79   987.65    12.34    67.89\n";

// The end time brings its own newline, so the final space and newline form a line of their own.
const char kSystemInfo[] =
    "\n"
    "line 0\nline 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\n"
    "\n          Run Time Each Test 5 seconds, end at 3/4/2024 5:16:9 \n \n";

// A finished run at 1024 x 768 x 32 with known rates, start and end times
// and system-information lines.
std::unique_ptr<PencasterState> finishedRun(const char* commandLine = "") {
    auto s = std::make_unique<PencasterState>();
    // The switches decide which parts are written. With an empty command line, the header, result
    // line and system information are all on.
    readCommandLine(*s, commandLine);
    setScreenLayout(*s, 1024, 768, 32);
    const double rates[8] = {1234.5678, 12.3456, 2345.6789, 3.14159, 456.789, 987.654, 12.3449, 67.891};
    for (int i = 0; i < 8; ++i) s->results[i] = rates[i];
    // The stored times end in a space and a newline, which the expected header and closing text
    // rely on.
    std::strcpy(s->startTimeText, "3/4/2024 5:6:7 \n");
    std::strcpy(s->endTimeText, "3/4/2024 5:16:9 \n");
    for (int i = 0; i < 9; ++i) std::snprintf(s->systemInfo.lines[i], sizeof s->systemInfo.lines[i], "line %d", i);
    return s;
}

TEST(LogText, DefaultRunWritesHeaderResultAndSystemInfo) {
    auto s = finishedRun();
    EXPECT_EQ(logHeaderText(*s), kHeader);
    EXPECT_EQ(endOfRunText(*s), std::string(kResultLine) + kSystemInfo);
}

TEST(LogText, EscapeDuringTest3LeavesLaterColumnsZero) {
    auto s = finishedRun();
    s->escapePressed = true;
    // Results 0 and 1 belong to tests that finished, so they keep their figures; an interrupted
    // test and those after it print as zero in their usual column format.
    for (int i = 2; i < 8; ++i) s->results[i] = 0.0;
    EXPECT_EQ(endOfRunText(*s),
              std::string("\n ESCAPE Pressed\n\n") +
                  " 1024  768 32  1234.57   12.346     0.00    0.000     0.00     0.00     0.00     0.00\n" +
                  kSystemInfo);
}

TEST(LogText, PixelErrorFollowsTheResultLine) {
    auto s = finishedRun("SAVEHR");
    s->pixelErrors = 0x00FFFFFF;
    EXPECT_EQ(endOfRunText(*s), std::string(kResultLine) +
                                    "               ERROR 0X00FFFFFF GetPixel SetPixel was 0X00000000\n");
    // The error line belongs to the result line and goes with it.
    s->writeResultLine = false;
    EXPECT_EQ(endOfRunText(*s), "");
}

TEST(LogText, XServerErrorsReplaceTheResultLine) {
    auto s = finishedRun();
    s->xServerErrors = 3;
    // A pixel error is set as well to show that its line disappears along with the result line,
    // while the system information still follows.
    s->pixelErrors = 0x00FFFFFF;
    EXPECT_EQ(endOfRunText(*s),
              std::string("               ERROR The X server reported 3 errors during the run; the rates are not "
                          "valid\n") +
                  kSystemInfo);
}

TEST(LogText, AWindowNotOnViewReplacesTheResultLine) {
    auto s = finishedRun();
    // The test number goes into the message as it stands, and the fault selects the wording.
    s->notShownTest = 6;
    s->notShownFault = support::ViewFault::offScreen;
    EXPECT_EQ(endOfRunText(*s),
              std::string("               ERROR The window lay partly off the screen during test 6; the rates are not "
                          "valid\n") +
                  kSystemInfo);
}

TEST(LogText, SwitchesChooseWhatIsWritten) {
    // The header is not part of this text even with SAVEHR, which is why SAVEHR and SAVER give the
    // same end of run.
    EXPECT_EQ(endOfRunText(*finishedRun("SAVEHR")), kResultLine);
    EXPECT_EQ(endOfRunText(*finishedRun("SAVER")), kResultLine);
    EXPECT_EQ(endOfRunText(*finishedRun("SAVERE")), std::string(kResultLine) + kSystemInfo);
}

// Binary mode keeps the bytes as written. A file that cannot be opened reads as empty text, so a
// check for absence has to ask the file system instead.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogFile : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pencaster_log_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        logPath = (dir / "VideoLog.txt").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::unique_ptr<PencasterState> runFor(const char* commandLine) {
        auto s = finishedRun(commandLine);
        s->logPath = logPath.c_str();
        return s;
    }

    std::filesystem::path dir;
    std::string logPath;
};

TEST_F(LogFile, FourRunsAppendOneBlockWithSystemInfoLast) {
    // Grows with each run and is compared with the whole file, so a run that rewrote or dropped
    // earlier text would fail too.
    std::string expected = kHeader;
    const char* const commands[] = {"SAVEHR", "SAVER", "SAVER", "SAVERE"};
    for (int run = 0; run < 4; ++run) {
        const char* command = commands[run];
        const bool lastRun = run == 3;
        auto s = runFor(command);
        ASSERT_TRUE(openLog(*s)) << command;
        // For SAVEHR this shows that opening the log clears the flag once the header is written;
        // the other commands do not ask for a header.
        EXPECT_FALSE(s->writeHeader);
        // The header is in the file as soon as the log is open.
        EXPECT_EQ(readFile(logPath), expected) << command;
        ASSERT_TRUE(writeResults(*s)) << command;
        EXPECT_FALSE(s->log.isOpen());
        expected += kResultLine;
        if (lastRun) {
            // The last run measured this machine and read the clock: its
            // lines and end time are taken from what it stored.
            expected += "\n";
            for (const auto& line : s->systemInfo.lines) expected += std::string(line) + "\n";
            expected += std::string("\n          Run Time Each Test 5 seconds, end at ") + s->endTimeText + " \n";
        }
    }
    EXPECT_EQ(readFile(logPath), expected);
}

TEST_F(LogFile, SystemInfoRunReadsTheClockAndTheMachine) {
    auto s = runFor("SAVERE");
    // Placeholders that no real clock or machine reading would produce, so any survivor shows that
    // writing the results did not refresh it.
    std::strcpy(s->endTimeText, "stale");
    std::strcpy(s->systemInfo.lines[0], "stale");
    ASSERT_TRUE(openLog(*s));
    ASSERT_TRUE(writeResults(*s));
    EXPECT_STRNE(s->endTimeText, "stale");
    EXPECT_EQ(s->endTimeText[std::strlen(s->endTimeText) - 1], '\n');
    EXPECT_STRNE(s->systemInfo.lines[0], "stale");
}

TEST_F(LogFile, ExistingLogIsFoundIgnoringCase) {
    const auto other = dir / "videolog.TXT";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // log is opened.
    std::ofstream(other) << "earlier\n";
    auto s = runFor("SAVER");
    ASSERT_TRUE(openLog(*s));
    ASSERT_TRUE(writeResults(*s));
    EXPECT_EQ(readFile(other), std::string("earlier\n") + kResultLine);
    // Proves that the run appended to the existing file and did not create a second one under the
    // requested spelling.
    EXPECT_FALSE(std::filesystem::exists(logPath));
}

TEST_F(LogFile, LogThatCannotBeOpenedIsReported) {
    const std::string missing = (dir / "no_such_dir" / "VideoLog.txt").string();
    auto s = runFor("");
    s->logPath = missing.c_str();
    EXPECT_FALSE(openLog(*s));
    EXPECT_FALSE(s->log.isOpen());
    // Without an open log, writing the results must also report failure.
    EXPECT_FALSE(writeResults(*s));
}

TEST_F(LogFile, AFullDiskLeavesTheLogAsTheRunFoundIt) {
    // (The limit stands above the captured messages' length.)
    const std::string earlier = std::string(300, 'e') + "\n";
    std::ofstream(logPath) << earlier;
    {
        // Not even the header fits.
        auto s = runFor("");
        // The file already holds 301 bytes, so a limit of 200 makes the first appended byte fail.
        support::tests::FileSizeLimit limit(200);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(openLog(*s));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "pencaster: writing to results file " + logPath + " failed: File too large\n");
        EXPECT_FALSE(s->log.isOpen());
    }
    EXPECT_EQ(readFile(logPath), earlier);
    {
        // The header goes in, the end of the block does not: the header
        // goes too, so that no block without its end stays behind.
        auto s = runFor("SAVEHR");
        // The log is opened before the limit is set, so the header gets through and the failure
        // falls on the results.
        ASSERT_TRUE(openLog(*s));
        // Leaves 20 bytes after the header, too few for the 86-byte result line.
        support::tests::FileSizeLimit limit(earlier.size() + std::strlen(kHeader) + 20);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(writeResults(*s));
        // The text is not compared here, but the call is needed to end the capture and restore
        // stderr.
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(s->log.isOpen());
    }
    EXPECT_EQ(readFile(logPath), earlier);
}

}  // namespace
}  // namespace pencaster
