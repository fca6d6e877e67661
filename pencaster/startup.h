// Start-up: the window, the command line, the layout and the confirmation;
// then, before the first test, the log header, the palette and the start
// pictures. releaseAll frees what they made.
#pragma once
#include "pencaster/state.h"

namespace pencaster {

// Returns false when the display or the window cannot be had.
bool startUp(PencasterState& s, int argc, char** argv);

// Returns false, after reporting why, when the run cannot start (the log
// cannot be opened or a picture cannot be made); nothing is drawn then.
bool startRun(PencasterState& s);

// Frees the pictures and the palette and ends the main loop.
void releaseAll(PencasterState& s);

// Reports a failure on standard error and, unless the run is unattended,
// in a message box.
void reportFailure(const PencasterState& s, const char* text, const char* caption);

}  // namespace pencaster
