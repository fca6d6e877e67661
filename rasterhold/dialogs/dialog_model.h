// What Rasterhold's menu and dialogs show and do, apart from their widgets:
// the lines the settings dialog shows for the current state, its size list,
// what its controls change, the menu, and the four help dialogs.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/menu_items.h"
#include "rasterhold/state.h"

namespace rasterhold {

// The settings dialog's line about the image files' write-through flag.
std::string writeThroughLine(bool writeThrough);

// The system list: cpu and brand lines, the commands line (when there is
// one), the write-through line and a line holding a single space.
std::vector<std::string> systemListLines(const RasterholdState& s);
// The memory list: the start lines and, once a run has its data, the
// maximum-use lines from the percent-in-use line on.
std::vector<std::string> memoryListLines(const RasterholdState& s);

// The ten "Maximum Image MBytes" entries, for ladder entries 3 to 12, and
// how an entry maps to ladderEnd and back.
std::vector<std::string> maxSizeEntries();
constexpr int kFirstMaxSizeLadderEnd = 4;
inline int maxSizeSelection(int ladderEnd) { return ladderEnd - kFirstMaxSizeLadderEnd; }
inline int ladderEndForSelection(int index) { return index + kFirstMaxSizeLadderEnd; }

// The menu and settings-dialog commands.
enum MenuCommand : int {
    kCommandAbout = 1,
    kCommandDescription = 3,
    kCommandBatchHelp = 4,
    kCommandVersionInfo = 5,
    kCommandViewResults = 10,
    kCommandChooseLog = 15,
};

// Settings dialog controls.
enum SettingsControl : int {
    kListMemory = 700,
    kListScreen = 702,
    kListSystem = 703,
    kButtonExit = 934,
    kButtonRunTests = 936,
    kButtonViewResults = 937,
    kButtonChooseLog = 938,
    kComboMaxSize = 1700,
    kTickWriteThrough = 1800,
};

// A settings-dialog notification (control id, code 0 for a click, 1 for a
// selection change), given the tick box's state and the size list's
// selection at that moment: posts the button's command, takes the tick
// box or the size choice into the settings. True when the dialog is then
// made anew, so it shows the new state.
bool applySettingsCommand(RasterholdState& s, int id, int code, bool ticked, int sizeSelection);

struct HelpDialogText {
    int command;
    const char* caption;
    int width, height;  // dialog units
    bool centred;       // texts centred (else left-aligned)
    bool icon;          // the program's icon at the top left
    std::vector<const char*> lines;
};

// The main window's menu.
const std::vector<platform::MenuPopup>& mainMenu();

// The four help dialogs, About, Version Info, Description, Batch Parameters;
// null for any other command.
const HelpDialogText* helpDialogFor(int command);

// Where a help dialog's texts and its OK button sit, in dialog units: the
// texts one under the other from the top, as close as 10 units allow, the
// button centred at the bottom.
struct DialogRect {
    int x, y, w, h;
};
std::vector<DialogRect> helpTextPlaces(const HelpDialogText& d);
DialogRect helpOkPlace(const HelpDialogText& d);

}  // namespace rasterhold
