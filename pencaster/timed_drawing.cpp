#include "pencaster/timed_drawing.h"

#include <cstdio>

#include "pencaster/layout.h"
#include "pencaster/measures.h"
#include "pencaster/panels.h"
#include "pencaster/results_log.h"
#include "pencaster/test_table.h"
#include "pencaster/texts.h"
#include "platform/ws/canvas2d.h"
#include "platform/ws/window_system.h"

namespace pencaster {

using platform::DrawContext;
using platform::paletteIndex;

namespace {

// What every test with passes does before them: its start label,
// elapsedTotal back to 0, its status line.
void prepare(PencasterState& s, DrawContext& dc, int test) {
    setLabel(s, test, testStartLabel(test));
    s.elapsedTotal = 0;
    storeText(s.statusText, testStatusText(test));
    drawStatus(s, dc, s.statusText, statusPlace(s).count);
}

// A close request or a termination signal ends the test at once, as
// Escape does but without results: the main loop then closes the run.
bool closeSeen(PencasterState& s) {
    if (!s.window || !s.window->closePending()) return false;
    s.currentTest = 9;
    return true;
}

void escapeEnds(PencasterState& s) {
    s.currentTest = 9;
    s.escapePressed = true;
}

// A timed span starts: before its first request and the timer.
void spanStarts(PencasterState& s) {
    if (s.window) s.window->beginTimedSpan();
}

// After the span's completion read and timer: whether the window was all on
// view while it was drawn. If not, the test ends the run without rates, as
// a close request does, and says why.
bool spanShown(PencasterState& s, int test) {
    if (!s.window) return true;
    const support::ViewFault fault = s.window->endTimedSpan();
    if (fault == support::ViewFault::none) return true;
    s.notShownTest = test;
    s.notShownFault = fault;
    s.currentTest = 9;
    std::fprintf(stderr, "pencaster: %s\n", notShownTextOf(s).c_str());
    return false;
}

// The timed passes of a test with a body: one pass per started five
// seconds, each at least passSeconds long. Returns false when the test
// ended early (Escape, a close request, a span not on view).
bool timedPasses(PencasterState& s, DrawContext& dc, int test, const TestRow& row, TestRun& run) {
    const int slot = test - 1;
    const int repeats = s.repeatCounts[slot];
    for (int p = 0; p < s.testSeconds; p += 5) {
        if (row.beforePass) row.beforePass(s, dc, run);
        drawLabel(s, dc, test);
        spanStarts(s);
        support::startTimer(s.timer);
        do {
            for (int r = 0; r < repeats; ++r) row.body(s, dc, run, r);
            row.completionRead(s, dc);
            s.passTotals[slot] += repeats;
            if (escapeChanged(s)) {
                escapeEnds(s);
                return false;
            }
        } while (s.timer.elapsedSecs < s.passSeconds);
        if (!spanShown(s, test)) return false;
        s.elapsedTotal += s.timer.elapsedSecs;
        if (row.afterPass) row.afterPass(s, dc, run);
        // Between passes, outside the timed span.
        if (closeSeen(s)) return false;
        if (!drawPanels(s, dc)) return false;
    }
    return true;
}

// What a frame test does after every frame: the rate so far into the test's
// result slot and onto the status line, then the Escape check. Returns
// false when the test ends there.
bool frameDone(PencasterState& s, DrawContext& dc, int slot, int32_t frames, const TestRow& row) {
    support::endTimer(s.timer);
    s.results[slot] = frameRate(frames, s.timer.elapsedSecs);
    row.frameStatus(s.statusText, s.results[slot]);
    dc.textOut(s.topCentrePanel.left, 1, s.statusText, 45, s.clientRect.left, s.clientRect.top,
               s.clientRect.right, s.clientRect.bottom);
    if (escapeChanged(s)) {
        escapeEnds(s);
        return false;
    }
    return !closeSeen(s);
}

// The frames of a frame test for testSeconds, in one timed span. A
// calibrated test first times one call to set framesPerCall, inside the
// span: a frame drawn on nothing would count several frames a call.
void timedFrames(PencasterState& s, DrawContext& dc, int test, const TestRow& row, TestRun& run) {
    const int slot = test - 1;
    int32_t& frames = s.frameCounts[test - 7];
    frames = 0;
    spanStarts(s);
    support::startTimer(s.timer);
    if (row.calibrated) {
        if (!row.frame(s, dc, run)) return;
        if (row.completionRead) row.completionRead(s, dc);
        support::endTimer(s.timer);
        s.framesPerCall = framesPerCallFor(s.timer.elapsedSecs);
        if (closeSeen(s)) return;
        support::startTimer(s.timer);
    }
    do {
        if (!row.frame(s, dc, run)) return;
        if (row.completionRead) row.completionRead(s, dc);
        frames += row.calibrated ? s.framesPerCall : 1;
        if (!frameDone(s, dc, slot, frames, row)) return;
    } while (s.timer.elapsedSecs < s.testSeconds);
    spanShown(s, test);
}

}  // namespace

void runTest(PencasterState& s, DrawContext& dc) {
    const int test = s.currentTest;
    if (test < 1 || test > kTestCount) return;
    // Natively on Wayland a test without a counterpart there draws nothing
    // and keeps no rate; the log and the record say why.
    if (s.onWayland && noWaylandMeaning(test)) return;
    const TestRow& row = kTests[test - 1];
    TestRun run;
    if (row.setUp) row.setUp(s, dc, run);
    bool finished = false;
    if (row.frame) {
        timedFrames(s, dc, test, row, run);
    } else {
        prepare(s, dc, test);
        finished = timedPasses(s, dc, test, row, run);
        if (finished) {
            s.results[test - 1] = row.rate(s);
            formatResultLabel(s, test);
        }
    }
    if (row.cleanUp) row.cleanUp(s, dc, run, finished);
}

void fillWith(DrawContext& dc, const Rect& r, int colour) {
    platform::Brush brush = dc.createSolidBrush(paletteIndex(colour));
    dc.fillRect(r.left, r.top, r.right, r.bottom, brush);
    DrawContext::deleteObject(brush);
}

bool escapeChanged(const PencasterState& s) { return s.windowSystem->escapeKeyState() != s.escapeBaseline; }

void drawLabel(PencasterState& s, DrawContext& dc, int n) {
    const LabelPlace place = labelPlace(s, n);
    dc.textOut(place.x, place.y, s.testLabel[n - 1], place.count, s.clientRect.left, s.clientRect.top,
               s.clientRect.right, s.clientRect.bottom);
}

void drawStatus(PencasterState& s, DrawContext& dc, const char* text, int count) {
    const LabelPlace place = statusPlace(s);
    dc.textOut(place.x, place.y, text, count, s.clientRect.left, s.clientRect.top, s.clientRect.right,
               s.clientRect.bottom);
}

void flushAndCheck(PencasterState& s, DrawContext& dc) {
    // On Wayland a flush commits a frame of its own; the read below commits
    // the pass's drawing and waits for it, so a pass is one frame there.
    if (!s.onWayland) dc.flush();
    dc.setPixel(2, 1, platform::rgb(0, 0, 0));
    s.pixelErrors |= dc.getPixel(2, 1);
    support::endTimer(s.timer);
}

void waitForDrawing(PencasterState&, DrawContext& dc) { (void)dc.getPixel(2, 1); }

void commitOnWayland(PencasterState& s, DrawContext& dc) {
    if (s.onWayland) dc.flush();
}

}  // namespace pencaster
