/*
 * Runs one drawing sequence on the null canvas and compares the whole log at the end, so an added,
 * dropped or reordered logged call fails it. Pixels set one by one are read back along the way,
 * with a palette index resolved through the selected palette.
 */
#include "platform/null/null_window_system.h"

#include <gtest/gtest.h>

using platform::null::NullWindowSystem;
using platform::paletteIndex;
using platform::rgb;

TEST(NullCanvas2D, RecordsDrawingAndReadsBackSinglePixels) {
    NullWindowSystem ws;
    platform::ws::WindowRequest request;
    request.width = 320;
    request.height = 240;
    auto window = ws.openWindow(request);
    platform::ws::Canvas2D& canvas = ws.canvas2d();
    auto dc = canvas.windowContext(*window);
    const platform::PaletteColour entries[2] = {{0, 0, 0}, {0x10, 0x20, 0x30}};
    auto palette = canvas.createPalette(entries, 2);
    dc->selectPalette(palette.get());

    // A colour is its own pixel; a palette index is its entry's colour.
    EXPECT_EQ(dc->pixelOf(paletteIndex(1)), rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(dc->getPixel(5, 6), 0u);  // nothing set there: black
    dc->setPixel(5, 6, paletteIndex(1));
    dc->setPixel(6, 5, rgb(1, 2, 3));
    EXPECT_EQ(dc->getPixel(5, 6), rgb(0x10, 0x20, 0x30));
    EXPECT_EQ(dc->getPixel(6, 5), rgb(1, 2, 3));
    dc->setPixel(5, 6, rgb(0, 0, 0));
    EXPECT_EQ(dc->getPixel(5, 6), 0u);

    // Makes the second memoryBitmap call fail: the first gives bitmap1, the next nullptr.
    ws.canvas2d().failBitmap = 2;
    auto first = canvas.memoryBitmap(8, 4);
    EXPECT_EQ(canvas.memoryBitmap(8, 4), nullptr);
    ASSERT_NE(first, nullptr);
    first->dc().bitBlt(0, 0, 8, 4, *dc, 1, 2);
    dc->selectPen(dc->createPen(2, paletteIndex(1)));
    dc->moveTo(1, 1);
    dc->lineTo(9, 1);
    // A length of 4 for a two-letter text is logged padded with two blanks.
    dc->textOut(3, 4, "ab", 4, 0, 0, 320, 240);
    // Released before the log is compared, so that both deletions are in it.
    first.reset();
    palette.reset();
    // setPixel is logged without its position, so two in a row merge; the pen's colour shows red
    // in the lowest byte, 0x302010 for (0x10, 0x20, 0x30).
    EXPECT_EQ(ws.log().text(),
              "openWindow 320x240 \"\"\n"
              "windowContext\n"
              "createPalette 2\n"
              "selectPalette\n"
              "getPixel 5,6\n"
              "setPixel x 2\n"
              "getPixel 5,6\ngetPixel 6,5\n"
              "setPixel\n"
              "getPixel 5,6\n"
              "memoryBitmap 8,4 bitmap1\n"
              "memoryBitmap 8,4 failed\n"
              "bitmap1 bitBlt 0,0,8,4 from window 1,2\n"
              "selectPen 2 0x302010\n"
              "moveTo 1,1\nlineTo 9,1\n"
              "textOut 3,4 \"ab  \"\n"
              "deleteBitmap bitmap1\n"
              "deletePalette\n");
}
