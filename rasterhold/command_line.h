// Rasterhold's command line: the words after the program name joined with
// blanks, upper-cased into commandLine, and scanned at every position for
// the keywords RUNSECS, MAXSIZE, AUT, NOV, DEB, MINT and WRIT.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "rasterhold/state.h"

namespace rasterhold {

// Longest command line kept: commandLine holds this many characters and a
// terminator; the rest of a longer line is ignored.
constexpr size_t kCommandLineMax = sizeof(RunSettings::commandLine) - 1;

// Stores commandLine upper-cased (cut to kCommandLineMax characters) and
// builds commandsLine from it.
void storeCommandLine(RunSettings& settings, const char* commandLine);

// Applies every keyword of settings.commandLine, in order of position.
// Returns the warnings: each value out of range and what was used instead
// ("MAXSIZE 1000 is above 512; using 512") and the words in which no
// keyword is found.
std::vector<std::string> parseKeywords(RunSettings& settings);

}  // namespace rasterhold
