// Pencaster's command line: the words after the program name, upper-cased
// into commandText and scanned for the keywords that set the test time, the
// log switches and the unattended start.
#pragma once
#include <string>
#include <vector>

#include "pencaster/state.h"

namespace pencaster {

// Longest command line kept; commandText holds this many characters and a
// terminator.
constexpr size_t kCommandTextMax = sizeof(PencasterState::commandText) - 1;

// Joins argv[1..argc-1] with single blanks. Only the first kCommandTextMax
// characters are kept.
std::string joinCommandLine(int argc, const char* const* argv);

// Copies commandLine, cut to kCommandTextMax characters, upper-cased into
// s.commandText and applies every keyword found in it: "RUN", "SECS ",
// "SAVEHR", "SAVER", "SAVERE". The keywords are looked for at every position,
// also inside longer words, and each match is applied in turn, so a later
// keyword overrides an earlier one and "SAVERE" overrides the "SAVER" it
// starts with. Returns the warnings: each seconds value it changed ("SECS
// 5000 is above 900; using 900") and the words in which no keyword is found.
std::vector<std::string> readCommandLine(PencasterState& s, const char* commandLine);

// joinCommandLine followed by readCommandLine.
std::vector<std::string> readCommandLine(PencasterState& s, int argc, const char* const* argv);

// The warnings readCommandLine gives for these arguments, read into a state
// of start values, for main to print before it opens the display.
std::vector<std::string> commandLineWarnings(int argc, const char* const* argv);

}  // namespace pencaster
