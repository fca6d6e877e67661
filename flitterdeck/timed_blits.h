// The five timed blit tests: tiles from off-screen surfaces, stretched
// blits, colour-filled bands, the same fills paced by the vertical blank,
// and screen-wide copies from system memory. What each test does is its
// row of the test table (test_table.h); this is the loop that runs a row
// and the blit routines the rows name.
#pragma once
#include "flitterdeck/state.h"

namespace flitterdeck {

// Runs test currentTest: prepares the screen, warms up, runs the timed loop
// and records the test's rates. False only after failExit.
bool runTest(FlitterdeckState& s);

// What runTest does before the timed loop: the cleared screen, the test's
// geometry and its warm-up call. False only after failExit; ready is false
// when the test ends there with nothing measured.
bool prepareTest(FlitterdeckState& s, bool& ready);
// One timed call of test t: its timed body, then (unless a blit gave up)
// its completion read.
bool runPass(FlitterdeckState& s, int t);

// The blit routines, each drawing passes times; false only after failExit,
// passAborted set when a blit gave up.
bool drawTiles(FlitterdeckState& s);
// One timed call of the tile test: the checkerboard's other phase, and the
// passes counted.
bool timedTiles(FlitterdeckState& s);
bool stretchPass(FlitterdeckState& s);
bool fillBands(FlitterdeckState& s);
bool fillBandsPaced(FlitterdeckState& s);  // each frame's fills, then the vertical-blank wait
bool scrollPass(FlitterdeckState& s);
// The scroll test's source: the picture stretched over the whole
// system-memory surface.
bool fillSystemSurface(FlitterdeckState& s);

// Reading one pixel back waits until the blits sent so far are on screen.
void readBack(FlitterdeckState& s);

}  // namespace flitterdeck
