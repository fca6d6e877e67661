// Trellisor's command line: tokens, the keyword passes, the window request
// and the confirmation text.
#pragma once
#include <string>
#include <vector>

#include "trellisor/state.h"

namespace trellisor {

// Fills commandTokens, commandText and the settings from the command line as
// typed (start-up working values as the state holds them). Returns the
// warnings: each value out of range and what was used instead ("T 9 is above
// 8; running test 8"), the keywords with no value after them and the tokens
// that are no keyword of the program (named program in the text) nor a
// keyword's value.
std::vector<std::string> parseCommandLine(D3DTestState& s, const char* commandLine,
                                          const char* program = "trellisor");

// The command line as one text: the arguments joined by single blanks, as
// much of it as parseCommandLine keeps.
std::string commandLineText(int argc, const char* const* argv);

// The warnings parseCommandLine gives for these arguments, read into a state
// of start values, for main to print before it opens the display.
std::vector<std::string> commandLineWarnings(int argc, const char* const* argv);

// After parseCommandLine: the window's size and place on a screen of the
// state's screenWidth x screenHeight.
void applyWindowRequest(D3DTestState& s);
// Keeps the window on the screen (the primary monitor, at originX, originY
// of the X screen, of screenWidth x screenHeight): no larger than it, its
// corner placement kept, and moved to the monitor's origin.
void keepWindowOnMonitor(D3DTestState& s, int originX, int originY);
// Moves a window of a given size (after keepWindowOnMonitor) into the part
// of the monitor that a desktop's panels leave free (x, y, width, height on
// the X screen; nothing happens when the area is empty), so that no panel
// stands over it: as little as needed, and only as far as it fits.
void keepWindowInArea(D3DTestState& s, int x, int y, int width, int height);

// The text of the confirmation box.
void confirmationText(const D3DTestState& s, char* out, size_t size);

}  // namespace trellisor
