// Rasterhold's dialogs on screen: the modeless settings dialog, the four
// modal help dialogs and the results viewer.
#pragma once
#include "rasterhold/state.h"

namespace rasterhold {

// Destroys whichever modeless dialog is open and shows the settings dialog.
void showCurrentDialog(RasterholdState& s);
// Destroys the open modeless dialog, if any.
void destroyCurrentDialog(RasterholdState& s);

// Shows the help dialog of a menu command (About, Version Info,
// Description, Batch Parameters) until it is closed with OK.
void runHelpDialog(RasterholdState& s, int command);

// The results viewer: the entries of the log at path, one to pick, then its
// result lines.
void viewLogResults(RasterholdState& s, const char* path);
// The file chooser for another .txt log, then the viewer on it.
void chooseAndViewLog(RasterholdState& s);

// True when a modal dialog must give up: the program is ending.
bool modalAbandoned(const RasterholdState& s);

}  // namespace rasterhold
