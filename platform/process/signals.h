// Termination signals (SIGINT, SIGTERM, SIGHUP) end a run as closing the
// window does: the handler only records the signal and writes a byte to a
// pipe that the display's event loop watches (terminationWakeFd; the X11
// layer watches it from openDisplay on); woken, the loop makes every program
// window count as asked to close (its close handler runs) and dismisses open
// message boxes, and the program leaves through its ordinary closing path,
// so what it wrote is flushed and what it holds is released. The exit status
// is 128 + signal (runEndStatus in platform/x11/window.h).
//
// This part needs no display: only the kernel's signals and a pipe.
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

// Installs the handlers (once; later calls do nothing).
void installTerminationSignals(const TerminationOptions& options = {});

// The first termination signal that arrived, 0 when none did. Safe to poll
// inside a timed loop: it reads one variable.
int terminationSignal();
// Whether a signal counts as closing the program windows.
bool terminationClosesWindows();

// Sets the recorded signal (0 clears it), as a signal would, without
// waking the loop: for tests of what a program does once one arrived.
void setTerminationSignal(int sig);

// The read end of the pipe a signal writes to, for an event loop to watch
// (made on the first call, with or without the handlers; -1 when no pipe
// can be made). Once it is readable, drainTerminationWake empties it.
int terminationWakeFd();
void drainTerminationWake();

}  // namespace platform
