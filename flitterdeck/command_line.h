// Flitterdeck's command line: the words after the program name, upper-cased
// into commandText and scanned for the keywords that set the test time, the
// test to run, the display driver, the log switches and the unattended run.
#pragma once
#include <string>

#include "flitterdeck/state.h"

namespace flitterdeck {

// Longest command line kept; commandText holds this many characters and a
// terminator.
constexpr size_t kCommandTextMax = sizeof(FlitterdeckState::commandText) - 1;

// Copies commandLine, cut to kCommandTextMax characters, upper-cased into
// s.commandText and applies every keyword found in it, at every position
// (also inside longer words), in order: "secs " N, "RUN", "G2", "T1".."T5",
// "SAVEHR", "SAVER", "SAVERE". A later match overrides an earlier one, so
// "SAVERE" overrides the "SAVER" it starts with. "G2" needs driverCount to
// be known already.
void readCommandLine(FlitterdeckState& s, const char* commandLine);

// The words of argv after the program name, joined with blanks and cut to
// kCommandTextMax characters, then readCommandLine.
void readCommandLine(FlitterdeckState& s, int argc, const char* const* argv);

}  // namespace flitterdeck
