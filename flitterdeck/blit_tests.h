// The five timed blit tests: tiles from off-screen surfaces, stretched
// blits, colour-filled bands, the same fills paced by the vertical blank,
// and screen-wide copies from system memory.
#pragma once
#include "flitterdeck/state.h"

namespace flitterdeck {

// Runs test currentTest: prepares the screen, warms up, runs the timed loop
// and records the test's rates. False only after failExit.
bool runTest(FlitterdeckState& s);

// The pass routines, each drawing passes times; false only after failExit,
// passAborted set when a blit gave up.
bool drawTiles(FlitterdeckState& s);
bool stretchPass(FlitterdeckState& s);
bool fillBands(FlitterdeckState& s, bool waitSynch);
bool scrollPass(FlitterdeckState& s);

}  // namespace flitterdeck
