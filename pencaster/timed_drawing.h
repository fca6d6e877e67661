// How Pencaster times its tests: the one frame every row of the test table
// (test_table.h) runs in, the completion read that ends every timed
// iteration, and the Escape, label and status-line helpers the tests and
// the panel display share.
#pragma once
#include "pencaster/state.h"

namespace platform {
class DrawContext;
}

namespace pencaster {

// Runs test currentTest, its row of the test table. On Escape sets
// currentTest to 9 and escapePressed (test 8 sets only escapePressed when
// the press comes inside a frame); a close request, a termination signal
// or a timed span not all on view also end the test and set currentTest
// to 9. On Wayland a test without a meaning there (noWaylandMeaning) is
// not run.
void runTest(PencasterState& s, platform::DrawContext& dc);

// Sends the queued drawing (on X; on Wayland the read commits it), writes
// black at (2, 1) and reads it back (which completes all drawing), OR-s
// the read colour into pixelErrors and reads the timer.
void flushAndCheck(PencasterState& s, platform::DrawContext& dc);

// Waits until everything drawn so far is drawn (a one-pixel read-back), so
// the clock read next counts the drawing, not only its sending.
void waitForDrawing(PencasterState& s, platform::DrawContext& dc);

// The end of a frame that counts what was sent: on Wayland the frame is
// committed (without waiting for it, as X requests are sent without a
// reply); on X nothing, the requests go as the buffer fills.
void commitOnWayland(PencasterState& s, platform::DrawContext& dc);

// Fills the rectangle with a new brush in palette colour `colour`, no outline.
void fillWith(platform::DrawContext& dc, const Rect& r, int colour);

// True when the Escape key state differs from the one read before the tests.
bool escapeChanged(const PencasterState& s);

// Draws label n (1..6) at its place beside its panel.
void drawLabel(PencasterState& s, platform::DrawContext& dc, int n);
// Draws count characters of text on the status line.
void drawStatus(PencasterState& s, platform::DrawContext& dc, const char* text, int count);

}  // namespace pencaster
