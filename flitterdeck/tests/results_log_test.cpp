/*
 * Checks the text and file output of a finished run against literal expected strings. finishRun
 * builds a state with known rates, mode, date and options. The LogText tests pass such states to
 * functions that return strings, so they touch no file, while the LogFileTest cases run in a
 * temporary current directory and go through openLog, writeLogHeader and writeResultsText in that
 * order. The shared constants hold the expected blocks, so changing a number in finishRun means
 * changing kResultLine too.
 */
#include "flitterdeck/results_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "flitterdeck/command_line.h"
#include "flitterdeck/drivers.h"
#include "flitterdeck/tests/work_folder.h"
#include "support/tests/file_size_limit.h"

namespace flitterdeck {
namespace {

// The version names the build's word size: 64 bit, or 32 in the i386 tree.
const std::string kBits = sizeof(void*) == 8 ? "64" : "32";
// Expected X header for a five second run that started at 04:36:36. Tests comparing with it must
// put that time in dateText, because finishRun leaves the end time there.
const std::string kHeader =
    "\n\n      ****************************************************************\n\n"
    "  Direct Draw Test Version 4.1x for " + kBits + " bit Linux, Tue Dec 22 04:36:36 2026\n"
    "                 Flitterdeck: blit speed of the X server on Linux\n\n"
    "                     5 seconds tests, The X.Org Foundation X server release 12101007 on :1,\n\n"
    "              Millions of Pixels Per Second ......... Frames Per Second .....\n"
    "  Resolution  bltfast blt_and bltfill bltrect bltfast  vsynch bltfast bltfast\n"
    "              vid_ram stretch rectngl +vsynch cpu_ram refresh vid_ram cpu_ram\n\n";

// The nine numbered lines are those finishRun writes into systemInfo, and the end time is its
// dateText, whose own newline closes that row.
const std::string kSystemInfo =
    "\nline 0\nline 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\n"
    "\n          Run Time Each Test 5 seconds, end at Tue Dec 22 04:40:01 2026\n \n";

// Order matters to callers: this sets dateText to the end of the run, so a header test overwrites
// it afterwards. The driver count is zeroed first so that the recorded display is the only driver
// in the state.
void finishRun(FlitterdeckState& s, const char* commandLine) {
    s.driverCount = 0;
    recordDriver(s, nullptr, "The X.Org Foundation X server release 12101007 on :1", "display");
    readCommandLine(s, commandLine);
    s.screenWidth = 1024;
    s.screenHeight = 768;
    s.screenBits = 32;
    // The values exercise rounding to one decimal: 1234.56 prints as 1234.6, 123.44 as 123.4 and
    // 59.96 as 60.0. The second frame rate is zero, and the third, 61.3, has no column in the
    // result line.
    const double pixels[5] = {1234.56, 123.44, 2345.6, 1987.3, 456.78};
    const double frames[5] = {20.5, 0, 61.3, 59.96, 599.2};
    for (int i = 0; i < 5; ++i) {
        s.pixelRate[i] = pixels[i];
        s.frameRate[i] = frames[i];
    }
    for (int i = 0; i < 9; ++i) std::snprintf(s.systemInfo.lines[i], sizeof s.systemInfo.lines[i], "line %d", i);
    std::snprintf(s.dateText, sizeof s.dateText, "Tue Dec 22 04:40:01 2026\n");
}

// After the mode come pixel rates 0 to 4 in slot order, then frame rates in the order 3, 0, 4,
// which is why 60.0 stands before 20.5.
const char kResultLine[] = " 1024  768 32  1234.6   123.4  2345.6  1987.3   456.8    60.0    20.5   599.2\n";

// A block timed natively on Wayland says so in its title (after the
// version) and its credit line; every line from the test seconds on, the
// headings included, is the X block's.
TEST(LogText, AWaylandHeaderMarksItsTitleAndKeepsTheColumns) {
    FlitterdeckState s;
    finishRun(s, "");
    std::snprintf(s.dateText, sizeof s.dateText, "Tue Dec 22 04:36:36 2026\n");
    s.onWayland = true;
    const std::string header = logHeaderText(s);
    const std::string title = "  Direct Draw Test Version 4.1x for " + kBits + " bit Linux on Wayland, Tue Dec 22 04:36:36 2026\n";
    EXPECT_NE(header.find(title), std::string::npos) << header;
    EXPECT_NE(header.find("Flitterdeck: blit speed of a Wayland compositor on Linux\n"), std::string::npos);
    // Everything from this offset on must match the X block, so the comparison takes the tail of
    // kHeader instead of repeating the headings.
    const size_t fromSeconds = kHeader.find("                     5 seconds");
    ASSERT_NE(header.find(kHeader.substr(fromSeconds)), std::string::npos);
    // Finding the tail is not enough, since text could still follow it. Cutting the same number of
    // characters from the end proves that the header stops there. The assertion above guarantees
    // that the header is long enough for the subtraction.
    EXPECT_EQ(header.substr(header.size() - (kHeader.size() - fromSeconds)), kHeader.substr(fromSeconds));
}

TEST(LogText, HeaderAndTheBlockForEachKeyword) {
    FlitterdeckState s;
    finishRun(s, "");
    std::snprintf(s.dateText, sizeof s.dateText, "Tue Dec 22 04:36:36 2026\n");
    EXPECT_EQ(logHeaderText(s), kHeader);
    // Guards the expected constant itself: width, height and bits take 5 + 5 + 3 = 13 characters.
    EXPECT_EQ(std::string(kResultLine).substr(0, 13), " 1024  768 32");

    struct Case {
        const char* line;
        bool header;
        std::string end;
    };
    // The four keywords cover each combination of header and system information, with the result
    // line present in all of them.
    const Case cases[] = {
        {"", true, kResultLine + kSystemInfo},
        {"SAVEHR", true, kResultLine},
        {"SAVER", false, kResultLine},
        {"SAVERE", false, kResultLine + kSystemInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh state for each keyword keeps options read for one case from leaking into the
        // next.
        FlitterdeckState run;
        finishRun(run, c.line);
        EXPECT_EQ(run.writeHeader, c.header);
        EXPECT_EQ(endOfRunText(run), c.end);
    }
}

TEST(LogText, EscapeDuringTest2AndASingleTest) {
    FlitterdeckState s;
    finishRun(s, "SAVER");
    // Escape in test 2: its frame rate was kept, its pixel rate never set;
    // tests 3 and 4 did not run.
    s.pixelRate[2] = 0;
    // The third frame rate stays at 61.3 on purpose: it must not show up in the expected line,
    // where the surviving 20.5 belongs to the first test.
    s.pixelRate[3] = s.pixelRate[4] = s.frameRate[3] = s.frameRate[4] = 0;
    s.escapePressed = true;
    EXPECT_EQ(endOfRunText(s),
              " 1024  768 32  1234.6   123.4     0.0     0.0     0.0     0.0    20.5     0.0\n"
              "\n ESCAPE PRESSED\n\n");

    // T4 counts tests from one while firstTest counts from zero, hence the 3. With the other slots
    // cleared, only 1987.3 and the refresh rate 60.0 remain.
    FlitterdeckState one;
    finishRun(one, "T4 SAVER");
    for (int i = 0; i < kRateSlots; ++i)
        if (i != 3) one.pixelRate[i] = one.frameRate[i] = 0;
    EXPECT_EQ(one.firstTest, 3);
    EXPECT_EQ(endOfRunText(one), " 1024  768 32     0.0     0.0     0.0  1987.3     0.0    60.0     0.0     0.0\n");
}

TEST(LogText, ErrorBlock) {
    FlitterdeckState s;
    finishRun(s, "");
    std::snprintf(s.errorText, sizeof s.errorText, "DDLoadBitmap 2 FAILED");
    EXPECT_EQ(errorBlockText(s), "Resolution 1024 x 768 x 32 bits/pixel\nERROR MESSAGE DDLoadBitmap 2 FAILED \n\n");
}

// Fixture for tests that create real files. The folder member is built before SetUp runs and
// changes the current directory, so the relative names in the tests resolve inside it.
class LogFileTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, which would otherwise create and remove files in
    // whatever directory the tests were started from.
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
    WorkFolder folder_{"flitterdeck-log"};
};

TEST_F(LogFileTest, AppendsToALogWhoseNameDiffersInCase) {
    { std::ofstream("videolog.TXT") << "earlier\n"; }
    FlitterdeckState s;
    finishRun(s, "SAVEHR");
    ASSERT_TRUE(openLog(s));
    EXPECT_EQ(std::strlen(s.dateText), 25u);  // ctime's 24 characters and its newline
    EXPECT_EQ(s.dateText[24], '\n');
    ASSERT_TRUE(writeLogHeader(s));
    ASSERT_TRUE(writeResultsText(s));
    // writeResultsText also closes the log, so the file can be read back complete below.
    EXPECT_FALSE(s.log.isOpen());
    const std::string text = fileText("videolog.TXT");
    // rfind with position 0 tests for a prefix: the old line must survive, followed directly by
    // the header's two newlines and its row of stars.
    EXPECT_EQ(text.rfind("earlier\n\n\n      ****", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - std::strlen(kResultLine)), kResultLine);
    // The existing file must be used under its own spelling, with no second log beside it.
    EXPECT_FALSE(std::filesystem::exists("VideoLog.txt"));
}

TEST_F(LogFileTest, UnopenableLogAndAFullDiskAreReported) {
    // A directory under the log's name makes opening it for writing fail, whatever the user's
    // permissions.
    std::filesystem::create_directory("VideoLog.txt");
    FlitterdeckState s;
    EXPECT_FALSE(openLog(s));
    EXPECT_FALSE(s.log.isOpen());
    EXPECT_TRUE(writeLogHeader(s));  // no log: nothing to write, nothing failed

    std::filesystem::remove("VideoLog.txt");

    // A disk that fills at the end of the run: the file is left as it was.
    // (The limit stands above the captured message's length.)
    const std::string earlier = std::string(300, 'e') + "\n";
    // The file already holds 301 bytes, more than the limit of 200 set below, so the very first
    // appended byte is refused. The error message of 73 bytes still fits under that limit.
    std::ofstream("VideoLog.txt") << earlier;
    FlitterdeckState full;
    finishRun(full, "SAVER");
    ASSERT_TRUE(openLog(full));
    {
        // The inner block ends the limit before the file is read back and compared.
        support::tests::FileSizeLimit limit(200);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(writeResultsText(full));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "flitterdeck: writing to results file VideoLog.txt failed: File too large\n");
    }
    EXPECT_FALSE(full.log.isOpen());
    EXPECT_EQ(fileText("VideoLog.txt"), earlier);
}

}  // namespace
}  // namespace flitterdeck
