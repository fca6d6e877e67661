// The eight timed drawing tests and the read-back that ends every timed
// iteration.
#pragma once
#include "pencaster/measures.h"
#include "pencaster/state.h"

namespace platform {
class DrawContext;
}

namespace pencaster {

// Runs test currentTest. On Escape sets currentTest to 9 and escapePressed.
void runTest(PencasterState& s, platform::DrawContext& dc);

// Sends the queued drawing, writes black at (2, 1) and reads it back (which
// completes all drawing), OR-s the read colour into pixelErrors and reads
// the timer.
void flushAndCheck(PencasterState& s, platform::DrawContext& dc);

// One frame of test 8 (framesPerCall times over); 0 when Escape was pressed.
int drawEllipseFrame(PencasterState& s, platform::DrawContext& dc, const EllipseFrame& geometry);

// Fills the rectangle with a new brush in palette colour `colour`, no outline.
void fillWith(platform::DrawContext& dc, const Rect& r, int colour);

// True when the Escape key state differs from the one read before the tests.
bool escapeChanged(const PencasterState& s);

// The bodies of tests 1 to 6: one repeat each, drawn exactly as the timed
// passes draw it (the layer benchmark times them too).
// Tests 1 and 6: block copies that grow into and shrink out of the four
// corner panels, from the source context at (srcX, srcY).
void blockCopies(PencasterState& s, platform::DrawContext& dc, const platform::DrawContext& source, int srcX,
                 int srcY);
// Test 2, repeat r: the 80 ellipses of the grid, each with a new brush.
void ellipseGrid(PencasterState& s, platform::DrawContext& dc, int r);
// Test 3: 86 rounds of three rectangles, one new brush a round.
void rectangleRounds(PencasterState& s, platform::DrawContext& dc);
// Test 4: the two right-hand panels filled with the selected brush, then
// every pixel of them set singly, in colours from colourTable[q] on.
void singlePixels(PencasterState& s, platform::DrawContext& dc, int& q);
// Test 5: one nine-turn spiral in the bottom-right panel with a new pen in
// `colour`, which then moves on; adds the spiral's pixels to linePixels.
void spiral(PencasterState& s, platform::DrawContext& dc, const Spiral& geometry, int& colour);

// The nine turns of the bottom-right panel's spiral, from the current pen
// position, which the caller has moved to the spiral's start.
void drawSpiralLines(platform::DrawContext& dc, const Spiral& geometry);

// Draws label n (1..6) at its place beside its panel.
void drawLabel(PencasterState& s, platform::DrawContext& dc, int n);
// Draws count characters of text on the status line.
void drawStatus(PencasterState& s, platform::DrawContext& dc, const char* text, int count);

}  // namespace pencaster
