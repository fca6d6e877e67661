// The skeleton of a Flitterdeck run: start-up with the window, the command
// line and the display drivers; beginTests, which opens the log and makes
// the blit objects; the main loop that runs one test per idle turn; and the
// exits every failure and the end of the run go through.
#pragma once
#include "flitterdeck/state.h"

namespace flitterdeck {

// The whole program on a window system: start-up, the first event, the
// tests, the results. Returns the exit status.
int runProgram(platform::ws::WindowSystem& ws, FlitterdeckState& s, int argc, const char* const* argv);

// False to end the program at once (cancelled, or it could not start; then
// exitStatus says which). s.ws is the run's window system.
bool startUp(FlitterdeckState& s, int argc, const char* const* argv);
// One display driver found by the enumeration; false to stop it.
bool enumDriverCallback(FlitterdeckState& s, const platform::DriverIdentity* identity, const char* description,
                        const char* name);
// True when the log is open (or the user chose to go on without it) and
// every blit object exists.
bool beginTests(FlitterdeckState& s);

// Puts text (cut to 99 characters) into errorText.
void setErrorText(FlitterdeckState& s, const char* text);
// Writes the error block, releases everything, shows errorText unless the
// run is unattended, destroys the window. Always false.
bool failExit(FlitterdeckState& s);
// Releases every blit object that exists, shows the cursor, ends the loop.
void releaseAll(FlitterdeckState& s);
// The end of a completed run: the rest of the block, then releaseAll.
bool writeResults(FlitterdeckState& s);

}  // namespace flitterdeck
