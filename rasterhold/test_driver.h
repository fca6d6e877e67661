// The run: its start, the thirteen phases of each ladder entry run one per
// idle turn of the message loop, the error path, the log's end block and
// the clean-up that releases everything a run holds.
#pragma once
#include "rasterhold/state.h"

namespace rasterhold {

// Starts a run: clean-up, log header, built-in pictures; false when the
// run could not start (its error path has then run, or the log could not
// be opened).
bool startRun(RasterholdState& s);
// Runs the current phase (s.phase) for entry s.k; a failure takes the
// error path.
void runPhase(RasterholdState& s);
// Runs the program's message loop until stopFlag is set.
void messageLoop(RasterholdState& s);
// A main-window command: Exit, Run Tests, a help dialog, the results
// viewer.
void handleCommand(RasterholdState& s, int command);

// The error path: error line and end block when the log is open, the
// message on standard error (and in a box unless unattended), clean-up,
// stopFlag. Every failure but Escape, and a log that could not be
// written, makes the exit status 1.
void failRun(RasterholdState& s);
// Writes the end block and closes the log; false when the log could not
// be written.
bool endLog(RasterholdState& s);
void cleanUp(RasterholdState& s);
// Deletes the image file of every ladder size (missing ones are no error).
void deleteImageFiles(RasterholdState& s);

void setWaitCursor(RasterholdState& s, bool wait);

// Takes the lock on the current folder that one run at a time holds
// (flock on ".rasterhold.lock"); false when another process holds it. A
// folder where the lock file cannot be made is not locked: the run then
// fails on its own files with the reason.
bool lockFolder(RasterholdState& s);
// The file system of the current folder when it is held in memory
// ("tmpfs", "ramfs"), null otherwise.
const char* memoryFileSystemHere();

}  // namespace rasterhold
