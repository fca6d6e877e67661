// The five timed blit tests: tiles from off-screen surfaces, stretched
// blits, colour-filled bands, the same fills paced by the vertical blank,
// and screen-wide copies from system memory.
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
// One call of test t's pass routine.
bool runPass(FlitterdeckState& s, int t);

// The pass routines, each drawing passes times; false only after failExit,
// passAborted set when a blit gave up.
bool drawTiles(FlitterdeckState& s);
bool stretchPass(FlitterdeckState& s);
bool fillBands(FlitterdeckState& s, bool waitSynch);
bool scrollPass(FlitterdeckState& s);

}  // namespace flitterdeck
