// Drawing semantics checked by reading pixels back from a real X server
// (run under scripts/with-xvfb at 24, 16 and 8 bits per pixel).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <X11/Xutil.h>

#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/window.h"

using namespace platform;

namespace {

PaletteColour testEntries[256];

class Draw2D : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(openDisplay());
        for (int i = 0; i < 256; ++i) testEntries[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
        testEntries[0] = {0, 0, 0};
        testEntries[1] = {255, 0, 0};
        testEntries[2] = {0, 255, 0};
        testEntries[3] = {0, 0, 255};
        testEntries[4] = {255, 255, 255};
        window = new ProgramWindow(0, 0, 200, 150, "draw2d test");
        window->show();
        window->waitUntilMapped();
        palette = X11Palette::create(testEntries, 256).release();
        ASSERT_NE(palette, nullptr);
        palette->realizeFor(window->xid());
    }
    static void TearDownTestSuite() {
        delete palette;
        delete window;
    }
    void SetUp() override {
        dc = std::make_unique<X11DrawContext>(window->xid());
        dc->selectPalette(palette);
        dc->fillRect(0, 0, 200, 150, dc->createSolidBrush(paletteIndex(0)));
    }
    static ProgramWindow* window;
    static X11Palette* palette;
    std::unique_ptr<X11DrawContext> dc;
};
ProgramWindow* Draw2D::window = nullptr;
X11Palette* Draw2D::palette = nullptr;

constexpr Colour kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

TEST_F(Draw2D, RectangleIsOutlinedByThePenAndFilledByTheBrushRightAndBottomExclusive) {
    dc->selectPen(dc->createPen(1, paletteIndex(1)));
    dc->selectBrush(dc->createSolidBrush(paletteIndex(2)));
    dc->rectangle(10, 20, 30, 40);
    EXPECT_EQ(dc->getPixel(10, 20), kRed);
    EXPECT_EQ(dc->getPixel(29, 39), kRed);
    EXPECT_EQ(dc->getPixel(20, 30), kGreen);
    EXPECT_EQ(dc->getPixel(30, 30), kBlack);
    EXPECT_EQ(dc->getPixel(20, 40), kBlack);
    EXPECT_EQ(dc->getPixel(9, 20), kBlack);
}

TEST_F(Draw2D, EllipseFillsItsBoxWithoutPassingTheRightAndBottomEdges) {
    dc->selectPen(dc->createPen(1, paletteIndex(3)));
    dc->selectBrush(dc->createSolidBrush(paletteIndex(2)));
    dc->ellipse(40, 40, 80, 60);
    EXPECT_EQ(dc->getPixel(60, 50), kGreen);
    EXPECT_EQ(dc->getPixel(40, 40), kBlack);  // box corner is outside the ellipse
    EXPECT_EQ(dc->getPixel(40, 50), kBlue);   // leftmost point lies on the outline
    EXPECT_EQ(dc->getPixel(80, 50), kBlack);
    EXPECT_EQ(dc->getPixel(60, 60), kBlack);
}

TEST_F(Draw2D, LineToLeavesOutItsEndPointAndMovesTheCurrentPosition) {
    dc->selectPen(dc->createPen(1, paletteIndex(1)));
    dc->moveTo(5, 100);
    dc->lineTo(25, 100);
    dc->lineTo(25, 120);
    EXPECT_EQ(dc->getPixel(5, 100), kRed);
    EXPECT_EQ(dc->getPixel(24, 100), kRed);
    EXPECT_EQ(dc->getPixel(25, 100), kRed);  // start of the second line
    EXPECT_EQ(dc->getPixel(25, 119), kRed);
    EXPECT_EQ(dc->getPixel(25, 120), kBlack);
}

TEST_F(Draw2D, WidePenDrawsAThickOutline) {
    dc->selectPen(dc->createPen(8, paletteIndex(1)));
    dc->selectBrush(dc->createSolidBrush(paletteIndex(2)));
    dc->rectangle(50, 50, 120, 120);
    EXPECT_EQ(dc->getPixel(52, 80), kRed);
    EXPECT_EQ(dc->getPixel(85, 85), kGreen);
}

TEST_F(Draw2D, SetPixelAndGetPixelRoundTripPaletteColours) {
    for (int i : {0, 1, 2, 3, 4}) dc->setPixel(100 + i, 5, paletteIndex(i));
    EXPECT_EQ(dc->getPixel(100, 5), kBlack);
    EXPECT_EQ(dc->getPixel(101, 5), kRed);
    EXPECT_EQ(dc->getPixel(102, 5), kGreen);
    EXPECT_EQ(dc->getPixel(103, 5), kBlue);
    EXPECT_EQ(dc->getPixel(104, 5), 0xFFFFFFu);
}

TEST_F(Draw2D, RgbColoursDrawAsTheNearestColourTheWindowShows) {
    // (255, 0, 8) survives 16 bits per pixel exactly; at 8 the palette's
    // nearest entry is pure red.
    dc->setPixel(110, 5, platform::rgb(255, 0, 8));
    dc->setPixel(111, 5, platform::rgb(0, 0, 0));
    EXPECT_EQ(dc->getPixel(110, 5), xDepth() > 8 ? platform::rgb(255, 0, 8) : kRed);
    EXPECT_EQ(dc->getPixel(111, 5), kBlack);
}

TEST_F(Draw2D, BlockCopiesMoveBetweenMemoryBitmapAndWindow) {
    auto bitmap = X11MemoryBitmap::create(16, 16);
    ASSERT_NE(bitmap, nullptr);
    bitmap->dc().selectPalette(palette);
    bitmap->dc().fillRect(0, 0, 16, 16, bitmap->dc().createSolidBrush(paletteIndex(3)));
    bitmap->dc().setPixel(0, 0, paletteIndex(1));
    dc->bitBlt(150, 100, 16, 16, bitmap->dc(), 0, 0);
    EXPECT_EQ(dc->getPixel(150, 100), kRed);
    EXPECT_EQ(dc->getPixel(165, 115), kBlue);
    EXPECT_EQ(dc->getPixel(166, 116), kBlack);
    // and from the screen into a bitmap
    bitmap->dc().bitBlt(0, 0, 16, 16, *dc, 140, 90);
    EXPECT_EQ(bitmap->dc().getPixel(10, 10), kRed);
    EXPECT_EQ(bitmap->dc().getPixel(0, 0), kBlack);
}

TEST_F(Draw2D, TextIsClippedToItsRectangle) {
    dc->setTextColour(paletteIndex(4));
    dc->setBackgroundColour(paletteIndex(1));
    dc->textOut(10, 130, "W", 10, 10, 130, 30, 150);
    // The opaque background fills the character cells up to the clip edge only.
    EXPECT_EQ(dc->getPixel(29, 131), kRed);
    EXPECT_EQ(dc->getPixel(31, 131), kBlack);
}

TEST(Screen, FactsDescribeTheServer) {
    ASSERT_TRUE(openDisplay());
    ScreenFacts f = screenFacts();
    EXPECT_GT(f.width, 0);
    EXPECT_GT(f.height, 0);
    EXPECT_EQ(f.bitsPerPixel, f.depth == 24 ? 32 : f.depth);
}

}  // namespace

// What the screen shows, read from the server without the context's own
// mapping: the pixel value through the window's colormap. On a DirectColor
// screen the pixel's fields index colormaps of their own, so a colour
// packed straight into the fields would show wrongly (grey as black).
TEST_F(Draw2D, PaletteColoursShowOnScreenThroughTheColormap) {
    const int entries[] = {1, 4, 100, 200};
    for (int k = 0; k < 4; ++k)
        dc->fillRect(10 + 30 * k, 130, 15 + 30 * k, 135, dc->createSolidBrush(paletteIndex(entries[k])));
    Display* d = xDisplay();
    XWindowAttributes attrs;
    ASSERT_TRUE(XGetWindowAttributes(d, window->xid(), &attrs));
    const int tolerance = xDepth() >= 24 ? 1 : 8;  // 16 bits per pixel keeps 5 or 6 bits a channel
    for (int k = 0; k < 4; ++k) {
        const int i = entries[k];
        XImage* image = XGetImage(d, window->xid(), 12 + 30 * k, 132, 1, 1, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        XColor shown;
        shown.pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        XQueryColor(d, attrs.colormap, &shown);
        const PaletteColour& want = testEntries[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_NEAR(shown.red >> 8, want.red, tolerance);
        EXPECT_NEAR(shown.green >> 8, want.green, tolerance);
        EXPECT_NEAR(shown.blue >> 8, want.blue, tolerance);
    }
}
