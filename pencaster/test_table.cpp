#include "pencaster/test_table.h"

#include "pencaster/layout.h"
#include "pencaster/measures.h"
#include "pencaster/startup.h"
#include "pencaster/texts.h"
#include "pencaster/timed_drawing.h"

namespace pencaster {

using platform::DrawContext;
using platform::paletteIndex;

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

void drawSpiralLines(DrawContext& dc, const Spiral& geometry) {
    for (const auto& turn : geometry.turns)
        for (const Point& p : turn) dc.lineTo(p.x, p.y);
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

namespace {

// Test 1, BitBlt from memory: onto black panels.
void clearCopyPanels(PencasterState& s, DrawContext& dc, TestRun&) {
    for (const Rect* x : {&s.topLeftPanel, &s.bottomLeftPanel, &s.topRightPanel, &s.bottomRightPanel,
                          &s.ellipsePanel, &s.topCentrePanel})
        fillWith(dc, *x, 0);
}
void copiesFromMemory(PencasterState& s, DrawContext& dc, TestRun&, int) { blockCopies(s, dc, s.imageDC->dc(), 0, 0); }

// Test 2, Ellipse.
void placeEllipseGrid(PencasterState& s, DrawContext&, TestRun&) { setEllipseGrid(s); }
void ellipses(PencasterState& s, DrawContext& dc, TestRun&, int r) { ellipseGrid(s, dc, r); }

// Test 3, Fill rectangle.
void rectangles(PencasterState& s, DrawContext& dc, TestRun&, int) { rectangleRounds(s, dc); }

// Test 4, SetPixel: a yellow brush for the whole test. The colour index
// starts again at 0 with every timed iteration and runs on through that
// iteration's repeats. The pixel picture is taken from the screen at the
// end of every pass, before the panel display repaints the panel, so that
// the panels show the pixels test 4 drew there.
void selectYellow(PencasterState&, DrawContext& dc, TestRun& run) {
    run.brush = dc.createSolidBrush(paletteIndex(14));
    dc.selectBrush(run.brush);
}
void pixels(PencasterState& s, DrawContext& dc, TestRun& run, int r) {
    if (r == 0) run.colourIndex = 0;
    singlePixels(s, dc, run.colourIndex);
}
void takePixelPicture(PencasterState& s, DrawContext& dc, TestRun& run) {
    const Rect& tr = s.topRightPanel;
    run.picture = copyOfScreen(s, dc, tr.left, tr.top, tr.right - tr.left, tr.bottom - tr.top);
}
void keepPixelPicture(PencasterState& s, DrawContext&, TestRun& run, bool finished) {
    DrawContext::deleteObject(run.brush);
    if (finished) s.pixelDC = std::move(run.picture);
}

// Test 5, LineTo.
void startSpirals(PencasterState& s, DrawContext&, TestRun& run) {
    s.linePixels = 0;
    run.penColour = 1;
    run.spiral = spiralGeometry(s);
}
void spirals(PencasterState& s, DrawContext& dc, TestRun& run, int) { spiral(s, dc, run.spiral, run.penColour); }

// Test 6, BitBlt from screen: before every pass the top-left panel is
// copied into the centre panel, the source of the pass's copies.
void copyToCentre(PencasterState& s, DrawContext& dc, TestRun&) {
    const Rect& tc = s.topCentrePanel;
    const Rect& tl = s.topLeftPanel;
    const auto [n, h] = copySpan(s);
    dc.bitBlt(tc.left, tc.top, n + 1, h, dc, tl.left, tl.top);
}
void copiesFromScreen(PencasterState& s, DrawContext& dc, TestRun&, int) {
    blockCopies(s, dc, dc, s.topCentrePanel.left, s.topCentrePanel.top);
}

// Test 7, 10000 lines: on black, from (1, 1); the pen position carries
// over from frame to frame.
void startLines(PencasterState& s, DrawContext& dc, TestRun&) {
    fillWith(dc, s.clientRect, 0);
    storeText(s.statusText, linesStartStatusText());
    drawStatus(s, dc, s.statusText, statusPlace(s).count);
    dc.moveTo(1, 1);
}
bool linesFrame(PencasterState& s, DrawContext& dc, TestRun&) {
    int i = 0, colour = 1;
    for (int pen = 0; pen < 200; ++pen) {
        platform::Pen p = dc.createPen(1, paletteIndex(colour));
        colour = nextFrameColour(colour);
        platform::Pen old = dc.selectPen(p);
        for (int line = 0; line < 50; ++line, ++i) dc.lineTo(s.lineX[i], s.lineY[i]);
        dc.selectPen(old);
        DrawContext::deleteObject(p);
    }
    return true;
}

// Test 8, 1000 ellipses: on black, one frame's shape computed once.
void startEllipseFrames(PencasterState& s, DrawContext& dc, TestRun& run) {
    fillWith(dc, s.clientRect, 0);
    s.framesPerCall = 1;
    run.frame = ellipseFrameGeometry(s);
}
bool ellipseFrame(PencasterState& s, DrawContext& dc, TestRun& run) { return drawEllipseFrame(s, dc, run.frame) != 0; }

}  // namespace

const TestRow kTests[8] = {
    // 1 BitBlt1: block copies from the start picture.
    {.setUp = clearCopyPanels, .body = copiesFromMemory, .rate = rateTest1},
    // 2 Ellipse: the grid of 80 ellipses, a new brush each.
    {.setUp = placeEllipseGrid, .body = ellipses, .rate = rateTest2},
    // 3 Rectfill: three panels filled 86 times.
    {.body = rectangles, .rate = rateTest3},
    // 4 SetPixel: every pixel of the two right-hand panels.
    {.setUp = selectYellow,
     .body = pixels,
     .afterPass = takePixelPicture,
     .rate = rateTest4,
     .cleanUp = keepPixelPicture},
    // 5 DrawLine: the spiral of LineTo calls.
    {.setUp = startSpirals, .body = spirals, .rate = rateTest5},
    // 6 BitBlt2: block copies from the screen.
    {.body = copiesFromScreen, .beforePass = copyToCentre, .rate = rateTest6},
    // 7 Lines10K: its frames read the clock without a read-back, so they
    // count the lines sent (on Wayland, the frames committed).
    {.setUp = startLines, .frame = linesFrame, .frameStatus = formatLinesStatus, .completionRead = commitOnWayland},
    // 8 Ellips1K: calibrated to about a second a call, each call read back.
    {.setUp = startEllipseFrames,
     .frame = ellipseFrame,
     .calibrated = true,
     .frameStatus = formatEllipsesStatus,
     .completionRead = waitForDrawing},
};

}  // namespace pencaster
