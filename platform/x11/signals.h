// Termination signals (SIGINT, SIGTERM, SIGHUP) end a run as closing the
// window does: the handler only records the signal and wakes the event loop
// through a pipe it watches; every program window then counts as asked to
// close (its close handler runs), open message boxes are dismissed, and the
// program leaves through its ordinary closing path, so what it wrote is
// flushed and what it holds is released. The exit status is 128 + signal
// (runEndStatus in window.h).
#pragma once

namespace platform {

// Installs the handlers (once; later calls do nothing). Call after the
// display is open.
void installTerminationSignals();

// The first termination signal that arrived, 0 when none did. Safe to poll
// inside a timed loop: it reads one variable.
int terminationSignal();

}  // namespace platform
