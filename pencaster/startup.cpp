/*
 * Prepares a run in two stages that share the state. startUp opens the window, reads the switches,
 * computes the layout and asks for confirmation; startRun then opens the log, draws the start
 * pictures on the window and copies them into memory bitmaps, from which drawPanels later restores
 * them. releaseAll undoes this and can run at any moment from the window's close handler.
 */
#include "pencaster/startup.h"

#include <cstdio>

#include "pencaster/command_line.h"
#include "pencaster/icon.h"
#include "pencaster/layout.h"
#include "pencaster/measures.h"
#include "pencaster/texts.h"
#include "pencaster/panels.h"
#include "pencaster/results_log.h"
#include "platform/ws/canvas2d.h"
#include "platform/ws/window_system.h"

namespace pencaster {

using platform::DrawContext;
using platform::paletteIndex;

// Only the pointer is kept, and buildRunRecord reads it after the run, so the text must live that
// long; a string literal does.
void reportFailure(PencasterState& s, const char* text, const char* caption) {
    s.failureText = text;
    std::fprintf(stderr, "pencaster: %s\n", text);
    // An unattended run gets no box, since nobody would be there to answer it.
    if (!s.skipConfirm) s.windowSystem->messageBox(caption, text, platform::Buttons::Ok, platform::Icon::Error);
}

void startUp(PencasterState& s, int argc, char** argv) {
    platform::ws::WindowSystem& ws = *s.windowSystem;
    const platform::ScreenFacts screen = ws.screenFacts();

    const std::vector<uint8_t> icon = genericIcon();
    platform::ws::WindowRequest request;
    request.x = screen.x;
    request.y = screen.y;
    request.width = screen.width;
    request.height = screen.height;
    request.caption = " Tarrowby's Windows Function Timing Test ";
    request.className = "WinTest";
    // The test draws on the whole screen: the window manager is asked for
    // the full-screen state on the primary monitor, above any panel.
    request.fullScreen = true;
    request.iconRgb = icon.data();
    request.iconSize = kIconSize;
    s.window = ws.openWindow(request);
    // Closing the window ends the program, also while the confirmation box
    // is up (the box is then taken down and answers Cancel).
    s.window->onClose([&s] {
        releaseAll(s);
        s.windowSystem->dismissMessageBoxes();
    });

    readCommandLine(s, argc, argv);
    // The text cell is measured first because setScreenLayout needs it to place things.
    TextCell cell;
    ws.canvas2d().textCellSize(cell.width, cell.height);
    setScreenLayout(s, screen.width, screen.height, screen.bitsPerPixel, cell);
    fillRandomTables(s);

    s.window->show();

    if (!s.skipConfirm) {
        platform::ws::sayWaitingForBox(ws, "pencaster", "the confirmation box", "RUN starts without it");
        // Cancel only sets quitRequested and startUp returns as usual, so the caller must look at
        // the flag before going on.
        if (ws.messageBox("Pencaster Windows Speed Tests", confirmText(s).c_str(), platform::Buttons::OkCancel,
                          platform::Icon::Information) == platform::Answer::Cancel)
            s.quitRequested = true;
    }
}

void drawStartFigure(PencasterState& s, DrawContext& dc) {
    // The shapes are filled with whatever brush is selected in dc, so a later step can cover an
    // earlier one and the order of the steps matters.
    for (const StartFigureStep& step : startFigureSteps(s)) {
        platform::Pen pen = dc.createPen(8, paletteIndex(step.colour));
        platform::Pen old = dc.selectPen(pen);
        dc.rectangle(step.wideRect.left, step.wideRect.top, step.wideRect.right, step.wideRect.bottom);
        dc.ellipse(step.ellipse.left, step.ellipse.top, step.ellipse.right, step.ellipse.bottom);
        dc.rectangle(step.narrowRect.left, step.narrowRect.top, step.narrowRect.right, step.narrowRect.bottom);
        dc.selectPen(old);
        DrawContext::deleteObject(pen);
    }
}

std::unique_ptr<platform::MemoryBitmap> copyOfScreen(PencasterState& s, DrawContext& dc, int x, int y, int w,
                                                     int h) {
    auto bitmap = s.windowSystem->canvas2d().memoryBitmap(w, h);
    if (!bitmap) return nullptr;
    // The copy gets the program's palette before any pixels arrive, so that both contexts share
    // the same colours.
    bitmap->dc().selectPalette(s.palette.get());
    bitmap->dc().bitBlt(0, 0, w, h, dc, x, y);
    return bitmap;
}

// Needs an open window and windowDC. The whole table is converted, but only the first paletteCount
// entries go to the server.
bool makeProgramPalette(PencasterState& s) {
    buildProgramPalette(s);
    platform::PaletteColour colours[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i)
        colours[i] = {s.programPalette[i].red, s.programPalette[i].green, s.programPalette[i].blue};
    s.palette = s.windowSystem->canvas2d().createPalette(colours, s.paletteCount);
    if (!s.palette) return false;
    s.windowDC->selectPalette(s.palette.get());
    s.windowSystem->canvas2d().realizePalette(*s.palette, *s.window);
    return true;
}

bool startRun(PencasterState& s) {
    if (!openLog(s)) {  // openLog has said why on standard error
        reportFailure(s, "Cannot open results file", "Error");
        return false;
    }

    s.windowDC = s.windowSystem->canvas2d().windowContext(*s.window);
    DrawContext& dc = *s.windowDC;
    s.clientRect = Rect{0, 0, s.window->width(), s.window->height()};

    if (!makeProgramPalette(s)) {
        reportFailure(s, "CreatePalette Failed", "Error");
        return false;
    }

    // This brush stays selected: the figure and the outlines below are filled with it, and
    // drawPanels selects it again as its old brush, so it must not be deleted here.
    platform::Brush black = dc.createSolidBrush(paletteIndex(0));
    dc.selectBrush(black);
    dc.fillRect(s.clientRect.left, s.clientRect.top, s.clientRect.right, s.clientRect.bottom, black);

    drawStartFigure(s, dc);

    for (int j = 0; j < 12; ++j) {
        platform::Pen pen = dc.createPen(1, paletteIndex(frameColour(j)));
        platform::Pen old = dc.selectPen(pen);
        const Rect r = startOutline(s, j);
        dc.rectangle(r.left, r.top, r.right, r.bottom);
        dc.selectPen(old);
        DrawContext::deleteObject(pen);
    }
    const Size picture = cornerPictureSize(s);
    const Point from = startPictureOrigin(s), to = startCopyTarget(s);
    // The copy follows the outlines because rectangle also fills its inside and would paint over a
    // picture already there.
    dc.bitBlt(to.x, to.y, picture.width, picture.height, dc, from.x, from.y);

    s.imageDC = copyOfScreen(s, dc, from.x, from.y, picture.width, picture.height);

    const Rect& band = s.colourBand;
    int colour = 0;
    // Each rectangle reaches to the right edge and the next one, a pixel further on, covers all
    // but its first column. The band ends up as one column per colour: offset 0 has colour 0,
    // offset 255 colour 255, offset 256 colour 0 again.
    for (int x = band.left; x <= band.right; ++x) {
        platform::Pen pen = dc.createPen(1, paletteIndex(colour));
        platform::Pen old = dc.selectPen(pen);
        dc.rectangle(x, band.top, band.right, band.bottom);
        dc.selectPen(old);
        DrawContext::deleteObject(pen);
        colour = (colour + 1) % 256;
    }
    // Saved now because drawPanels below paints the whole window grey.
    s.bandDC = copyOfScreen(s, dc, band.left, band.top, band.right - band.left, band.bottom - band.top);
    if (!s.imageDC || !s.bandDC) {
        reportFailure(s, "CreateDiscardableBitmap Failed", "Error");
        return false;
    }

    resetMeasurements(s);
    s.escapeBaseline = s.windowSystem->escapeKeyStateFromServer();

    // Escape here does not make startRun fail: drawPanels sets currentTest to 9 and true is still
    // returned.
    drawPanels(s, dc);
    return true;
}

// Repeated calls do no harm, as resetting an empty pointer does nothing. The pictures go before
// the palette that copyOfScreen selected into them, and windowDC lets go of the palette before it
// is destroyed.
void releaseAll(PencasterState& s) {
    s.pixelDC.reset();
    s.bandDC.reset();
    s.imageDC.reset();
    if (s.palette) {
        if (s.windowDC) s.windowDC->selectPalette(nullptr);
        s.palette.reset();  // gives the window back its previous colours
        s.windowDC.reset();
    }
    s.quitRequested = true;
}

}  // namespace pencaster
