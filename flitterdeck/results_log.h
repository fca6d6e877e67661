// Flitterdeck's block in the results log VideoLog.txt: the header before
// the tests, the result line, Escape note, system information and run-time
// line after them, or the error block when the run fails. The texts come
// from pure functions over the state; the rest puts them in the file.
#pragma once
#include <string>

#include "flitterdeck/state.h"

namespace flitterdeck {

// The program's version text in the header.
const char* versionText();

// Lines 1 to 7: asterisks, "  Direct Draw Test <version>, <dateText>", the
// credit line, the test time and driver, the three heading lines.
std::string logHeaderText(const FlitterdeckState& s);
// "%5d %4d %2d" and the eight rate cells.
std::string resultLineText(const FlitterdeckState& s);
// What writeResults appends, chosen by writeResultLine, escapePressed and
// writeSystemInfo; systemInfo and dateText are used as they stand.
std::string endOfRunText(const FlitterdeckState& s);
// The resolution and "ERROR MESSAGE" lines with errorText.
std::string errorBlockText(const FlitterdeckState& s);

// The date and time in ctime's form, newline included, into dateText.
void takeDate(FlitterdeckState& s);

// Opens the log for appending and takes the date; false, with the reason on
// standard error, when it cannot be opened.
bool openLog(FlitterdeckState& s);
// Writes lines 1 to 7 and flushes; false, with the reason on standard
// error, when the file refuses them.
bool writeLogHeader(FlitterdeckState& s);
// Appends the end of the block (taking the system information and a fresh
// date first when it is written), flushes and closes the log. False, with
// the reason on standard error, when a write, flush or close failed.
bool writeResultsText(FlitterdeckState& s);
// Appends the error block, flushes and closes the log (when it is open).
bool writeErrorBlock(FlitterdeckState& s);

}  // namespace flitterdeck
