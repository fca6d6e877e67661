#include "pencaster/drawing_tests.h"

#include "pencaster/layout.h"
#include "pencaster/measures.h"
#include "pencaster/texts.h"
#include "pencaster/panels.h"
#include "pencaster/results_log.h"
#include "pencaster/startup.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/window.h"

#include <cstdio>

namespace pencaster {

using platform::DrawContext;
using platform::paletteIndex;

namespace {

void setTestStatus(PencasterState& s, DrawContext& dc, int test) {
    storeText(s.statusText, testStatusText(test));
    drawStatus(s, dc, s.statusText, statusPlace(s).count);
}

// What every test does before its passes: its start label, elapsedTotal
// back to 0, its status line.
void prepare(PencasterState& s, DrawContext& dc, int test) {
    setLabel(s, test, testStartLabel(test));
    s.elapsedTotal = 0;
    setTestStatus(s, dc, test);
}

}  // namespace

void blockCopies(PencasterState& s, DrawContext& dc, const DrawContext& source, int srcX, int srcY) {
    const auto [n, h] = copySpan(s);
    const Rect* panels[4] = {&s.topLeftPanel, &s.bottomLeftPanel, &s.topRightPanel, &s.bottomRightPanel};
    for (int j = 0; j < n; ++j)
        for (const Rect* x : panels) dc.bitBlt(x->left + 1 + j, x->top, n - j, h, source, srcX, srcY);
    for (int k = 0; k < n; ++k)
        for (const Rect* x : panels) dc.bitBlt(x->left + n - k, x->top, k + 1, h, source, srcX, srcY);
}

void ellipseGrid(PencasterState& s, DrawContext& dc, int r) {
    const int S = s.ellipseSize;
    int q = r;
    for (int j = 0; j < 10; ++j)
        for (int k = 0; k < 8; ++k) {
            platform::Brush brush = dc.createSolidBrush(paletteIndex(s.colourTable[q]));
            dc.selectBrush(brush);
            dc.ellipse(s.ellipseX[j], s.ellipseY[k], s.ellipseX[j] + S, s.ellipseY[k] + S);
            DrawContext::deleteObject(brush);
            ++q;
        }
}

void rectangleRounds(PencasterState& s, DrawContext& dc) {
    for (int i = 0; i < s.paletteCount; i += 3) {
        platform::Brush brush = dc.createSolidBrush(paletteIndex(s.colourTable[i]));
        dc.selectBrush(brush);
        for (const Rect* x : {&s.bottomLeftPanel, &s.topRightPanel, &s.bottomRightPanel})
            dc.rectangle(x->left, x->top, x->right, x->bottom);
        DrawContext::deleteObject(brush);
    }
}

void singlePixels(PencasterState& s, DrawContext& dc, int& q) {
    const Rect& tr = s.topRightPanel;
    const Rect& br = s.bottomRightPanel;
    dc.rectangle(tr.left, tr.top, tr.right, tr.bottom);
    dc.rectangle(br.left, br.top, br.right, br.bottom);
    for (int x = tr.left; x <= tr.right; ++x) {
        for (int y = tr.top; y <= tr.bottom; ++y) {
            dc.setPixel(x, y, paletteIndex(s.colourTable[q]));
            q = nextSetPixelColourIndex(q);
        }
        for (int y = br.top; y <= br.bottom; ++y) {
            dc.setPixel(x, y, paletteIndex(s.colourTable[q]));
            q = nextSetPixelColourIndex(q);
        }
    }
}

// One nine-turn spiral in the bottom-right panel; the pen colour carries
// over between calls.
void spiral(PencasterState& s, DrawContext& dc, const Spiral& geometry, int& colour) {
    dc.moveTo(geometry.start.x, geometry.start.y);
    platform::Pen pen = dc.createPen(1, paletteIndex(colour));
    colour = nextSpiralColour(colour);
    platform::Pen old = dc.selectPen(pen);
    drawSpiralLines(dc, geometry);
    s.linePixels += geometry.pixels;
    dc.selectPen(old);
    DrawContext::deleteObject(pen);
}

namespace {

// Timed passes of tests 1 to 6: one pass per started five seconds, each at
// least passSeconds long. Returns false when Escape ended the test.
// A close request or a termination signal ends the test at once, as
// Escape does but without results: the main loop then closes the run.
bool closeSeen(PencasterState& s) {
    if (!s.window || !s.window->closePending()) return false;
    s.currentTest = 9;
    return true;
}

// A timed span starts: before its first request and the timer.
void spanStarts(PencasterState& s) {
    if (s.window) s.window->beginTimedSpan();
}

// After the span's completion read and timer: whether the window was all on
// view while the server drew it. If not, the test ends the run without
// rates, as a close request does, and says why.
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

template <typename Body, typename BeforePass, typename AfterPass>
bool timedPasses(PencasterState& s, DrawContext& dc, int test, Body body, BeforePass beforePass,
                 AfterPass afterPass) {
    const int slot = test - 1;
    const int repeats = s.repeatCounts[slot];
    for (int p = 0; p < s.testSeconds; p += 5) {
        beforePass();
        drawLabel(s, dc, test);
        spanStarts(s);
        support::startTimer(s.timer);
        do {
            for (int r = 0; r < repeats; ++r) body(r);
            flushAndCheck(s, dc);
            s.passTotals[slot] += repeats;
            if (escapeChanged(s)) {
                s.currentTest = 9;
                s.escapePressed = true;
                return false;
            }
        } while (s.timer.elapsedSecs < s.passSeconds);
        if (!spanShown(s, test)) return false;
        s.elapsedTotal += s.timer.elapsedSecs;
        afterPass();
        // Between passes, outside the timed span.
        if (closeSeen(s)) return false;
        if (!drawPanels(s, dc)) return false;
    }
    return true;
}

template <typename Body, typename BeforePass>
bool timedPasses(PencasterState& s, DrawContext& dc, int test, Body body, BeforePass beforePass) {
    return timedPasses(s, dc, test, body, beforePass, [] {});
}

void test1(PencasterState& s, DrawContext& dc) {
    for (const Rect* x : {&s.topLeftPanel, &s.bottomLeftPanel, &s.topRightPanel, &s.bottomRightPanel,
                          &s.ellipsePanel, &s.topCentrePanel})
        fillWith(dc, *x, 0);
    prepare(s, dc, 1);
    const DrawContext& image = s.imageDC->dc();
    if (!timedPasses(s, dc, 1, [&](int) { blockCopies(s, dc, image, 0, 0); }, [] {})) return;
    s.results[0] = rateTest1(s);
    formatResultLabel(s, 1);
}

void test2(PencasterState& s, DrawContext& dc) {
    setEllipseGrid(s);
    prepare(s, dc, 2);
    if (!timedPasses(s, dc, 2, [&](int r) { ellipseGrid(s, dc, r); }, [] {})) return;
    s.results[1] = rateTest2(s);
    formatResultLabel(s, 2);
}

void test3(PencasterState& s, DrawContext& dc) {
    prepare(s, dc, 3);
    if (!timedPasses(s, dc, 3, [&](int) { rectangleRounds(s, dc); }, [] {})) return;
    s.results[2] = rateTest3(s);
    formatResultLabel(s, 3);
}

void test4(PencasterState& s, DrawContext& dc) {
    platform::Brush yellow = dc.createSolidBrush(paletteIndex(14));
    dc.selectBrush(yellow);
    prepare(s, dc, 4);
    // The colour index starts again at 0 with every timed iteration and runs
    // on through that iteration's repeats.
    int q = 0;
    // The pixel picture is taken from the screen at the end of every pass,
    // before the panel display repaints the panel, so that the panels show
    // the pixels test 4 drew there.
    const Rect& tr = s.topRightPanel;
    std::unique_ptr<platform::MemoryBitmap> picture;
    const bool finished = timedPasses(
        s, dc, 4,
        [&](int r) {
            if (r == 0) q = 0;
            singlePixels(s, dc, q);
        },
        [] {}, [&] { picture = copyOfScreen(s, dc, tr.left, tr.top, tr.right - tr.left, tr.bottom - tr.top); });
    if (finished) {
        s.results[3] = rateTest4(s);
        formatResultLabel(s, 4);
    }
    DrawContext::deleteObject(yellow);
    if (!finished) return;
    s.pixelDC = std::move(picture);
}

void test5(PencasterState& s, DrawContext& dc) {
    s.linePixels = 0;
    int colour = 1;
    const Spiral geometry = spiralGeometry(s);
    prepare(s, dc, 5);
    if (!timedPasses(s, dc, 5, [&](int) { spiral(s, dc, geometry, colour); }, [] {})) return;
    s.results[4] = rateTest5(s);
    formatResultLabel(s, 5);
}

void test6(PencasterState& s, DrawContext& dc) {
    prepare(s, dc, 6);
    const Rect& tc = s.topCentrePanel;
    const Rect& tl = s.topLeftPanel;
    const auto [n, h] = copySpan(s);
    auto copyToCentre = [&, n = n, h = h] { dc.bitBlt(tc.left, tc.top, n + 1, h, dc, tl.left, tl.top); };
    if (!timedPasses(s, dc, 6, [&](int) { blockCopies(s, dc, dc, tc.left, tc.top); }, copyToCentre)) return;
    s.results[5] = rateTest6(s);
}

// What tests 7 and 8 do after every frame: the rate so far into the test's
// result slot and onto the status line, then the Escape check. Returns
// false when Escape ended the test.
template <typename Format>
bool frameDone(PencasterState& s, DrawContext& dc, int slot, int32_t frames, Format formatStatus) {
    support::endTimer(s.timer);
    s.results[slot] = frameRate(frames, s.timer.elapsedSecs);
    formatStatus(s.statusText, s.results[slot]);
    dc.textOut(s.topCentrePanel.left, 1, s.statusText, 45, s.clientRect.left, s.clientRect.top,
               s.clientRect.right, s.clientRect.bottom);
    if (escapeChanged(s)) {
        s.currentTest = 9;
        s.escapePressed = true;
        return false;
    }
    return !closeSeen(s);
}

// Waits until the server has drawn everything sent so far (a one-pixel
// read-back), so the clock read next counts the frame's drawing, not only
// its sending.
void waitForDrawing(DrawContext& dc) { (void)dc.getPixel(2, 1); }

void test7(PencasterState& s, DrawContext& dc) {
    fillWith(dc, s.clientRect, 0);
    storeText(s.statusText, linesStartStatusText());
    drawStatus(s, dc, s.statusText, statusPlace(s).count);
    int& frames = s.frameCounts[0];
    frames = 0;
    dc.moveTo(1, 1);
    spanStarts(s);
    support::startTimer(s.timer);
    do {
        int i = 0, colour = 1;
        for (int pen = 0; pen < 200; ++pen) {
            platform::Pen p = dc.createPen(1, paletteIndex(colour));
            colour = nextFrameColour(colour);
            platform::Pen old = dc.selectPen(p);
            for (int line = 0; line < 50; ++line, ++i) dc.lineTo(s.lineX[i], s.lineY[i]);
            dc.selectPen(old);
            DrawContext::deleteObject(p);
        }
        ++frames;
        if (!frameDone(s, dc, 6, frames, formatLinesStatus)) return;
    } while (s.timer.elapsedSecs < s.testSeconds);
    spanShown(s, 7);
}

void test8(PencasterState& s, DrawContext& dc) {
    fillWith(dc, s.clientRect, 0);
    int& frames = s.frameCounts[1];
    frames = 0;
    s.framesPerCall = 1;
    const EllipseFrame geometry = ellipseFrameGeometry(s);
    // One span from the calibration on: a frame drawn on nothing would
    // count several frames a call.
    spanStarts(s);
    support::startTimer(s.timer);
    if (!drawEllipseFrame(s, dc, geometry)) return;
    waitForDrawing(dc);
    support::endTimer(s.timer);
    s.framesPerCall = framesPerCallFor(s.timer.elapsedSecs);
    if (closeSeen(s)) return;
    support::startTimer(s.timer);
    do {
        if (!drawEllipseFrame(s, dc, geometry)) return;
        waitForDrawing(dc);
        frames += s.framesPerCall;
        if (!frameDone(s, dc, 7, frames, formatEllipsesStatus)) return;
    } while (s.timer.elapsedSecs < s.testSeconds);
    spanShown(s, 8);
}

}  // namespace

void fillWith(DrawContext& dc, const Rect& r, int colour) {
    platform::Brush brush = dc.createSolidBrush(paletteIndex(colour));
    dc.fillRect(r.left, r.top, r.right, r.bottom, brush);
    DrawContext::deleteObject(brush);
}

bool escapeChanged(const PencasterState& s) { return platform::escapeKeyState() != s.escapeBaseline; }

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

void drawSpiralLines(DrawContext& dc, const Spiral& geometry) {
    for (const auto& turn : geometry.turns)
        for (const Point& p : turn) dc.lineTo(p.x, p.y);
}

void flushAndCheck(PencasterState& s, DrawContext& dc) {
    dc.flush();
    dc.setPixel(2, 1, platform::rgb(0, 0, 0));
    s.pixelErrors |= dc.getPixel(2, 1);
    support::endTimer(s.timer);
}

int drawEllipseFrame(PencasterState& s, DrawContext& dc, const EllipseFrame& geometry) {
    for (const auto& ring : geometry.rings) {
        for (const EllipsePair& pair : ring) {
            for (int f = 0; f < s.framesPerCall; ++f) {
                platform::Brush brush = dc.createSolidBrush(paletteIndex(pair.colour));
                dc.selectBrush(brush);
                dc.ellipse(pair.left.left, pair.left.top, pair.left.right, pair.left.bottom);
                dc.ellipse(pair.right.left, pair.right.top, pair.right.right, pair.right.bottom);
                DrawContext::deleteObject(brush);
            }
        }
        if (escapeChanged(s)) {
            s.escapePressed = true;
            return 0;
        }
    }
    return 1;
}

void runTest(PencasterState& s, DrawContext& dc) {
    switch (s.currentTest) {
        case 1: test1(s, dc); break;
        case 2: test2(s, dc); break;
        case 3: test3(s, dc); break;
        case 4: test4(s, dc); break;
        case 5: test5(s, dc); break;
        case 6: test6(s, dc); break;
        case 7: test7(s, dc); break;
        case 8: test8(s, dc); break;
        default: break;
    }
}

}  // namespace pencaster
