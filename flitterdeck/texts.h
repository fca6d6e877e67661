// The texts Flitterdeck shows and reports: the window title, the
// confirmation box, the red lines at the top of the screen, and the failure
// messages that are built from a code or the screen mode.
#pragma once
#include <cstddef>
#include <string>

#include "flitterdeck/state.h"
#include "platform/ws/blit_types.h"

namespace flitterdeck {

constexpr const char* kWindowTitle = " Tarrowby's Direct Draw Function Timingf Test ";
constexpr const char* kConfirmCaption = "Flitterdeck Direct Draw Speed Tests";

// Fills testName with the five 13-character names.
void fillTestNames(FlitterdeckState& s);

std::string confirmText(const FlitterdeckState& s);

// "Test Starting WxHxB bits" and 60 blanks: shown once before the tests.
std::string startingText(const FlitterdeckState& s);
// "WxHxB bits <name>" and 57 blanks: shown when test t starts.
std::string preparationText(const FlitterdeckState& s, int t);
// The running status line of test t after s seconds, into s.statusText
// (no allocation: it is made once per timed call).
void formatStatus(FlitterdeckState& s, int t, double secs);

// The terminal line of finished test t (0 to 4): its number, its name as
// the log's column heading, the pixel rate and, for the tests that count
// frames, the frame rate (test 4's labelled as the refresh rate).
std::string finishedTestLine(const FlitterdeckState& s, int t);
// A test that measured nothing because a blit it needs gave up (lastBlitFailure
// holds its code) either failed or, when the blit is a stretch on a server
// without RENDER, is one the server cannot do.
bool testUnavailable(const FlitterdeckState& s, bool serverHasRender);
// Why: "blit error 0x80070057", or the missing extension.
std::string notMeasuredReason(const FlitterdeckState& s, bool serverHasRender);
// The standard-error line of a test the server cannot do (its cells read
// 0.0, the run goes on).
std::string notAvailableText(const FlitterdeckState& s, int t, const std::string& reason);
// The errorText of a test that failed: "test 5 (Blt CPU RAM) FAILED: ...".
std::string testFailedText(const FlitterdeckState& s, int t, const std::string& reason);
// "The window was covered during test 2; the rates are not valid": the end
// of a run whose window was not all on view during a test.
std::string notShownTextOf(const FlitterdeckState& s);
// The failure of a run during whose test t the X server reported an error.
std::string testErrorText(int t, const std::string& error);

// "SetCooperativeLevel FAILED" and the suffix naming the code, if it is one
// of the codes that have one.
std::string cooperativeLevelFailure(platform::BlitResult code);
// "Creating system memory bitmap FAILED at N MB", N from the bits per pixel.
std::string systemMemoryFailure(int screenBits);

}  // namespace flitterdeck
