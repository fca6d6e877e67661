/*
 * Runs one speed test at a time: runTest clears the screen, warms the test up, then repeats its
 * pass and redraws the status line until the time limit is reached. The kBlitTests table supplies
 * each test's routines, and the passes defined here do the blits and add their work to total. A
 * pass returns false when the run itself has failed; a blit that merely gave up returns true with
 * passAborted set, so callers must look at both. Ending early is signalled by moving currentTest
 * past lastTest.
 */
#include "flitterdeck/timed_blits.h"

#include <cstring>
#include <string>

#include "flitterdeck/measures.h"
#include "flitterdeck/startup.h"
#include "flitterdeck/surfaces.h"
#include "flitterdeck/test_table.h"
#include "flitterdeck/texts.h"
#include "platform/ws/blitter.h"
#include "platform/ws/window_system.h"

namespace flitterdeck {

using platform::BlitResult;
using platform::DD_OK;
using platform::DrawContext;

namespace {

// GaveUp ends the current pass but lets the run go on, while Failed travels up through the callers
// as false.
enum class Outcome { Done, GaveUp, Failed };

// What every blit of the tests does with its result: a lost surface is
// restored (its message and failExit when that fails) and the call gives
// up; a blit the display was still busy with is made again; any other
// failure gives up.
template <class Blit>
inline Outcome blitWithPolicy(FlitterdeckState& s, Blit&& blit, const char* restoreFailure) {
    for (;;) {
        const BlitResult r = blit();
        if (r == DD_OK) [[likely]]
            return Outcome::Done;
        // There is no limit on the retries. The whole callable is repeated, so one that makes two
        // blits makes both again.
        if (r == platform::DDERR_WASSTILLDRAWING) continue;
        // restoreAll runs only for a lost surface, because the code is compared first. After a
        // successful restore the blit is still not repeated: control falls through and the pass
        // gives up with the lost-surface code recorded.
        if (r == platform::DDERR_SURFACELOST && restoreAll(s) != DD_OK) {
            setErrorText(s, restoreFailure);
            failExit(s);
            return Outcome::Failed;
        }
        s.passAborted = true;
        s.lastBlitFailure = r;
        return Outcome::GaveUp;
    }
}

// Blanks the screen from the top down to bottom before writing, so the same routine serves for the
// status strip and for clearing the full screen. Without a drawing context the text is skipped and
// the test goes on.
void drawTopText(FlitterdeckState& s, const char* text, int bottom) {
    DrawContext* dc = nullptr;
    if (s.primarySurface->GetDC(&dc) != DD_OK) return;
    const platform::Brush black = dc->createSolidBrush(platform::rgb(0, 0, 0));
    dc->fillRect(0, 0, s.screenWidth, bottom, black);
    dc->setBackgroundColour(platform::rgb(0, 0, 0));
    dc->setTextColour(platform::rgb(255, 0, 0));
    dc->textOut(10, 1, text, static_cast<int>(std::strlen(text)), 0, 0, s.screenWidth, s.screenHeight);
    s.primarySurface->ReleaseDC(dc);
}

bool escapeFired(FlitterdeckState& s) {
    // The key is compared with a baseline state, not with a fixed "up" value. Once seen,
    // escapePressed keeps the answer true even after the key is released.
    if (s.ws->escapeKeyState() == s.escapeBaseline && !s.escapePressed) return false;
    s.escapePressed = true;
    s.currentTest = s.lastTest + 1;
    return true;
}

// A close request or a termination signal waiting ends the test at once;
// the main loop then handles it as closing the window between tests: no
// results.
bool closeSeen(FlitterdeckState& s) {
    if (!s.window || s.window->destroyed() || !s.window->closePending()) return false;
    // With lastTest at 4 this sets currentTest to 5, past the final test. Unlike Escape it leaves
    // escapePressed alone, so the two endings can be told apart.
    s.currentTest = s.lastTest + 1;
    return true;
}

void flushDrawing(FlitterdeckState& s) { s.ws->flush(); }

// The frames of test t's timed loop, which ended secs after its start:
// the last one's feedback came with its completion read.
void noteTestFrames(FlitterdeckState& s, int t, const platform::FrameCounts& before, double secs) {
    platform::FrameCounts after;
    if (!s.directDraw->frameCounts(after)) return;
    // The counters run on from test to test, so the loop's share is the difference: 120 committed
    // before and 420 after gives 300. The refresh rate is a reading, not a counter, and is taken
    // as it is.
    s.testFrames[t] = platform::FrameCounts{after.committed - before.committed, after.presented - before.presented,
                                            after.discarded - before.discarded, after.refreshHz};
    s.frameSeconds[t] = secs;
    s.framesCounted[t] = true;
}

}  // namespace

void readBack(FlitterdeckState& s) {
    DrawContext* dc = nullptr;
    if (s.primarySurface->GetDC(&dc) != DD_OK) return;
    // The colour is discarded; the call is made for the read itself.
    dc->getPixel(2, 1);
    s.primarySurface->ReleaseDC(dc);
}

bool runPass(FlitterdeckState& s, int t) {
    const BlitTest& test = kBlitTests[t];
    if (!test.timedBody(s)) return false;
    // The completion read belongs inside the pass, so that the time taken afterwards includes it.
    // It is skipped when a blit gave up.
    if (!s.passAborted) test.completionRead(s);
    return true;
}

bool timedTiles(FlitterdeckState& s) {
    // Flipping the start makes successive calls swap the two tiles at every position, so each call
    // changes the picture. The passes within one call all draw the same pattern.
    s.checkerStart = !s.checkerStart;
    if (!drawTiles(s)) return false;
    // Here total counts whole passes, not pixels as in stretchPass.
    s.total += s.passes;
    return true;
}

// Draws the checkerboard without changing total or checkerStart, which timedTiles looks after.
bool drawTiles(FlitterdeckState& s) {
    s.passAborted = false;
    platform::BlitSurface& primary = *s.primarySurface;
    platform::BlitSurface* tiles = s.tileSurface.get();
    const BlitRect left{0, 0, 64, 64}, right{64, 0, 128, 64};
    for (int pass = 0; pass < s.passes; ++pass) {
        bool phase = s.checkerStart;
        for (int r = 0; r < s.tileRows; ++r) {
            const int y = kTopMargin + 64 * r;
            // Flipping once per row offsets neighbouring rows: with checkerStart false, row 0
            // begins with the left tile and row 1 with the right one.
            phase = !phase;
            const BlitRect& first = phase ? left : right;
            const BlitRect& second = phase ? right : left;
            // Tiles are drawn in pairs, so an odd count is rounded down: 15 across gives 7 pairs,
            // or 14 tiles. With no offset, pair 3 lands at x 384 and 448.
            for (int k = 0; k < s.tilesAcross / 2; ++k) {
                const int x = s.tileOffset + 128 * k;
                const Outcome o = blitWithPolicy(
                    s,
                    [&] {
                        // A nonzero code leaves at once, so the second tile is tried only after
                        // the first succeeded.
                        if (BlitResult e = primary.BltFast(x, y, tiles, &first, platform::DDBLTFAST_WAIT)) return e;
                        return primary.BltFast(x + 64, y, tiles, &second, platform::DDBLTFAST_WAIT);
                    },
                    "restoreAll 2 FAILED");
                if (o == Outcome::Failed) return false;
                if (o == Outcome::GaveUp) return true;
            }
        }
    }
    return true;
}

bool stretchPass(FlitterdeckState& s) {
    s.passAborted = false;
    platform::BlitSurface& primary = *s.primarySurface;
    platform::BlitSurface* tiles = s.tileSurface.get();
    nextStretchPosition(s);
    const BlitRect source{0, 0, 64, 64};
    // stretchStep must be positive or the loop would not advance. A limit of 256 with a step of 64
    // gives four sizes, each drawn passes times.
    for (int i = 0; i < s.stretchLimit; i += s.stretchStep) {
        // The rectangle grows before its first blit and only to the right and downwards, so its
        // top left corner stays where nextStretchPosition put it.
        s.destRect.right += s.stretchStep;
        s.destRect.bottom += s.stretchStep;
        for (int p = 0; p < s.passes; ++p) {
            const Outcome o = blitWithPolicy(
                s, [&] { return primary.Blt(&s.destRect, tiles, &source, platform::DDBLT_WAIT, s.fillColour); },
                "restoreAll 3 FAILED");
            if (o == Outcome::Failed) return false;
            if (o == Outcome::GaveUp) return true;
            // Pixels are added after each successful blit, since the area changes with every step.
            // Converting the width first makes the product floating point, so a large area cannot
            // overflow an int.
            s.total += static_cast<double>(s.destRect.width()) * s.destRect.height();
        }
    }
    return true;
}

namespace {

bool fillFrames(FlitterdeckState& s, bool waitSynch) {
    s.passAborted = false;
    platform::BlitSurface& primary = *s.primarySurface;
    // Levels, bands and colours are worked out once per call, which keeps that arithmetic out of
    // the frame loop. The frames of one call therefore look alike.
    const FillLevels levels = nextFillLevels(s);
    BlitRect bands[8];
    uint32_t colours[8];
    for (int n = 0; n < 8; ++n) {
        bands[n] = bandRect(s, n);
        colours[n] = bandColour(s, n, levels);
    }
    for (int frame = 0; frame < s.passes; ++frame) {
        for (int n = 0; n < 8; ++n) {
            s.fillColour = colours[n];
            const Outcome o = blitWithPolicy(
                s,
                [&] {
                    return primary.Blt(&bands[n], nullptr, nullptr, platform::DDBLT_COLORFILL | platform::DDBLT_WAIT,
                                       s.fillColour);
                },
                "restoreAll 4 FAILED");
            if (o == Outcome::Failed) return false;
            if (o == Outcome::GaveUp) return true;
        }
        // The wait comes after the eighth band and before the frame is counted, so a paced frame
        // counts only once the blank has begun. Without waitSynch the call is not made at all.
        if (waitSynch && s.directDraw->WaitForVerticalBlank(platform::DDWAITVB_BLOCKBEGIN) != DD_OK) {
            setErrorText(s, "waitSynch 4 FAILURE");
            return failExit(s);
        }
        s.total += 1;
    }
    return true;
}

}  // namespace

bool fillBands(FlitterdeckState& s) { return fillFrames(s, false); }
bool fillBandsPaced(FlitterdeckState& s) { return fillFrames(s, true); }

bool scrollPass(FlitterdeckState& s) {
    s.passAborted = false;
    platform::BlitSurface& primary = *s.primarySurface;
    platform::BlitSurface* system = s.systemSurface.get();
    for (int frame = 0; frame < s.passes; ++frame) {
        // Only top and bottom are set here; left and right must already be right in srcRect. The
        // window moves on after a successful blit, so a pass that gives up leaves the scroll
        // position at the frame it missed.
        s.srcRect.top = s.scrollTop;
        s.srcRect.bottom = s.scrollBottom;
        const Outcome o = blitWithPolicy(
            s, [&] { return primary.BltFast(0, kTopMargin, system, &s.srcRect, platform::DDBLTFAST_WAIT); },
            "restoreAll 5 FAILED");
        if (o == Outcome::Failed) return false;
        if (o == Outcome::GaveUp) return true;
        advanceScroll(s);
        s.total += 1;
    }
    return true;
}

namespace {

// Every test starts from a black screen with its name on top.
void clearScreenForTest(FlitterdeckState& s, int t) {
    // Drawing still queued is flushed before the state is reset. Passing the full screen height
    // then blacks out everything, not just the text strip.
    flushDrawing(s);
    resetForTest(s);
    const std::string text = preparationText(s, t);
    drawTopText(s, text.c_str(), s.screenHeight);
}

// A routine's result as an outcome: failed after failExit, given up when a
// blit gave up.
Outcome outcomeOf(const FlitterdeckState& s, bool passResult) {
    // Failure is tested first, so it wins even if passAborted is also set.
    if (!passResult) return Outcome::Failed;
    return s.passAborted ? Outcome::GaveUp : Outcome::Done;
}

// Test t's set-up and warm-up call (with its completion read), and what the
// timed loop starts from.
Outcome warmUp(FlitterdeckState& s, int t) {
    const BlitTest& test = kBlitTests[t];
    test.setUp(s);
    support::startTimer(s.timer);
    // A test without a warm-up routine of its own uses its timed body. The completion read comes
    // before endTimer, so the elapsed time covers finished drawing.
    const bool passed = (test.warmUp ? test.warmUp : test.timedBody)(s);
    if (passed && !s.passAborted) test.completionRead(s);
    support::endTimer(s.timer);
    const Outcome o = outcomeOf(s, passed);
    // The measured time is handed on only after a complete warm-up; the time of an aborted one
    // says nothing about speed.
    if (o == Outcome::Done) test.afterWarmUp(s, s.timer.elapsedSecs);
    return o;
}

}  // namespace

bool fillSystemSurface(FlitterdeckState& s) {
    s.passAborted = false;
    const Outcome o = blitWithPolicy(
        s,
        [&] {
            return s.systemSurface->Blt(&s.destRect, s.pictureSurface.get(), &s.srcRect, platform::DDBLT_WAIT,
                                        s.fillColour);
        },
        "restoreAll 1 FAILED");
    // True does not mean that the picture was drawn: passAborted must be checked as well, as
    // outcomeOf does.
    return o != Outcome::Failed;
}

// Two answers come back: false means the run failed, while true with ready still false means this
// test gave up and cannot be timed.
bool prepareTest(FlitterdeckState& s, bool& ready) {
    ready = false;
    const int t = s.currentTest;
    clearScreenForTest(s, t);
    if (const auto drawSource = kBlitTests[t].drawSource) {
        const Outcome o = outcomeOf(s, drawSource(s));
        if (o != Outcome::Done) return o != Outcome::Failed;
    }
    setTileGeometry(s);
    const Outcome o = warmUp(s, t);
    if (o != Outcome::Done) return o != Outcome::Failed;
    ready = true;
    return true;
}

bool runTest(FlitterdeckState& s) {
    const int t = s.currentTest;
    // Stays false on every early return, so a test that gave up, was interrupted or was covered is
    // not taken as measured.
    s.testMeasured = false;
    // The test's drawing, its warm-up included, is one span: the window must
    // be on view all through it.
    const bool watched = s.window && !s.window->destroyed();
    if (watched) s.window->beginTimedSpan();
    bool ready = false;
    if (!prepareTest(s, ready)) return false;
    if (!ready) return true;

    const double limit = timeLimit(s, t);
    // The frames the compositor had before the loop, where it takes them
    // (read outside the timed span).
    platform::FrameCounts framesBefore;
    const bool counted = s.directDraw->frameCounts(framesBefore);
    // The timer starts once, before the loop, so secs covers the loop so far and not a single
    // pass. Drawing the status line therefore counts in the time read after the next pass.
    support::startTimer(s.timer);
    bool calibrating = true;
    for (;;) {
        if (!runPass(s, t)) return false;
        support::endTimer(s.timer);
        const double secs = s.timer.elapsedSecs;
        // The order matters: the status line prints the rates, so updateRates must come before
        // formatStatus, and the text must be formatted before it is drawn.
        calibrate(s, t, secs, calibrating);
        updateRates(s, t, secs);
        formatStatus(s, t, secs);
        drawTopText(s, s.statusText, kTopMargin);
        if (escapeFired(s)) return true;
        if (closeSeen(s)) return true;
        // The check follows the pass, so at least one pass is timed. With a limit of 5, a reading
        // of 4.98 leads to another pass and 5.0 ends the loop.
        if (!(limit > secs)) break;
    }
    // Stored only when the loop ran its full time; Escape inside the loop leaves this slot as it
    // was.
    s.pixelRate[t] = s.currentRate;
    if (counted) noteTestFrames(s, t, framesBefore, s.timer.elapsedSecs);
    flushDrawing(s);
    // Catches Escape pressed since the check in the loop. The pixel rate is already stored by now,
    // but the test still does not count as measured.
    if (escapeFired(s)) return true;
    if (watched) {
        const support::ViewFault fault = s.window->endTimedSpan();
        if (fault != support::ViewFault::none) {
            // Stored counting from one, ready for notShownTextOf. A view fault also ends the
            // remaining tests, by moving currentTest past the last one.
            s.notShownTest = t + 1;
            s.notShownFault = fault;
            s.currentTest = s.lastTest + 1;
            return true;
        }
    }
    s.testMeasured = true;
    return true;
}

}  // namespace flitterdeck
