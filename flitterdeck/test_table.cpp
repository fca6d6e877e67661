#include "flitterdeck/test_table.h"

#include "flitterdeck/measures.h"
#include "flitterdeck/timed_blits.h"

namespace flitterdeck {

namespace {

// The tiles warm up with two passes from the checkerboard's first phase;
// the timed calls then count one pass each from the other phase on.
void setUpTiles(FlitterdeckState& s) {
    s.checkerStart = true;
    s.passes = 2;
}
void afterTilesWarmUp(FlitterdeckState& s, double) {
    s.total = 0;
    s.passes = 1;
    s.checkerStart = false;
}

void afterFillsWarmUp(FlitterdeckState& s, double) { s.total = 0; }
void afterScrollWarmUp(FlitterdeckState& s, double) { afterScrollWarmUp(s); }

}  // namespace

const BlitTest kBlitTests[kTestCount] = {
    // 1: 64 x 64 tiles from an off-screen surface, a checkerboard over the screen.
    {.pixelCell = 0,
     .frameCell = 6,
     .setUp = setUpTiles,
     .timedBody = timedTiles,
     .warmUp = drawTiles,
     .afterWarmUp = afterTilesWarmUp},
    // 2: a tile stretched onto a square that grows across the screen.
    {.pixelCell = 1,
     .setUp = setUpStretch,
     .timedBody = stretchPass,
     .afterWarmUp = afterStretchWarmUp},
    // 3: eight colour-filled bands a frame.
    {.pixelCell = 2,
     .setUp = setUpFills,
     .timedBody = fillBands,
     .afterWarmUp = afterFillsWarmUp},
    // 4: the same, each frame then waiting for the vertical blank.
    {.pixelCell = 3,
     .frameCell = 5,
     .setUp = setUpFills,
     .timedBody = fillBandsPaced,
     .afterWarmUp = afterFillsWarmUp},
    // 5: a screen-sized window of a system-memory surface, scrolling.
    {.pixelCell = 4,
     .frameCell = 7,
     .drawSource = fillSystemSurface,
     .setUp = setUpScroll,
     .timedBody = scrollPass,
     .afterWarmUp = afterScrollWarmUp},
};

}  // namespace flitterdeck
