// Start-up: the display and the main window, the command line, the screen
// facts, the system information, the size limit from the installed memory,
// the Escape baseline and the start memory sample.
#pragma once
#include "rasterhold/state.h"

namespace rasterhold {

// The screen line of the settings dialog.
void buildScreenLine(RasterholdState& s);

// False when the program cannot start (no display, too little memory).
bool initInstance(RasterholdState& s, int argc, char** argv);

// Signal handlers that end a run through its error path, and the handler
// for a lost X server, which deletes the run's files before the program
// ends.
void installStopHandlers(RasterholdState& s);

}  // namespace rasterhold
