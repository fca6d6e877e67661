// Start-up, the four-phase test machine and the end of a run.
#pragma once
#include "trellisor/state.h"

namespace trellisor {

// Start-up: the display, the command line, the window, the effect-file
// check, the confirmation box, the log and its header. False when the
// program ends here; exitStatus then says how (0 for a cancelled run).
bool startUp(D3DTestState& s, int argc, char** argv, int& exitStatus);

// One step of the current phase.
void phaseStep(D3DTestState& s);

// Flushes and closes the log and ends the message loop; failed marks a run
// that ended through a failure.
void endRun(D3DTestState& s, bool failed);

// What the program's exit status is once the loop has ended.
int exitStatus(D3DTestState& s);

}  // namespace trellisor
