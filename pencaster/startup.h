// Start-up: the window, the command line, the layout and the confirmation;
// then, before the first test, the log header, the palette and the start
// pictures. releaseAll frees what they made.
#pragma once
#include "pencaster/state.h"

namespace platform {
class DrawContext;
class MemoryBitmap;
}  // namespace platform

namespace pencaster {

// On the window system in s.windowSystem: the full-screen window, the
// command line, the layout, the tables, and the confirmation (a Cancel sets
// quitRequested).
void startUp(PencasterState& s, int argc, char** argv);

// Returns false, after reporting why, when the run cannot start (the log
// cannot be opened or a picture cannot be made); nothing is drawn then.
bool startRun(PencasterState& s);

// Builds programPalette, makes it the palette of the window's drawing
// context and the window's colours; false when the server cannot make it.
bool makeProgramPalette(PencasterState& s);

// The start figure: rectangles and ellipses drawn with wide pens in
// changing colours, later copied as the picture of the block-copy tests.
void drawStartFigure(PencasterState& s, platform::DrawContext& dc);

// A new memory bitmap holding a copy of the w x h pixels at (x, y) of the
// context; null when the server cannot make it.
std::unique_ptr<platform::MemoryBitmap> copyOfScreen(PencasterState& s, platform::DrawContext& dc, int x, int y,
                                                     int w, int h);

// Frees the pictures and the palette and ends the main loop.
void releaseAll(PencasterState& s);

// Reports a failure on standard error and, unless the run is unattended,
// in a message box.
void reportFailure(PencasterState& s, const char* text, const char* caption);

}  // namespace pencaster
