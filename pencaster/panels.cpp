/*
 * Repaints the whole window from the stored state, so nothing depends on what was on the screen
 * before. It works from back to front: background, frames, texts and colour band, then the outcome
 * of each finished test, picked by comparing currentTest with rising limits. startRun must have
 * made imageDC and bandDC before the first call, as both are used without a check.
 */
#include "pencaster/panels.h"

#include <cstdio>

#include "pencaster/layout.h"
#include "pencaster/measures.h"
#include "pencaster/test_table.h"
#include "pencaster/texts.h"
#include "pencaster/timed_drawing.h"
#include "platform/ws/canvas2d.h"

namespace pencaster {

using platform::DrawContext;
using platform::paletteIndex;

namespace {

void drawClipped(PencasterState& s, DrawContext& dc, int x, int y, const char* text, int count) {
    dc.textOut(x, y, text, count, s.clientRect.left, s.clientRect.top, s.clientRect.right, s.clientRect.bottom);
}

}  // namespace

// currentTest names the test about to run, so each block below shows a test that is over: with
// currentTest 3, the blocks for tests 1 and 2 are drawn and those from test 3 on are not.
int drawPanels(PencasterState& s, DrawContext& dc) {
    if (escapeChanged(s)) {
        s.escapePressed = true;
        s.currentTest = 9;
        return 0;
    }
    const Rect& c = s.clientRect;
    // Grey background; the grey brush stays selected as the frames' fill.
    platform::Brush grey = dc.createSolidBrush(paletteIndex(7));
    platform::Brush oldBrush = dc.selectBrush(grey);
    dc.fillRect(c.left, c.top, c.right, c.bottom, grey);

    // One pen serves all the framed panels for each of the twelve colours. It is swapped out
    // before deleteObject, so a selected pen is never deleted.
    for (int i = 0; i < 12; ++i) {
        platform::Pen pen = dc.createPen(1, paletteIndex(frameColour(i)));
        platform::Pen old = dc.selectPen(pen);
        for (const Rect* x : framedPanels(s)) {
            const Rect f = panelFrame(*x, i);
            dc.rectangle(f.left, f.top, f.right, f.bottom);
        }
        dc.selectPen(old);
        DrawContext::deleteObject(pen);
    }
    dc.selectBrush(oldBrush);
    DrawContext::deleteObject(grey);

    if (s.currentTest == 1) {
        fillWith(dc, s.ellipsePanel, 0);
        fillWith(dc, s.topCentrePanel, 0);
    }

    dc.setTextColour(paletteIndex(0));
    dc.setBackgroundColour(paletteIndex(15));
    const Rect& rr = s.resolutionRect;
    // The length is fixed at 30 characters, not measured; it stays inside the 64-character buffer.
    dc.textOut(s.resolutionLeft, s.topBorder / 2, s.resolutionText, 30, rr.left, rr.top, rr.right, rr.bottom);

    const std::string notice = logNoticeText(s);
    dc.setTextColour(paletteIndex(1));
    dc.setBackgroundColour(paletteIndex(7));
    drawClipped(s, dc, s.leftBorder, s.topBorder / 2 - 25, notice.c_str(), static_cast<int>(notice.size()));
    dc.setTextColour(paletteIndex(0));
    dc.setBackgroundColour(paletteIndex(15));

    if (s.currentTest > 0) {
        storeText(s.statusText, elapsedStatusText(s.elapsedTotal));
        drawStatus(s, dc, s.statusText, statusPlace(s).count);
    }

    const Rect& band = s.colourBand;
    dc.bitBlt(band.left, band.top, s.bandDC->width(), s.bandDC->height(), s.bandDC->dc(), 0, 0);

    if (s.currentTest > 1) {
        for (const Rect* x : {&s.topLeftPanel, &s.bottomLeftPanel, &s.topRightPanel, &s.bottomRightPanel,
                              &s.topCentrePanel})
            fillWith(dc, *x, 3);
        fillWith(dc, s.ellipsePanel, 7);
        drawLabel(s, dc, 1);
        dc.bitBlt(s.topLeftPanel.left + 1, s.topLeftPanel.top, s.imageDC->width(), s.imageDC->height(),
                  s.imageDC->dc(), 0, 0);
    }
    if (s.currentTest > 2) {
        const int S = s.ellipseSize;
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 8; ++k) {
                // Columns are the outer index: column 9, row 7 uses entry 8 * 9 + 7 = 79, so the
                // grid takes the first 80 of the table's 512 colours. ellipseX and ellipseY must
                // have been filled by setEllipseGrid.
                platform::Brush brush = dc.createSolidBrush(paletteIndex(s.colourTable[8 * j + k]));
                platform::Brush old = dc.selectBrush(brush);
                dc.ellipse(s.ellipseX[j], s.ellipseY[k], s.ellipseX[j] + S, s.ellipseY[k] + S);
                dc.selectBrush(old);
                DrawContext::deleteObject(brush);
            }
        drawLabel(s, dc, 2);
    }
    if (s.currentTest > 3) {
        fillWith(dc, s.bottomLeftPanel, 12);
        drawLabel(s, dc, 3);
    }
    if (s.currentTest > 4) {
        // Unlike the other two pictures, this one may be absent, and the panel then keeps its fill
        // of colour 3.
        if (s.pixelDC)
            dc.bitBlt(s.topRightPanel.left + 1, s.topRightPanel.top, s.pixelDC->width(), s.pixelDC->height(),
                      s.pixelDC->dc(), 0, 0);
        fillWith(dc, s.bottomRightPanel, 0);
        drawLabel(s, dc, 4);
    }
    if (s.currentTest > 5) {
        platform::Pen green = dc.createPen(1, paletteIndex(10));
        platform::Pen old = dc.selectPen(green);
        const Spiral geometry = spiralGeometry(s);
        // Each line starts where the last one ended, so the pen position must be set before
        // drawSpiralLines.
        dc.moveTo(geometry.start.x, geometry.start.y);
        drawSpiralLines(dc, geometry);
        dc.selectPen(old);
        DrawContext::deleteObject(green);
        drawLabel(s, dc, 5);
    }
    return 1;
}

}  // namespace pencaster
