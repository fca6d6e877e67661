/*
 * Checks how a command line becomes run settings, window geometry, warnings and the confirmation
 * text, without opening a display. The tests fill a D3DTestState by hand, run parseCommandLine on
 * it and, where the window matters, applyWindowRequest and then the functions that fit it to a
 * monitor. That is the order startUp uses, and later steps work on the values left by earlier
 * ones. Single settings are covered by a table of lines with their expected values; token limits,
 * monitor placement and warnings have tests of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "trellisor/command_line.h"

namespace trellisor {
namespace {

// The settings copied out of a state that dies when parse returns. The two texts are std::string
// because in the state they are char arrays, to which a pointer would dangle.
struct Parsed {
    int currentTest, lastTest, testSecs, width, height, x, y;
    bool windowed;
    int autoRun, headerWanted, detailsWanted;
    std::string logPath, commandText;
};

// Runs one line on a fresh state with a 1024 x 768 screen. The screen size is set before the calls
// because full-screen sizes and corner positions are worked out from it.
Parsed parse(const char* line) {
    D3DTestState s;
    s.screenWidth = 1024;
    s.screenHeight = 768;
    parseCommandLine(s, line);
    applyWindowRequest(s);
    // The values follow the order in which Parsed declares its members, so a member added there
    // needs its value at the same place here. testSecs is a double, and without the cast the
    // braces would reject the narrowing to int.
    return {s.currentTest, s.lastTest,   static_cast<int>(s.testSecs), s.windowWidth, s.windowHeight,
            s.windowX,     s.windowY,    s.windowed,                   s.autoRun,     s.headerWanted,
            s.detailsWanted, s.logPath,  s.commandText};
}

// One row of the table: the line, then the expected values in the order of the column list above
// the rows. Most neighbouring members are ints, so two swapped columns would still compile.
struct Case {
    const char* line;
    int currentTest, lastTest, secs, width, height, x, y;
    bool windowed;
    int autoRun, header, details;
    const char* logPath;
    const char* commandText;
};

// Adds nothing to the fixture; it gives the rows a suite name to be instantiated under.
class CommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLine, Settings) {
    const Case& c = GetParam();
    const Parsed p = parse(c.line);
    EXPECT_EQ(p.currentTest, c.currentTest);
    EXPECT_EQ(p.lastTest, c.lastTest);
    EXPECT_EQ(p.testSecs, c.secs);
    // A line with neither W nor H expects the full 1024 x 768. One of them alone makes a window,
    // and the other side comes from the state's 640 x 480 request: W 800 gives 800 x 480, H 6000
    // gives 640 x 5000 after the limit.
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    // P4 puts the window at the bottom right with 35 rows left below it: W 400 H 300 gives x =
    // 1024 - 400 = 624 and y = 768 - 300 - 35 = 433. A height of 5000 would make y negative, and 0
    // is expected instead.
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.windowed, c.windowed);
    EXPECT_EQ(p.autoRun, c.autoRun);
    EXPECT_EQ(p.headerWanted, c.header);
    EXPECT_EQ(p.detailsWanted, c.details);
    // The left side is a std::string, so the characters are compared and not the two pointers.
    EXPECT_EQ(p.logPath, c.logPath);
    EXPECT_EQ(p.commandText, c.commandText);
}

// line, current, last, secs, width, height, x, y, windowed, A, NOH, NOC, log, command text
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        Case{"", 1, 8, 10, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "None"},
        Case{" ,, , ", 1, 8, 10, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "None"},
        Case{"t 3", 3, 3, 10, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "t 3"},
        Case{"T 0", 1, 1, 10, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "T 0"},
        Case{"T 12", 8, 8, 10, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "T 12"},
        Case{"S 2", 1, 8, 5, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "S 2"},
        Case{"S word", 1, 8, 5, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "S word"},
        Case{"W 50", 1, 8, 10, 100, 480, 0, 0, true, 0, 1, 1, "VideoLog.txt", "W 50"},
        Case{"W 800", 1, 8, 10, 800, 480, 0, 0, true, 0, 1, 1, "VideoLog.txt", "W 800"},
        Case{"H 6000", 1, 8, 10, 640, 5000, 0, 0, true, 0, 1, 1, "VideoLog.txt", "H 6000"},
        Case{"L results.txt", 1, 8, 10, 1024, 768, 0, 0, false, 0, 1, 1, "results.txt", "L results.txt"},
        // SPEED.TXT begins with S: the seconds come from the token after it.
        Case{"L SPEED.TXT 20", 1, 8, 20, 1024, 768, 0, 0, false, 0, 1, 1, "SPEED.TXT", "L SPEED.TXT 20"},
        // ATILE256.BMP begins with A: the run is unattended.
        Case{"F4 ATILE256.BMP", 1, 8, 10, 1024, 768, 0, 0, false, 1, 1, 1, "VideoLog.txt", "F4 ATILE256.BMP"},
        Case{"P4 W 400 H 300", 1, 8, 10, 400, 300, 624, 433, true, 0, 1, 1, "VideoLog.txt", "P4 W 400 H 300"},
        Case{"P4", 1, 8, 10, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "P4"},
        Case{"P2 W 400 H 5000 P3", 1, 8, 10, 400, 5000, 624, 0, true, 0, 1, 1, "VideoLog.txt", "P2 W 400 H 5000 P3"},
        Case{"P2 H 5000", 1, 8, 10, 640, 5000, 0, 0, true, 0, 1, 1, "VideoLog.txt", "P2 H 5000"},
        Case{"NOH", 1, 8, 10, 1024, 768, 0, 0, false, 0, 0, 1, "VideoLog.txt", "NOH"},
        Case{"noheader,noc", 1, 8, 10, 1024, 768, 0, 0, false, 0, 0, 0, "VideoLog.txt", "noheader,noc"},
        Case{"A T 2 S 7 W", 2, 2, 7, 1024, 768, 0, 0, false, 1, 1, 1, "VideoLog.txt", "A T 2 S 7 W"},
        Case{"none", 1, 8, 10, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "none"},
        // Numbers too large or too small for an integer go to the nearest
        // limit, never wrap round: 4294967299 is 2^32 + 3, 4294967396 is
        // 2^32 + 100, 99999999999 wraps to 1215752191.
        Case{"T 4294967299", 8, 8, 10, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "T 4294967299"},
        Case{"T -4294967299", 1, 1, 10, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "T -4294967299"},
        Case{"S 99999999999", 1, 8, 2147483647, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "S 99999999999"},
        Case{"S -4294967296", 1, 8, 5, 1024, 768, 0, 0, false, 0, 1, 1, "VideoLog.txt", "S -4294967296"},
        Case{"W 4294967396 H 99999999999", 1, 8, 10, 5000, 5000, 0, 0, true, 0, 1, 1, "VideoLog.txt",
             "W 4294967396 H 99999999999"},
        Case{"W -4294967196 H 4294967297", 1, 8, 10, 100, 5000, 0, 0, true, 0, 1, 1, "VideoLog.txt",
             "W -4294967196 H 4294967297"},
        // A number is read up to its first non-digit, as far as it goes.
        Case{"T 7x S +20 W 0640", 7, 7, 20, 640, 480, 0, 0, true, 0, 1, 1, "VideoLog.txt", "T 7x S +20 W 0640"}));

// Token 1 is the run of x, and t2 to t31 follow, so T30 is the thirtieth and last one kept. The
// whole line is about 156 characters, below kCommandSize, so the token limits are what cuts it.
TEST(CommandLineTokens, LongTokenKeepsTwentyNineCharactersAndThirtyTokensAtMost) {
    D3DTestState s;
    std::string line = std::string(40, 'x') + " ";
    for (int i = 2; i <= 31; ++i) line += "t" + std::to_string(i) + " ";
    line += "T 5";  // tokens 31 and beyond are ignored
    parseCommandLine(s, line.c_str());
    EXPECT_EQ(s.tokenCount, 30);
    // A token has room for kTokenSize = 30 characters, the last being the terminator, which leaves
    // 29 of the 40. Tokens are stored in capitals.
    EXPECT_EQ(std::string(s.commandTokens[0]), std::string(29, 'X'));
    EXPECT_EQ(std::string(s.commandTokens[29]), "T30");
    // Would be 5 if the closing T 5 were read.
    EXPECT_EQ(s.currentTest, 1);
}

// F3 ends the line with no file name after it, so the third texture keeps its earlier name. The
// names given keep their small letters although tokens are stored in capitals.
TEST(CommandLineTokens, LastFKeywordIsIgnoredAndFilesKeepTheirCase) {
    D3DTestState s;
    // Names unlike the built-in ones show that an unnamed texture is left alone and not reset to
    // its default.
    for (int i = 0; i < 5; ++i) std::snprintf(s.textureNames[i], 50, "default%d", i);
    parseCommandLine(s, "f1 one.bmp F5 five.png F3");
    EXPECT_STREQ(s.textureNames[0], "one.bmp");
    EXPECT_STREQ(s.textureNames[2], "default2");
    EXPECT_STREQ(s.textureNames[4], "five.png");
}

// The window on the right-hand monitor: no larger than it and from its
// origin; with panels taking 30 rows at its top and 60 at its bottom
// ("panels"), a window of a given size moves just clear of them, one that
// does not fit keeps its place, and a full-screen window never moves.
TEST(WindowOnMonitor, NoLargerThanTheMonitorFromItsOriginAndClearOfPanels) {
    // Positions are on the whole desktop, so the monitor's origin of 1024 is part of x. With
    // panels the free rows end at 768 - 60 = 708: a 480-row window at P4 would start at 253 and
    // end at 733, so it moves up to 228. A height of 700 exceeds the 678 free rows, so that window
    // stays at 0.
    struct Case {
        const char* line;
        bool panels;
        int x, y, width, height;
    } cases[] = {
        {"A", false, 1024, 0, 1024, 768},
        {"W 640 H 480 P4 A", false, 1024 + 384, 768 - 480 - 35, 640, 480},
        {"W 5000 H 5000 P4 A", false, 1024, 0, 1024, 768},
        {"W 2000 H 300 P1 A", false, 1024, 0, 1024, 300},
        {"W 640 H 480 A", true, 1024, 30, 640, 480},
        {"W 640 H 480 P4 A", true, 1024 + 384, 768 - 60 - 480, 640, 480},
        {"W 640 H 600 P2 A", true, 1024, 768 - 60 - 600, 640, 600},
        {"W 640 H 700 P1 A", true, 1024, 0, 640, 700},
        {"A", true, 1024, 0, 1024, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.panels ? " with panels" : ""));
        D3DTestState s;
        s.screenWidth = 1024;
        s.screenHeight = 768;
        parseCommandLine(s, c.line);
        applyWindowRequest(s);
        // Comes after applyWindowRequest, whose positions are relative to the screen, and before
        // the panel check, which takes desktop coordinates.
        keepWindowOnMonitor(s, 1024, 0);
        // The free area as x, y, width and height: rows 30 to 707, which is 678 rows.
        if (c.panels) keepWindowInArea(s, 1024, 30, 1024, 768 - 30 - 60);
        EXPECT_EQ(s.windowX, c.x);
        EXPECT_EQ(s.windowY, c.y);
        EXPECT_EQ(s.windowWidth, c.width);
        EXPECT_EQ(s.windowHeight, c.height);
    }
}

// Compares the whole text, including the double spaces before line ends. The full-screen and the
// windowed wording differ, so both are produced from one state.
TEST(Confirmation, NamesTestsCommandAndLog) {
    D3DTestState s;
    s.screenWidth = 1024;
    s.screenHeight = 768;
    s.colourBits = 32;
    parseCommandLine(s, "t 3");
    applyWindowRequest(s);
    char text[300];
    confirmationText(s, text, sizeof text);
    EXPECT_STREQ(text,
                 "Commands: t 3\n\nAt end, results should be in file VideoLog.txt  \n\nTest at full screen window size "
                 "1024 x 768 x 32 bits  \n10 Seconds per test, Tests 3 to 3  \n\nPress OK to run or CANCEL to exit. "
                 "For run time  \ncommand line options see (Edit) runTrellisor.sh  \n\n");
    // The second parse runs over the first one's results: tests 3 to 3 remain from t 3, while the
    // seconds, the window and the command text are replaced. The height of 480 is the state's
    // default request.
    parseCommandLine(s, "W 800 S 5");
    applyWindowRequest(s);
    confirmationText(s, text, sizeof text);
    EXPECT_STREQ(text,
                 "Command: W 800 S 5\n\nAt end, results should be in file VideoLog.txt  \n\nTest at screen window "
                 "size 800 x 480 x 32 bits  \n\n5 Seconds per test, Tests 3 to 3  \n\nPress OK to run or CANCEL to "
                 "exit.  \n\n");
}

// The names are counted from 1 as the tests are, so with eight tests the closing " Finished"
// stands at 9. Before the call the names are empty.
TEST(TestNames, CopiedFromTheTable) {
    D3DTestState s;
    copyTestNames(s);
    EXPECT_STREQ(s.testNames[1], " Egg Gouraud shading");
    EXPECT_STREQ(s.testNames[2], " Egg Wireframe, Vsync");
    EXPECT_STREQ(s.testNames[9], " Finished");
}

// The warnings: each value out of range or not a number with what was used,
// a keyword with no token after it, the tokens that are no keyword nor a
// keyword's value (a value is looked at as a keyword too, as the parse does).
TEST(CommandLine, WarnsOfChangedValuesAndIgnoredTokens) {
    // Hides the namespace's Case inside this test. An empty notes list means that the line must
    // give no warning.
    struct Case {
        const char* line;
        std::vector<std::string> notes;
    };
    // SECS counts as S because its first letter decides, so RUN alone is reported. In A L T the T
    // is the log's name, and no missing value is reported for it. Unknown tokens share one note,
    // spelled in capitals as they were stored.
    const Case cases[] = {
        {"A T 3 S 20 W 800 H 600 P4 NOH NOC F1 a.bmp L out.txt", {}},
        {"SECS 5 RUN", {"RUN is not a trellisor keyword; ignored"}},
        {"A T 9", {"T 9 is above 8; running test 8"}},
        {"A T 0", {"T 0 is below 1; running test 1"}},
        {"A T x", {"T X is not a number; running test 1"}},
        {"A S 1", {"S 1 is below 5; using 5"}},
        {"A S 20 S x", {"S X is not a number; using 20"}},
        {"W 50 H 6000", {"W 50 is below 100; using 100", "H 6000 is above 5000; using 5000"}},
        {"A T", {"T has no value after it; ignored"}},
        {"A F2", {"F2 has no value after it; ignored"}},
        {"A L T", {}},
        {"A T 4 F1 tile1.png F5 windows.jpg L test.txt", {}},
        {"A T9 T10", {"T9 T10 is not a number; running test 1"}},
        {"A 5 RUN, -q", {"5, RUN and -Q are not trellisor keywords; ignored"}},
    };
    // A new state for each line, since settings carry over from one parse to the next on the same
    // state. applyWindowRequest is not called: the notes, those on W and H included, are what
    // parseCommandLine returns.
    for (const Case& c : cases) {
        auto s = std::make_unique<D3DTestState>();
        EXPECT_EQ(parseCommandLine(*s, c.line), c.notes) << c.line;
    }
    // Tokens past the thirtieth are not read.
    std::string many = "A";
    // With the A this makes 31 tokens, one more than kMaxTokens.
    for (int i = 0; i < 30; ++i) many += " NOH";
    auto s = std::make_unique<D3DTestState>();
    EXPECT_EQ(parseCommandLine(*s, many.c_str()), std::vector<std::string>{"the words after the 30th are ignored"});
}

}  // namespace
}  // namespace trellisor
