// Flitterdeck's five tests, one row a test: what differs from one test to
// the next. runTest (timed_blits.cpp) reads the row of the current test for
// its set-up, its warm-up and its timed body; the run record for the log
// cells it fills. A row's place is its test number.
//
// To add a test, add a row at the end and write the functions it names;
// docs/ARCHITECTURE.md has the steps.
#pragma once
#include "flitterdeck/state.h"
#include "flitterdeck/timed_blits.h"

namespace flitterdeck {

struct BlitTest {
    // The log cells (support::kFlitterdeckTests: column name and units) of
    // its pixel rate and of its frame rate, -1 when the log has none.
    int pixelCell;
    int frameCell = -1;
    // A source drawn before the test's geometry is set; false only after
    // failExit, passAborted set when a blit gave up.
    bool (*drawSource)(FlitterdeckState&) = nullptr;
    // The test's geometry and working state before its warm-up call.
    void (*setUp)(FlitterdeckState&);
    // The drawing of each timed call: `passes` times the test's blits; and
    // of the warm-up call, when it is not the same (nullptr: the same).
    // Both false only after failExit, passAborted set when a blit gave up.
    bool (*timedBody)(FlitterdeckState&);
    bool (*warmUp)(FlitterdeckState&) = nullptr;
    // What the timed loop starts from, given the warm-up call's seconds.
    void (*afterWarmUp)(FlitterdeckState&, double warmUpSecs);
    // Waits until the drawing sent so far is done, before the clock is read.
    void (*completionRead)(FlitterdeckState&) = readBack;
};

extern const BlitTest kBlitTests[kTestCount];

}  // namespace flitterdeck
