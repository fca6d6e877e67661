/*
 * Builds the text lines, size choices, menu and help texts that the dialogs display, and turns a
 * settings-dialog notification into changed settings and posted commands. No widget is touched:
 * the line builders read RasterholdState and return strings, and applySettingsCommand alone
 * modifies it. Size entries and ladderEnd are tied by position, so the range of entries, the
 * selection limit and the index offset have to change together. The layout functions work in
 * dialog units and start from the OK button's place, which keeps the texts above it.
 */
#include "rasterhold/dialogs/dialog_model.h"

#include <cstdio>
#include <cstring>

namespace rasterhold {

std::string writeThroughLine(bool writeThrough) {
    return std::string(writeThrough ? " Use WRITE_THROUGH flag. " : " No WRITE_THROUGH flag. ") +
           " Results are saved in log file BMPTime.txt";
}

std::vector<std::string> systemListLines(const RasterholdState& s) {
    const auto& lines = s.systemInfo.lines;
    std::vector<std::string> out{lines[support::cpuLine], lines[support::brandLine]};
    // A commands line of one character or none adds no line, so the list then has four lines
    // instead of five.
    if (std::strlen(s.settings.commandsLine) > 1) out.emplace_back(s.settings.commandsLine);
    out.push_back(writeThroughLine(s.settings.writeThrough));
    out.emplace_back(" ");
    return out;
}

std::vector<std::string> memoryListLines(const RasterholdState& s) {
    std::vector<std::string> out{"  Memory Status Start"};
    for (const auto& line : s.memoryStartLines) out.emplace_back(line);
    out.emplace_back("");
    // The start lines are shown in every state, but the maximum-use block waits for runData.
    if (s.runData) {
        out.emplace_back(" ");
        out.emplace_back("  Memory Status Maximum Use");
        // Entry 0 is skipped and entries 1 to 6 are copied, so memoryMaxLines must hold at least
        // seven.
        for (int i = 1; i < 7; ++i) out.emplace_back(s.memoryMaxLines[i]);
    }
    return out;
}

std::vector<std::string> maxSizeEntries() {
    std::vector<std::string> out;
    // List position i shows SizeLadder[i + 3], while ladderEndForSelection(i) gives i + 4. The
    // stored ladderEnd is thus one past the entry shown: position 0 shows SizeLadder[3] and stores
    // 4, position 9 shows SizeLadder[12] and stores 13.
    for (int k = 3; k <= 12; ++k) {
        char text[32];
        // Dividing by a double keeps the fraction: 786432 bytes become 0.75 before rounding to one
        // decimal.
        std::snprintf(text, sizeof text, "%8.1f", SizeLadder[k].bufferBytes / 1048576.0);
        out.emplace_back(text);
    }
    return out;
}

bool applySettingsCommand(RasterholdState& s, int id, int code, bool ticked, int sizeSelection) {
    // Button commands are only queued in postedCommands here; other ids fall through to the code
    // checks below.
    switch (id) {
        case kButtonExit: s.postedCommands.push_back(kCommandExit); break;
        case kButtonRunTests: s.postedCommands.push_back(kCommandRunTests); break;
        case kButtonViewResults: s.postedCommands.push_back(kCommandViewResults); break;
        case kButtonChooseLog: s.postedCommands.push_back(kCommandChooseLog); break;
        default: break;
    }
    // This test does not look at id, so a click on a button stores the tick as well and returns
    // true after its command has been posted.
    if (code == 0) {
        s.settings.writeThrough = ticked;
        return true;
    }
    // The limit of 10 matches the number of maxSizeEntries, and a negative selection leaves
    // ladderEnd as it was.
    if (code == 1 && id == kComboMaxSize && sizeSelection >= 0 && sizeSelection < 10)
        s.settings.ladderEnd = ladderEndForSelection(sizeSelection);
    // A size change returns false, so the caller keeps the dialog it has.
    return false;
}

const std::vector<platform::MenuPopup>& mainMenu() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<platform::MenuPopup> menu{
        {"  &Options",
         {{"&Run Tests...", kCommandRunTests, true},
          {"&Display Results...", kCommandViewResults, false},
          {"Display Results From &File...", kCommandChooseLog, true},
          {"&Exit...", kCommandExit, false}}},
        {"  &Help",
         {{"&About The Tests...", kCommandAbout, true},
          {"&Version Info...", kCommandVersionInfo, true},
          {"&Description...", kCommandDescription, true},
          {"&Batch Parameters...", kCommandBatchHelp, false}}},
    };
    return menu;
}

const HelpDialogText* helpDialogFor(int command) {
    // Static storage keeps the returned pointer valid after the call; callers must not free it.
    static const HelpDialogText dialogs[] = {
        {kCommandAbout,
         " About The Program",
         200,
         70,
         true,
         true,
         {"BMP Save/Load/Move/Edit Benchmark", "Version 2.2",
          "Rasterhold for Linux, on X11 and FLTK", "", ""}},
        {kCommandVersionInfo,
         " Version Information",
         300,
         135,
         false,
         false,
         {" The original version used FILE_FLAG_WRITE_THROUGH in CreateFile. This produced",
          " slow writing speeds on certain disks. A tick box option is now provided. Default is not",
          " to use the flag. ", " ", " "}},
        {kCommandDescription,
         " Test Description",
         285,
         200,
         false,
         false,
         {"Rasterhold has two built in 24 bit .BMP files size 204 x 204 and 288 x 288",
          "pixels or about 0.125 and 0.25 MBytes. The program alternately doubles the ",
          "pixel dimensions to produce files for testing at 0.5, 1, 2, 4 MB up to 50% of RAM",
          "size (max image 512 MB). Extra copies for editing result in memory demands",
          "of up to >2.5  times RAM size leading to paging to/from disk. Five tests are",
          "run at each size, run times being saved in log file BMPTime.txt.",
          "1 - Enlarge with blur editing (to avoid square pixel enlargement) and display.",
          "2 - Save enlargement to disk.",
          "3 - Load from disk, format and display.",
          "4 - Copy from memory scrolling.",
          "5 - Make an extra copy rotating 90 degrees and display.",
          "Data transfer speeds in MB/second are also recorded for Test 4 where displayed ",
          "data might be from video RAM cache, main RAM or disk page file. Sometimes, it is",
          "not possible to allocate a bitmap for BitBlt copying and slower StretchDIBits",
          "has to be used (varies by OS version). The log includes a count of BitBlt use.",
          "The log can also be viewed via the menu selection Options, Display Results.",
          "The program can be run from a shell script or command line to exit automatically ",
          "at the end. See Help, Batch Parameters."}},
        {kCommandBatchHelp,
         " Batch Run Time Parameters",
         300,
         170,
         false,
         false,
         {"The following options can be used to run the tests from a command line or shell script",
          "RUNSECS sss where sss is running time of the scrolling test, maximum 900 seconds",
          "MAXSIZE mmm where mmm is maximum image size in MBytes, maximum 512 ",
          "AUTO to run Rasterhold, log results and exit automatically",
          "MINTIME to only run enlarge, save and load tests", "DEBUG to include information in log indicating test phase being run",
          "NOVESA - do not run Vesa function", "WRITETHRU - use FILE_FLAG_WRITE_THROUGH in CreateFile ",
          "Example command            Rasterhold Auto, MaxSize 64"}},
    };
    for (const HelpDialogText& d : dialogs)
        if (d.command == command) return &d;
    return nullptr;
}

// A dialog of 300 x 170 units puts the button at x = (300 - 40) / 2 = 130 and y = 150.
DialogRect helpOkPlace(const HelpDialogText& d) { return {(d.width - 40) / 2, d.height - 20, 40, 14}; }

// Spreads the lines evenly over the space between the top margin and 4 units above the OK button.
// The Description dialog is 200 high with 18 lines: room is 180 - 4 - 4 = 172, so the pitch is 172
// / 18 = 9 and the last text ends at 4 + 17 * 9 + 8 = 165, clear of the button at 180.
std::vector<DialogRect> helpTextPlaces(const HelpDialogText& d) {
    const int n = static_cast<int>(d.lines.size());
    const int top = 4, room = helpOkPlace(d).y - 4 - top;
    // The test of n avoids a division by zero for a dialog without lines.
    int pitch = n > 0 ? room / n : 10;
    if (pitch > 10) pitch = 10;
    std::vector<DialogRect> out;
    for (int i = 0; i < n; ++i) out.push_back({5, top + i * pitch, d.width - 10, 8});
    return out;
}

}  // namespace rasterhold
