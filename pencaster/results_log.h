// Pencaster's block in the results log VideoLog.txt: a header when the run
// starts, and at its end an Escape notice, the result line with an error line
// when the pixel check failed, and the system information. The text is built
// by pure functions over the state; openLog and writeResults put it in the
// file.
#pragma once
#include <cstdint>
#include <string>

#include "pencaster/state.h"

namespace pencaster {

// Header: a line of asterisks, "       <logTitle>, <startTimeText>" (with
// the Wayland mark after logTitle when onWayland), the credit line (which
// names the Wayland client there), the two
// heading lines of the result columns.
std::string logHeaderText(const PencasterState& s);

// "%5d %4d %2d" screen, then the eight rates of results[0..7]; on Wayland
// a test without a meaning there has the no-result word in its cell.
std::string resultLineText(const PencasterState& s);
// The line written when a pixel read back was not black.
std::string pixelErrorText(uint32_t pixelErrors);

// The line written in place of the result line when the X server reported
// errors during the run.
std::string xServerErrorText(unsigned long errors);

// "The window was covered during test 3; the rates are not valid": why the
// run has no rates when its window was not all on view during a test, and
// the line written in place of the result line then.
std::string notShownTextOf(const PencasterState& s);
std::string notShownLineText(const PencasterState& s);

// Everything writeResults appends, chosen by escapePressed, writeResultLine,
// pixelErrors and writeSystemInfo. The system information comes from
// s.systemInfo.lines and s.endTimeText as they stand.
std::string endOfRunText(const PencasterState& s);

// Opens logPath for appending into s.log (the existing file that matches
// it ignoring case, else a new one); writes the header when writeHeader is
// set and clears writeHeader. Returns false, with the reason on standard
// error, when the file cannot be opened or the header cannot be written;
// the log is then closed again.
bool openLog(PencasterState& s);

// Appends the end of the block: reads the local time into endTimeText and
// runs support::getDetails, both only when writeSystemInfo is set; then
// closes the log. Returns false, with the reason on standard error, when
// the log was not open or any write or the close failed.
bool writeResults(PencasterState& s);

}  // namespace pencaster
