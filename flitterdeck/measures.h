// The arithmetic of the five blit tests, apart from the blits themselves:
// the test table, the screen geometry each test draws in, the calibration of
// the repeat count, the rates, the colour sweep of the fills, and the moving
// square and scroll window.
#pragma once
#include <cstdint>

#include "flitterdeck/state.h"

namespace flitterdeck {

// Seconds test t runs for: testSeconds, but 2 for the vertical-blank test.
double timeLimit(const FlitterdeckState& s, int t);
// Factor that sets a calibrated call's length in seconds (1 or 0.5).
double callSeconds(int t);
// Pixels drawn per unit of total in test t.
double pixelsPerUnit(const FlitterdeckState& s, int t);

// What every test starts from: total 0, the whole-square rectangles, the
// scroll moving down, the checkerboard's first phase.
void resetForTest(FlitterdeckState& s);
// The tile geometry and the first tile rectangles; passes back to 1.
void setTileGeometry(FlitterdeckState& s);

// Test 1 before its warm-up call, and after it with the call's time: a slow
// call makes the square grow in larger steps.
void setUpStretch(FlitterdeckState& s);
void afterStretchWarmUp(FlitterdeckState& s, double warmUpSecs);
// Tests 2 and 3.
void setUpFills(FlitterdeckState& s);
// The side of the square system-memory surface test 4 scrolls through: the
// screen's width, or its height on a screen taller than wide, so that the
// scroll window (the screen's width by its height below the status strip)
// always fits in it.
int systemSideFor(int screenWidth, int screenHeight);
// Test 4 before and after its warm-up call: the scroll window's top runs
// from 0 to maxScrollTop, the last top at which it still fits in the
// systemSide square.
void setUpScroll(FlitterdeckState& s);
void afterScrollWarmUp(FlitterdeckState& s);
int scrollStepFor(int screenWidth, int screenHeight, int screenBits);

// After a timed call that ended secs after the start: while calibrating,
// calls that take under a millisecond multiply passes by ten; the first one
// that does not sets passes so that a call lasts about callSeconds(t), and
// calibration ends.
void calibrate(FlitterdeckState& s, int t, double secs, bool& calibrating);
// currentRate and, for the tests that have one, frameRate[t]; both 0 when
// the screen is too small for the test to draw anything.
void updateRates(FlitterdeckState& s, int t, double secs);

struct FillLevels {
    int high = 0, low = 0;  // L0 and L1
};
// The two levels of this fill call, and the sweep moved on for the next:
// the levels cross by colourStep per call and turn back at 0 and 255;
// paletteBase steps 20, 40 ... 220, 0.
FillLevels nextFillLevels(FlitterdeckState& s);
// Fill value of band n = 4i + 2j + k: red Lk, green Lj, blue Li; at 8 bits
// per pixel the palette index 16k + 8j + i + paletteBase.
uint32_t bandColour(const FlitterdeckState& s, int n, FillLevels levels);
// Band n of eight below the status strip, across fillRect.
BlitRect bandRect(const FlitterdeckState& s, int n);

// Test 1's square for the next call: 50 pixels further right, back to the
// left edge before it would pass the screen's right side; destRect at its
// smallest size.
void nextStretchPosition(FlitterdeckState& s);
// Test 4's window one step on, turning at the top and bottom.
void advanceScroll(FlitterdeckState& s);

}  // namespace flitterdeck
