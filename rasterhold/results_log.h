// The text Rasterhold appends to BMPTime.txt: the entry header, one result
// line per image size, the phase and memory lines of a DEBUG run, the error
// line and the end block. Each function returns the exact text.
#pragma once
#include <string>

#include "rasterhold/state.h"

namespace rasterhold {

// Title of the header line: the version and the system it was built for.
const char* versionTitle();

// timeText is a ctime text (with its own line end). An entry timed on
// native Wayland carries the Wayland mark after the version text.
std::string logHeaderText(const char* timeText, bool onWayland = false);
std::string resultLineText(const RasterholdState& s, int k);
// " Phase %2d Size %d " followed by what (empty, "after run ", ...).
std::string phaseLineText(int phase, uint32_t size, const char* what);
std::string memoryLineText(const MemorySample& sample);
std::string errorLineText(const char* errorText);
// The end block up to its flush, and its last line.
std::string endBlockText(const RasterholdState& s);
std::string endLineText(const char* timeText);

// "The window was covered during the scroll test of the 2.0 MB image; the
// results are not valid": the error text of a run whose window was not all
// on view during the timed span of column notShownColumn of entry k.
std::string notShownTextOf(const RasterholdState& s);

// The line a finished image size prints on standard output: its place on
// the ladder, its size, and the figures of its result line, each led by
// its column's name, with their units (MINTIME: no scroll or rotate).
std::string terminalLineText(const RasterholdState& s, int k);

}  // namespace rasterhold
