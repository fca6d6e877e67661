/*
 * Checks the text, layout and decisions behind the settings dialog, menu, help dialogs and log
 * viewer by calling the functions that compute them, with no window opened. A state built inside
 * the test takes the place of a running program: stateWithLines fills one for the settings lists,
 * and twoEntryLog passes one through the log writer's own functions to give the parser its input.
 * The parser is thereby tied to the writer, so a line format changed on one side alone shows up
 * here. The tests that touch files work in a fresh folder under /tmp and remove it at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/dialog_units.h"
#include "rasterhold/command_line.h"
#include "rasterhold/dialogs/dialog_model.h"
#include "rasterhold/dialogs/log_entries.h"
#include "rasterhold/memory_lines.h"
#include "rasterhold/results_log.h"
#include "rasterhold/test_driver.h"

namespace rasterhold {
namespace {

// The width expectations fit a total divided by 26 and cut to a whole number, plus 1, then halved
// and cut again: 300 gives 11, then 12 / 2 = 6, while 285 gives 10, then 11 / 2 = 5. 286 and 285
// sit on either side of that step.
TEST(DialogUnits, ConvertThroughTheAverageCharacterWithRounding) {
    EXPECT_EQ(platform::averageCharWidth(338), 7);  // 13 per pair of letters
    EXPECT_EQ(platform::averageCharWidth(312), 6);  // 12
    EXPECT_EQ(platform::averageCharWidth(300), 6);  // 11: rounded up
    EXPECT_EQ(platform::averageCharWidth(286), 6);  // 11
    EXPECT_EQ(platform::averageCharWidth(285), 5);  // 10
    // With a 6 x 13 character, a horizontal unit is 6/4 of a pixel and a vertical one 13/8: 300 *
    // 6 / 4 = 450 and 212 * 13 / 8 = 344.5.
    const platform::DialogUnits u{6, 13};
    EXPECT_EQ(u.x(300), 450);
    EXPECT_EQ(u.y(212), 345);  // 344.5 rounds up
    EXPECT_EQ(u.x(5), 8);      // 7.5
    EXPECT_EQ(u.y(1), 2);      // 1.625
    EXPECT_EQ(u.x(0), 0);
    EXPECT_EQ(platform::mulDiv(-3, 3, 2), -5);  // halves away from zero
    EXPECT_EQ(platform::mulDiv(3, 3, -2), -5);
    // The product is 2^33, too large for 32 bits, so it has to be formed in a wider type before
    // the division brings it back into range.
    EXPECT_EQ(platform::mulDiv(1 << 30, 8, 8), 1 << 30);  // no overflow in between
    // A zero divisor is answered with -1 instead of being divided by, which would be undefined for
    // integers.
    EXPECT_EQ(platform::mulDiv(5, 5, 0), -1);
}

// Gives the settings lists known contents. The worst values begin as a copy of the sample's
// figures and two of them are then changed, so the maximum-use lines show 55 and 900 while the
// free virtual figure stays at the sample's 134217700. The start lines are built before that
// change and keep the 7 percent.
RasterholdState& stateWithLines(RasterholdState& s) {
    std::snprintf(s.systemInfo.lines[support::cpuLine], sizeof s.systemInfo.lines[0], "  CPU line");
    std::snprintf(s.systemInfo.lines[support::brandLine], sizeof s.systemInfo.lines[0], "  Brand line");
    s.sample = MemorySample{7, 16000, 12000, 8000, 7000, 134217727, 134217700};
    s.worst = worstFrom(s.sample);
    buildMemoryStartLines(s);
    s.worst.highestLoad = 55;
    s.worst.lowestFreePhysMB = 900;
    buildMemoryMaxLines(s);
    return s;
}

// The commands line is present or absent as a whole: with it the list has five lines, without it
// four, and no blank stands in its place. The stored command text comes back in capitals.
TEST(SettingsDialog, SystemListWithAndWithoutCommandsAndWriteThrough) {
    RasterholdState s;
    stateWithLines(s);
    storeCommandLine(s.settings, "maxsize 8");
    s.settings.writeThrough = true;
    EXPECT_EQ(systemListLines(s),
              (std::vector<std::string>{"  CPU line", "  Brand line", " Commands MAXSIZE 8",
                                        " Use WRITE_THROUGH flag.  Results are saved in log file BMPTime.txt", " "}));
    // Storing again replaces the earlier text, so MAXSIZE 8 must not linger in the second list.
    storeCommandLine(s.settings, "x");  // too short for a commands line
    s.settings.writeThrough = false;
    EXPECT_EQ(systemListLines(s),
              (std::vector<std::string>{"  CPU line", "  Brand line",
                                        " No WRITE_THROUGH flag.  Results are saved in log file BMPTime.txt", " "}));
}

// Nine lines at the start are a title, seven figures and an empty line. The 17 after a run are
// those nine, a spacer, a second title and six figures.
TEST(SettingsDialog, MemoryListGainsTheMaximumUseLinesOnceARunHasData) {
    RasterholdState s;
    stateWithLines(s);
    const std::vector<std::string> start = memoryListLines(s);
    ASSERT_EQ(start.size(), 9u);
    EXPECT_EQ(start[0], "  Memory Status Start");
    EXPECT_EQ(start[1], "  Mbytes of physical memory    \t16000");
    EXPECT_EQ(start[2], "  Percent of memory in use     \t7");
    EXPECT_EQ(start[7], "  Free user virtual Mbytes     \t134217700");
    EXPECT_EQ(start[8], "");

    // The maximum-use lines were already built by stateWithLines, so this flag alone decides
    // whether they are listed. cleanUp clears it, which takes them out of the list again.
    s.runData = true;
    const std::vector<std::string> after = memoryListLines(s);
    ASSERT_EQ(after.size(), 17u);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 9), start);
    EXPECT_EQ(after[9], " ");
    EXPECT_EQ(after[10], "  Memory Status Maximum Use");
    // From the percent-in-use line on: no total physical memory line.
    EXPECT_EQ(after[11], "  Percent of memory in use     \t55");
    EXPECT_EQ(after[12], "  Free physical memory Mbytes  \t900");
    EXPECT_EQ(after[16], "  Free user virtual Mbytes     \t134217700");
}

// A selection and its ladder end differ by 4, since the list begins at 1 MB, which is ladder entry
// 3, and the end is one past the last entry run.
TEST(SettingsDialog, SizeListEntriesAndTheirLadderEnds) {
    EXPECT_EQ(maxSizeEntries(), (std::vector<std::string>{"     1.0", "     2.0", "     4.0", "     8.0", "    16.0",
                                                          "    32.0", "    64.0", "   128.0", "   256.0", "   512.0"}));
    EXPECT_EQ(maxSizeSelection(13), 9);
    EXPECT_EQ(maxSizeSelection(4), 0);
    // Selection 6 is the seventh size, 64.0. Its end is 6 + 4 = 10, so a run covers entries 2 to
    // 9.
    EXPECT_EQ(ladderEndForSelection(6), 10);  // 64 MB, as MAXSIZE 64
    EXPECT_EQ(ladderEndForSelection(6), ladderEndFromMaxSize(64));
}

// The tick is taken over in the rows where the call returns true (the buttons, the tick box and
// closing the dialog). A size or list event returns false and leaves write-through alone even with
// the box ticked. A size change counts with code 1 and a real selection: 2 gives 2 + 4 = 6, while
// code 7 or selection -1 keeps the 13 set beforehand.
TEST(SettingsDialog, ControlsPostCommandsAndChangeSettings) {
    const struct {
        int id, code;
        bool ticked;
        int selection;
        std::vector<int> posted;
        bool remade, writeThrough;
        int ladderEnd;
    } cases[] = {
        {kButtonExit, 0, false, 9, {kCommandExit}, true, false, 13},
        {kButtonRunTests, 0, true, 9, {kCommandRunTests}, true, true, 13},
        {kTickWriteThrough, 0, true, 9, {}, true, true, 13},
        {kTickWriteThrough, 0, false, 9, {}, true, false, 13},
        {2, 0, true, 9, {}, true, true, 13},  // closing the dialog
        {kComboMaxSize, 1, true, 2, {}, false, false, 6},
        {kComboMaxSize, 7, false, 2, {}, false, false, 13},  // not a selection change
        {kComboMaxSize, 1, false, -1, {}, false, false, 13},
        {kListMemory, 1, true, 2, {}, false, false, 13},
        {kButtonViewResults, 0, false, 9, {kCommandViewResults}, true, false, 13},
        {kButtonChooseLog, 0, false, 9, {kCommandChooseLog}, true, false, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << "/" << c.code);
        // A new state per case keeps posted commands and settings of one row from leaking into the
        // next.
        RasterholdState s;
        s.settings.ladderEnd = 13;
        EXPECT_EQ(applySettingsCommand(s, c.id, c.code, c.ticked, c.selection), c.remade);
        EXPECT_EQ(std::vector<int>(s.postedCommands.begin(), s.postedCommands.end()), c.posted);
        EXPECT_EQ(s.settings.writeThrough, c.writeThrough);
        EXPECT_EQ(s.settings.ladderEnd, c.ladderEnd);
    }
}

TEST(Menu, PopupsItemsCommandsAndSeparators) {
    const auto& menu = mainMenu();
    // Stops the test here on a wrong count, as the lines below index both popups.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_STREQ(menu[0].label, "  &Options");
    EXPECT_STREQ(menu[1].label, "  &Help");
    std::string options, help;
    // Label, command number and separator are folded into one string, "|" when a separator follows
    // and ";" when not, so one comparison also covers the order of the items. The numbers are
    // spelled out, so renumbering a command constant fails here although code using its name still
    // builds.
    for (const auto& i : menu[0].items) options += std::string(i.label) + "=" + std::to_string(i.command) + (i.separatorAfter ? "|" : ";");
    for (const auto& i : menu[1].items) help += std::string(i.label) + "=" + std::to_string(i.command) + (i.separatorAfter ? "|" : ";");
    EXPECT_EQ(options, "&Run Tests...=12|&Display Results...=10;Display Results From &File...=15|&Exit...=9;");
    EXPECT_EQ(help, "&About The Tests...=1|&Version Info...=5|&Description...=3|&Batch Parameters...=4;");
}

// Besides the wording, this checks that the texts fit: inside the dialog's width, above the OK
// button, and one below the other in list order. A text added or made taller without enlarging the
// dialog fails here.
TEST(HelpDialogs, CaptionsSizesTextsAndLayout) {
    const struct {
        int command;
        const char* caption;
        int w, h;
        size_t lines;
        const char* first;
        const char* last;
    } expected[] = {
        {kCommandAbout, " About The Program", 200, 70, 5, "BMP Save/Load/Move/Edit Benchmark", ""},
        {kCommandVersionInfo, " Version Information", 300, 135, 5,
         " The original version used FILE_FLAG_WRITE_THROUGH in CreateFile. This produced", " "},
        {kCommandDescription, " Test Description", 285, 200, 18,
         "Rasterhold has two built in 24 bit .BMP files size 204 x 204 and 288 x 288",
         "at the end. See Help, Batch Parameters."},
        {kCommandBatchHelp, " Batch Run Time Parameters", 300, 170, 9,
         "The following options can be used to run the tests from a command line or shell script",
         "Example command            Rasterhold Auto, MaxSize 64"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.caption);
        const HelpDialogText* d = helpDialogFor(e.command);
        // Fatal on null, because the checks that follow read through the pointer; the fatal size
        // check likewise protects front() and back().
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->caption, e.caption);
        EXPECT_EQ(d->width, e.w);
        EXPECT_EQ(d->height, e.h);
        ASSERT_EQ(d->lines.size(), e.lines);
        EXPECT_STREQ(d->lines.front(), e.first);
        EXPECT_STREQ(d->lines.back(), e.last);
        const DialogRect ok = helpOkPlace(*d);
        EXPECT_LE(ok.y + ok.h, d->height);
        const std::vector<DialogRect> places = helpTextPlaces(*d);
        ASSERT_EQ(places.size(), e.lines);
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_GE(places[i].x, 0);
            EXPECT_LE(places[i].x + places[i].w, d->width);
            EXPECT_LE(places[i].y + places[i].h, ok.y) << "text " << i << " runs into the OK button";
            if (i > 0) {
                // Comparing neighbours is enough: if each text starts at or below the end of the
                // one before, no two of them overlap.
                EXPECT_GE(places[i].y, places[i - 1].y + places[i - 1].h) << "texts " << i << " overlap";
            }
        }
    }
    EXPECT_STREQ(helpDialogFor(kCommandAbout)->lines[1], "Version 2.2");
    EXPECT_TRUE(helpDialogFor(kCommandAbout)->centred);
    // Commands without a help text give null. handleCommand calls runHelpDialog for just the four
    // commands in the table above.
    EXPECT_EQ(helpDialogFor(2), nullptr);
    EXPECT_EQ(helpDialogFor(kCommandRunTests), nullptr);
}

// A log of this program's writer: text of another program first, an entry
// of two sizes with DEBUG lines, an entry ended by an error after one size.
std::string twoEntryLog() {
    RasterholdState s;
    // The foreign row has eight numbers, like a real result line, but no header of this program
    // stands before it, so it must not be taken for a result.
    std::string log = " Some other program's block\n     1.0    2.00    3.00    4.00     5.0     6.0    7.00      8\n";
    log += logHeaderText("Mon Dec 21 10:00:00 2026\n");
    // Debug lines fall between the header and the results, where the parser has to pass over them
    // without ending the entry.
    log += phaseLineText(1, 499712, "") + memoryLineText(s.sample);
    s.results[2] = ResultsRow{0.03, 0.02, 0.01, 0.0001, 17455.6, 0.02};
    // The count is read from the state and not from the row when the line is made, so both lines
    // of this entry carry 3 and the next entry's line carries 1.
    s.bitbltCount = 3;
    log += resultLineText(s, 2);
    s.results[3] = ResultsRow{0.05, 0.01, 0.011, 0.0004, 1802.4, 0.03};
    log += resultLineText(s, 3);
    log += endBlockText(s) + endLineText("Mon Dec 21 10:00:09 2026\n");
    // The second entry was timed on native Wayland: its title carries the mark.
    log += logHeaderText("Tue Dec 22 11:30:00 2026\n", true);
    s.bitbltCount = 1;
    log += resultLineText(s, 2);
    log += errorLineText("Escape Pressed");
    log += endBlockText(s) + endLineText("Tue Dec 22 11:30:05 2026\n");
    return log;
}

// Reads the two-entry log back and compares it with the values put in. Finding the second entry
// also shows that the Wayland mark in a title does not hide it.
TEST(LogEntries, FindsThisProgramsEntriesAndTheirResultLines) {
    const std::vector<LogEntry> entries = findLogEntries(twoEntryLog());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].started, "Mon Dec 21 10:00:00 2026");
    ASSERT_EQ(entries[0].rows.size(), 2u);
    EXPECT_FALSE(entries[0].failed);
    const LogResultRow& r = entries[0].rows[1];
    EXPECT_DOUBLE_EQ(r.mbytes, 1.0);
    EXPECT_DOUBLE_EQ(r.enlarge, 0.05);
    // 0.011 went in; the log keeps two decimals for this column, so 0.01 comes back.
    EXPECT_DOUBLE_EQ(r.load, 0.01);
    // The row holds seconds per step and the log milliseconds: 0.0004 becomes 0.4.
    EXPECT_DOUBLE_EQ(r.scrollMsecs, 0.4);
    EXPECT_DOUBLE_EQ(r.scrollRate, 1802.4);
    EXPECT_DOUBLE_EQ(r.rotate, 0.03);
    EXPECT_EQ(r.bitblt, 3);
    EXPECT_EQ(entries[1].started, "Tue Dec 22 11:30:00 2026");
    ASSERT_EQ(entries[1].rows.size(), 1u);
    EXPECT_EQ(entries[1].rows[0].bitblt, 1);
    EXPECT_TRUE(entries[1].failed);
    EXPECT_EQ(entryLabel(entries[0]), " Mon Dec 21 10:00:00 2026   2 sizes");
    EXPECT_EQ(entryLabel(entries[1]), " Tue Dec 22 11:30:00 2026   1 size, ended by an error");

    // Lines from a Windows editor, and a log with no entry of this program.
    std::string crlf;
    // Puts a carriage return before each newline, which the parser must not count as part of the
    // title or of the last column.
    for (char c : twoEntryLog()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(findLogEntries(crlf).size(), 2u);
    EXPECT_EQ(findLogEntries(crlf)[0].rows.size(), 2u);
    EXPECT_TRUE(findLogEntries(" BMP Image Save/Load/Edit Test\n     0.5    0.01    0.00    0.01     0.1  5000.0    0.02      3\n").empty());
    // A result line cut short is no result line.
    EXPECT_TRUE(findLogEntries(logHeaderText("x\n") + "     0.5    0.01    0.00    0.01     0.1  5000.0\n")[0].rows.empty());
}

// Columns are eight characters wide, the figures with two decimals and the count as a whole
// number. Rounding can carry: 9.999 is shown as 10.00.
TEST(LogEntries, ViewerLinesAreTabSeparatedColumns) {
    const std::vector<std::string> headings = resultHeadingLines();
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(headings[0], "    Input \tEnlarge \t  Save \t   Load \t Scroll \t Scroll  \tRotate \t  Use");
    EXPECT_EQ(headings[1], "    Image \tDisplay \t  Only  \tDisplay \t/Repeat \tOverall  \t90 deg \t Fast");
    EXPECT_EQ(headings[2], "   Mbytes \tSeconds \tSeconds \tSeconds \t  msecs \t MB/Sec \tSeconds \t BitBlt");
    EXPECT_EQ(resultRowLine(LogResultRow{512, 12.345, 3.5, 2.25, 45.6, 68.9, 9.999, 12}),
              "  512.00\t   12.35\t    3.50\t    2.25\t   45.60\t   68.90\t   10.00\t      12");
}

TEST(LogEntries, ReadsAFileAndReportsOneThatCannotBeRead) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/rasterhold-log-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/BMPTime.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    const std::string log = twoEntryLog();
    std::fwrite(log.data(), 1, log.size(), f);
    std::fclose(f);
    std::vector<LogEntry> entries;
    EXPECT_TRUE(readLogEntries(path.c_str(), entries));
    EXPECT_EQ(entries.size(), 2u);
    EXPECT_FALSE(readLogEntries((std::string(dir) + "/missing.txt").c_str(), entries));
    // On Linux a directory can be opened for reading and fails at the read itself, so a successful
    // open does not prove there is a log.
    EXPECT_FALSE(readLogEntries(dir, entries));  // a directory
    // A named pipe with nobody writing is no log: refused, not waited on.
    const std::string fifo = std::string(dir) + "/pipe.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A plain blocking open of a pipe for reading waits for a writer, so a regression here would
    // show as a hanging test and not as a failed check.
    EXPECT_FALSE(readLogEntries(fifo.c_str(), entries));
    unlink(fifo.c_str());
    unlink(path.c_str());
    rmdir(dir);
}

// Image files are named relative to the current folder, so the test moves into an empty one first.
// deleteImageFiles starts at entry 2, where a run's own sizes begin, and ignores ladderEnd;
// entries 0 and 1 must therefore survive.
TEST(CleanUp, DeletesEveryLadderSizesFileWhateverTheLimit) {
    char dir[] = "/tmp/rasterhold-clean-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char home[4096];
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    // Empty files will do, as just their existence is tested.
    for (int k = 0; k < kLadderEntries; ++k) std::fclose(std::fopen(SizeLadder[k].fileName, "w"));
    RasterholdState s;
    s.settings.ladderEnd = 5;  // a small run after a larger one was killed
    deleteImageFiles(s);
    std::string left;
    for (int k = 0; k < kLadderEntries; ++k)
        if (access(SizeLadder[k].fileName, F_OK) == 0) left += std::to_string(k) + " ";
    // Listing the surviving entry numbers makes a failure name the sizes concerned.
    EXPECT_EQ(left, "0 1 ");
    // Removes whatever is left, also after a failed check, since rmdir refuses a folder that is
    // not empty.
    for (int k = 0; k < kLadderEntries; ++k) unlink(SizeLadder[k].fileName);
    // The current folder belongs to the whole process: without going back, later tests would run
    // in a deleted folder.
    ASSERT_EQ(chdir(home), 0);
    rmdir(dir);
}

}  // namespace
}  // namespace rasterhold
