// The four-phase test machine: a test's set-up, its timed batches of
// frames, its result and the end of the run. The device's part comes
// through the state's steps and the display's through its window system,
// so the phases run without a display in the logic tests.
#pragma once
#include "trellisor/state.h"

namespace trellisor {

// One step of the current phase.
void phaseStep(D3DTestState& s);

// Flushes and closes the log and ends the message loop; failed marks a run
// that ended through a failure.
void endRun(D3DTestState& s, bool failed);

}  // namespace trellisor
