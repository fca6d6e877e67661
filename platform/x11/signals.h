// Termination signals (SIGINT, SIGTERM, SIGHUP) end a run as closing the
// window does: the handler only records the signal and wakes the event loop
// through a pipe it watches; every program window then counts as asked to
// close (its close handler runs), open message boxes are dismissed, and the
// program leaves through its ordinary closing path, so what it wrote is
// flushed and what it holds is released. The exit status is 128 + signal
// (runEndStatus in window.h).
//
// A signal interrupts a blocking call (no SA_RESTART): an open, read, write
// or wait that would block for ever returns EINTR, so the run ends within a
// moment of the signal. A loop that retries such a call either cannot wait
// long (a regular file's read or write) or stops once terminationSignal()
// is set.
//
// SIGPIPE and SIGXFSZ are ignored: a closed reader of the standard output
// stops the terminal lines, never the run, and a file size limit makes a
// write fail (and the log take it back) instead of killing the program.
//
// A program whose signals must take another path than closing (one that
// still writes an end block and deletes its files) asks for the signal to be
// recorded and the loop woken only: its windows then stay open and it polls
// terminationSignal() itself.
#pragma once

namespace platform {

struct TerminationOptions {
    bool closeWindows = true;  // a signal counts as closing every program window
};

// Installs the handlers (once; later calls do nothing). Call after the
// display is open.
void installTerminationSignals(const TerminationOptions& options = {});

// The first termination signal that arrived, 0 when none did. Safe to poll
// inside a timed loop: it reads one variable.
int terminationSignal();
// Whether a signal counts as closing the program windows.
bool terminationClosesWindows();

// Sets the recorded signal (0 clears it), as a signal would, without
// waking the loop: for tests of what a program does once one arrived.
void setTerminationSignal(int sig);

}  // namespace platform
