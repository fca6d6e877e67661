// The run: its start, the thirteen phases of each ladder entry run one per
// idle turn of the message loop, the error path, the log's end block and
// the clean-up that releases everything a run holds.
#pragma once
#include <string>

#include "rasterhold/state.h"

namespace rasterhold {

// Starts a run: clean-up, log header, built-in pictures; false when the
// run could not start (its error path has then run, or the log could not
// be opened).
bool startRun(RasterholdState& s);
// Runs the current phase for entry s.k.
void runPhase(RasterholdState& s);
// Runs the program's message loop until stopFlag is set.
void messageLoop(RasterholdState& s);
// A main-window command: Exit, Run Tests, a help dialog, the results
// viewer.
void handleCommand(RasterholdState& s, int command);

// The error path: error line and end block when the log is open, the
// message on standard error (and in a box unless unattended), clean-up,
// stopFlag.
void failRun(RasterholdState& s);
void endLog(RasterholdState& s);
void cleanUp(RasterholdState& s);
// Deletes the image files of the ladder entries up to ladderEnd and every
// other one this process wrote.
void deleteImageFiles(RasterholdState& s);

// Appends text to the open log.
void writeLog(RasterholdState& s, const std::string& text);
void setWaitCursor(RasterholdState& s, bool wait);

}  // namespace rasterhold
