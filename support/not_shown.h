// What a program says in place of its figures when a test's window was not
// all on view: an X server that draws to the screen skips the drawing of
// what is covered, hidden or off the screen, so the test ran fast on
// nothing. Shared by the programs, which write the text, and the logbook,
// which reads it back.
#pragma once
#include <string>
#include <string_view>

namespace support {

// Why a test's window was not all on view.
enum class ViewFault { none, covered, hidden, offScreen, notFullScreen };

// "The window was covered during test 3; the rates are not valid": during
// names the test ("test 3", "the scroll test of the 2.0 MB image"), figures
// what is not valid ("rates", "times").
std::string notShownText(ViewFault fault, std::string_view during, std::string_view figures = "rates");
// Whether a log line's text (without its leading blanks) is one of them.
bool isNotShownText(std::string_view text);

}  // namespace support
