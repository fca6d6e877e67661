// The arithmetic of Pencaster's eight drawing tests: the shapes each test
// draws that do not depend on the drawing itself (ellipse grid, line spiral,
// the rings of the 1000-ellipse frame), how many pixels one repeat counts,
// and the rates the results log and the labels show. The driver draws;
// these functions only compute.
#pragma once
#include <array>
#include <cstdint>

#include "pencaster/layout.h"
#include "pencaster/state.h"

namespace pencaster {

// n = width of topLeftPanel minus one, h = its height: the block copies of
// tests 1 and 6 are n - j (or k + 1) wide and h high.
struct CopySpan {
    int n = 0, h = 0;
};
CopySpan copySpan(const PencasterState& s);

// Tests 1 and 6: pixel factor (n + 1) * 4.0 * 0.5 * (h + 1), and the pixels
// of one repeat, factor * 2n.
double copyPixelFactor(const PencasterState& s);
double copyPixelsPerRepeat(const PencasterState& s);

// Test 2: ellipseX[0] = ellipsePanel.left - 1, ellipseY[0] = ellipsePanel.top
// - 1, each further entry S more (10 entries each; the grid uses 10 columns
// and 8 rows).
void setEllipseGrid(PencasterState& s);
// (S * S) * 80 * 0.25 * 3.142: the area of the 80 ellipses of one repeat.
double ellipsePixelsPerRepeat(const PencasterState& s);

// Test 3: (width + 1) * (height + 1) of bottomLeftPanel times paletteCount.
double fillPixelsPerRepeat(const PencasterState& s);

// Test 4: every pixel of topRightPanel and bottomRightPanel, edges included:
// (width + 1) * 2.0 * (height + 1) of topRightPanel.
double setPixelPixelsPerRepeat(const PencasterState& s);
// The colour index of test 4 runs 0..500 and starts again at 0.
inline int nextSetPixelColourIndex(int q) { return q + 1 > 500 ? 0 : q + 1; }

// Test 5 and the panel display: the spiral step s is 12 on an 800-pixel
// wide screen, 16 on a wider one and 8 on a narrower one.
int spiralStep(int screenWidth);

// The nine-turn spiral in bottomRightPanel: move the pen to `start`, then
// LineTo the four corners of each turn in order. `pixels` is what one spiral
// adds to linePixels, the sum over the turns of 2w + 2v - s/2.
struct Spiral {
    static constexpr int kTurns = 9;
    Point start;
    std::array<std::array<Point, 4>, kTurns> turns;
    double pixels = 0.0;
};
Spiral spiralGeometry(const PencasterState& s);
// The pen colour of test 5 runs 1..15 and starts again at 1.
inline int nextSpiralColour(int m) { return m + 1 > 15 ? 1 : m + 1; }

// Tests 7 and 8: pen and brush colours run 1..220 and start again at 1.
inline int nextFrameColour(int m) { return m + 1 > 220 ? 1 : m + 1; }

// One frame of test 8 (drawEllipseFrame): 20 rings of 25 steps; at each
// step one brush in `colour` fills the pair of mirrored ellipses.
struct EllipsePair {
    Rect left;   // Ellipse(left + a, top + b, right + a, bottom + b)
    Rect right;  // Ellipse(W - a - right - 1, top + b, W - a - left, bottom + b)
    int colour = 0;
};
struct EllipseFrame {
    static constexpr int kRings = 20;
    static constexpr int kSteps = 25;
    int boxWidth = 0, boxHeight = 0;  // bw = (W - 60) / 30, bh = (H - 60) / 30
    double stepX = 0.0, stepY = 0.0;  // dx = bw / 25.0, dy = bh / 25.0
    std::array<std::array<EllipsePair, kSteps>, kRings> rings;
};
// The frame is the same every call, so the driver can compute it once per
// run and check Escape after each ring.
EllipseFrame ellipseFrameGeometry(const PencasterState& s);

// Rates in millions of pixels per second from the pass totals and
// elapsedTotal of the finished test; rateTest5 from linePixels.
double rateTest1(const PencasterState& s);
double rateTest2(const PencasterState& s);
double rateTest3(const PencasterState& s);
double rateTest4(const PencasterState& s);
double rateTest5(const PencasterState& s);
double rateTest6(const PencasterState& s);
// Tests 7 and 8: frames per second.
double frameRate(int32_t frames, double elapsedSecs);

// Test 8's calibration: frames drawn per call so that one call takes about
// a second; 1 when one frame took a second or more.
int32_t framesPerCallFor(double oneFrameSecs);

// The seconds test `test` (1 .. 8) is timed for: tests 1 to 6 one pass of
// passSeconds per started five seconds of testSeconds, tests 7 and 8
// testSeconds.
double testLengthSecs(const PencasterState& s, int test);

// Puts the measurement state back to the start of a run: pass totals, frame
// counts, line pixels, elapsedTotal and results zero, framesPerCall 1, and
// the repeat counts of tests 1..6 (1, 25, 3, 4, 50, 5).
void resetMeasurements(PencasterState& s);

}  // namespace pencaster
