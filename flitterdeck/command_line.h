// Flitterdeck's command line: the words after the program name, upper-cased
// into commandText and scanned for the keywords that set the test time, the
// test to run, the display driver, the log switches and the unattended run.
#pragma once
#include <string>
#include <vector>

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
// be known already. Returns the warnings: each seconds value it changed
// ("SECS 5000 is above 900; using 900"), each T word that names no test, and
// the words in which no keyword is found.
std::vector<std::string> readCommandLine(FlitterdeckState& s, const char* commandLine);

// The words of argv after the program name, joined with blanks and cut to
// kCommandTextMax characters, then readCommandLine.
std::vector<std::string> readCommandLine(FlitterdeckState& s, int argc, const char* const* argv);

// The warnings readCommandLine gives for these arguments, read into a state
// of start values, for main to print before it opens the display.
std::vector<std::string> commandLineWarnings(int argc, const char* const* argv);

}  // namespace flitterdeck
