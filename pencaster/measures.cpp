/*
 * Turns the screen layout into drawing coordinates and pixel counts, and the counters of a timed
 * test into rates. The panel rectangles must be final before the geometry is computed, since
 * nothing here notices a later change. Tests 1 to 6 yield millions of pixels a second, tests
 * counted in frames yield frames a second. The rates divide by the elapsed time unchecked, so they
 * need a non-zero time.
 */
#include "pencaster/measures.h"

namespace pencaster {

CopySpan copySpan(const PencasterState& s) {
    return {s.topLeftPanel.right - s.topLeftPanel.left - 1, s.topLeftPanel.bottom - s.topLeftPanel.top};
}

// Four panels at half their area on average, as the copies grow and shrink. With n = 99 and h = 80
// this is 100 * 4 * 0.5 * 81 = 16200, which the caller multiplies by 2n = 198 steps.
double copyPixelFactor(const PencasterState& s) {
    const CopySpan span = copySpan(s);
    return (span.n + 1) * 4.0 * 0.5 * (span.h + 1);
}

double copyPixelsPerRepeat(const PencasterState& s) { return copyPixelFactor(s) * (2 * copySpan(s).n); }

void setEllipseGrid(PencasterState& s) {
    s.ellipseX[0] = s.ellipsePanel.left - 1;
    // The panel starts one pixel inside the grid, so the origin steps back by one. At width 640
    // with size 13, x runs 255, 268, ... 372.
    s.ellipseY[0] = s.ellipsePanel.top - 1;
    for (int i = 1; i < 10; ++i) {
        s.ellipseX[i] = s.ellipseX[i - 1] + s.ellipseSize;
        s.ellipseY[i] = s.ellipseY[i - 1] + s.ellipseSize;
    }
}

double ellipsePixelsPerRepeat(const PencasterState& s) {
    // Area of 80 circles from their diameter: size 13 gives 169 * 62.84, about 10620 pixels.
    return static_cast<double>(s.ellipseSize * s.ellipseSize) * 80 * 0.25 * 3.142;
}

double fillPixelsPerRepeat(const PencasterState& s) {
    const Rect& r = s.bottomLeftPanel;
    // In double: with 32-bit integers a few hundred repeats of a full-screen
    // palette sweep would already overflow.
    return static_cast<double>(r.right - r.left + 1) * (r.bottom - r.top + 1) * s.paletteCount;
}

double setPixelPixelsPerRepeat(const PencasterState& s) {
    const Rect& r = s.topRightPanel;
    // Both right-hand panels have the same size, hence the 2.0, which also moves the product into
    // double early.
    return (r.right - r.left + 1) * 2.0 * (r.bottom - r.top + 1);
}

int spiralStep(int screenWidth) {
    if (screenWidth == 800) return 12;
    return screenWidth > 800 ? 16 : 8;
}

Spiral spiralGeometry(const PencasterState& s) {
    const Rect& r = s.bottomRightPanel;
    const int step = spiralStep(s.screenWidth);
    const int half = step / 2;
    int x = r.left + half, y = r.top + half;
    int w = r.right - step - r.left, v = r.bottom - r.top - step;
    Spiral spiral;
    spiral.start = {x, y};
    for (auto& turn : spiral.turns) {
        // The last side stops half a step below the turn's top, where the next turn begins. At 640
        // x 480 the first turn has w = 124, v = 84 and half = 4, so 412 pixels.
        turn = {Point{x + w, y}, Point{x + w, y + v}, Point{x, y + v}, Point{x, y + half}};
        spiral.pixels += 2 * w + 2 * v - half;
        x += half;
        y += half;
        w -= step;
        v -= step;
    }
    return spiral;
}

EllipseFrame ellipseFrameGeometry(const PencasterState& s) {
    const int W = s.screenWidth, H = s.screenHeight;
    EllipseFrame frame;
    frame.boxWidth = (W - 60) / 30;
    frame.boxHeight = (H - 60) / 30;
    frame.stepX = frame.boxWidth / 25.0;
    frame.stepY = frame.boxHeight / 25.0;
    Rect box{0, 0, frame.boxWidth, frame.boxHeight};
    int m = 1;
    for (auto& ring : frame.rings) {
        double xo = 0.0, yo = 0.0;
        for (auto& pair : ring) {
            xo += frame.stepX;
            yo += frame.stepY;
            // The offsets add up in double and are truncated only here, so fractions are not lost:
            // steps of 0.76 give 0, 1, 2, 3.
            const int a = static_cast<int>(xo), b = static_cast<int>(yo);
            pair.left = {box.left + a, box.top + b, box.right + a, box.bottom + b};
            pair.right = {W - a - box.right - 1, box.top + b, W - a - box.left, box.bottom + b};
            pair.colour = m;
            // The colour carries on from ring to ring.
            m = nextFrameColour(m);
        }
        // Each ring moves down and across by one box and grows by a
        // hundredth of the screen on every side.
        box.left += frame.boxWidth - W / 100;
        box.right += frame.boxWidth + W / 100;
        box.top += frame.boxHeight - H / 100;
        box.bottom += frame.boxHeight + H / 100;
    }
    return frame;
}

double rateTest1(const PencasterState& s) {
    return s.passTotals[0] * copyPixelsPerRepeat(s) / s.elapsedTotal / 1000000;
}

double rateTest2(const PencasterState& s) {
    return s.passTotals[1] * ellipsePixelsPerRepeat(s) / s.elapsedTotal / 1000000;
}

double rateTest3(const PencasterState& s) {
    return s.passTotals[2] * fillPixelsPerRepeat(s) / s.elapsedTotal / 1000000;
}

double rateTest4(const PencasterState& s) {
    return s.passTotals[3] * setPixelPixelsPerRepeat(s) / s.elapsedTotal / 1000000;
}

double rateTest5(const PencasterState& s) { return s.linePixels / s.elapsedTotal / 1000000; }

double rateTest6(const PencasterState& s) {
    return s.passTotals[5] * copyPixelsPerRepeat(s) / s.elapsedTotal / 1000000;
}

double frameRate(int32_t frames, double elapsedSecs) { return frames / elapsedSecs; }

// Whole frames that fit in one second: 0.016 s gives 62. The negated comparison also catches NaN,
// and the upper limit keeps the cast in range.
int32_t framesPerCallFor(double oneFrameSecs) {
    // A reading of zero cannot come from a real frame; count one frame per
    // call rather than divide by it.
    if (oneFrameSecs >= 1.0 || !(oneFrameSecs > 0.0)) return 1;
    const double perSecond = 1.0 / oneFrameSecs;
    if (perSecond >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(perSecond);
}

void resetMeasurements(PencasterState& s) {
    static constexpr int32_t kRepeats[6] = {1, 25, 3, 4, 50, 5};
    for (int i = 0; i < 6; ++i) {
        s.passTotals[i] = 0;
        s.repeatCounts[i] = kRepeats[i];
    }
    s.frameCounts[0] = s.frameCounts[1] = 0;
    s.framesPerCall = 1;
    s.linePixels = 0.0;
    s.elapsedTotal = 0.0;
    for (double& r : s.results) r = 0.0;
}

double testLengthSecs(const PencasterState& s, int test) {
    if (test >= 7) return s.testSeconds;
    // Rounds up to whole passes, one per five seconds begun: 12 seconds gives 3.
    const int passes = (s.testSeconds + 4) / 5;
    return passes * s.passSeconds;
}

}  // namespace pencaster
