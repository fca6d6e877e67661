// Start-up and the program's end; the phases between are phases.h's.
#pragma once
#include "trellisor/back_ends.h"
#include "trellisor/phases.h"
#include "trellisor/state.h"

namespace trellisor {

// Start-up on the back end opened (its window system in the state): the
// command line, the window, the effect-file check, the confirmation box,
// the log and its header, the window shown. False when the program ends
// here; exitStatus then says how (0 for a cancelled run).
bool startUp(D3DTestState& s, const BackEnd& backEnd, int argc, char** argv, int& exitStatus);

// Ends the run as closing the window does: the device and the scene
// objects released, the log left to exitStatus. For a termination signal on
// a back end whose event loop does not close the window itself (Wayland).
void endAsClosed(D3DTestState& s);

// What the program's exit status is once the loop has ended.
int exitStatus(D3DTestState& s);

}  // namespace trellisor
