// Pencaster's eight tests, one row a test: what differs from one test to the
// next. runTest (timed_drawing.cpp) gives every row the same frame: the
// row's set-up, then either timed passes of its body (tests 1 to 6: one
// pass per started five seconds, each at least passSeconds long, every
// iteration ended by the completion read, the panels redrawn between
// passes) or a loop of its frames for testSeconds (tests 7 and 8), then its
// rate and its clean-up. A row's place in the table is its test number; its
// log column and unit are support::kPencasterTests at the same place, its
// labels and status texts are in texts.h by number.
//
// To add a test, add a row and the functions it names; docs/ARCHITECTURE.md
// has the steps.
#pragma once
#include <iterator>
#include <memory>

#include "pencaster/measures.h"
#include "pencaster/state.h"
#include "pencaster/timed_drawing.h"
#include "platform/ws/canvas2d.h"

namespace pencaster {

// What a test keeps while it runs besides the state: the working values its
// functions share, made fresh for every test.
struct TestRun {
    int colourIndex = 0;   // test 4: the colourTable index, back to 0 at every timed iteration
    int penColour = 1;     // test 5: the pen colour, carried across repeats and passes
    Spiral spiral;         // test 5: the spiral's shape
    EllipseFrame frame;    // test 8: the shape of one frame
    platform::Brush brush; // test 4: the yellow brush selected for the whole test
    std::unique_ptr<platform::MemoryBitmap> picture;  // test 4: the pixels it drew, taken after every pass
};

using TestStep = void (*)(PencasterState&, platform::DrawContext&, TestRun&);

struct TestRow {
    // Untimed, before the test's status line and its first timed span.
    TestStep setUp = nullptr;
    // Tests with passes: one repeat r (0 .. repeatCounts - 1) of the timed body.
    void (*body)(PencasterState&, platform::DrawContext&, TestRun&, int r) = nullptr;
    // Untimed, before each pass's label; and after each pass's clock read,
    // before the panels are redrawn.
    TestStep beforePass = nullptr;
    TestStep afterPass = nullptr;
    // Tests of frames: one frame, timed; false when Escape ended it.
    bool (*frame)(PencasterState&, platform::DrawContext&, TestRun&) = nullptr;
    // The frames drawn by one frame call are first timed once (untimed for
    // the rate) to set framesPerCall.
    bool calibrated = false;
    // The running rate on the status line after every frame.
    void (*frameStatus)(char (&)[sizeof(PencasterState::statusText)], double) = nullptr;
    // What makes the drawing complete before the clock is read: after every
    // timed iteration of a pass (flushAndCheck, which reads the clock too),
    // or after every frame. Frames without one count what was sent.
    void (*completionRead)(PencasterState&, platform::DrawContext&) = flushAndCheck;
    // The rate of a finished test with passes from its totals (frame tests
    // keep theirs up to date frame by frame).
    double (*rate)(const PencasterState&) = nullptr;
    // Untimed, after the test, finished or not.
    void (*cleanUp)(PencasterState&, platform::DrawContext&, TestRun&, bool finished) = nullptr;
};

extern const TestRow kTests[8];
constexpr int kTestCount = static_cast<int>(std::size(kTests));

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

// One frame of test 8 (framesPerCall times over); 0 when Escape was pressed.
int drawEllipseFrame(PencasterState& s, platform::DrawContext& dc, const EllipseFrame& geometry);

}  // namespace pencaster
