// A whole Pencaster run on the window system the program chose: start-up
// and the confirmation, the log header, palette and start pictures, the
// eight tests one per idle turn of the event loop with the panels between
// them, the results, and the run record.
#pragma once
#include "pencaster/run_record.h"
#include "pencaster/state.h"

namespace pencaster {

// s.windowSystem must be set. Returns the program's exit status.
int runPencaster(PencasterState& s, int argc, char** argv);

}  // namespace pencaster
