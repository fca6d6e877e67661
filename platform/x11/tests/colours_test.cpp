// Colours of a program that packs its pixels (useLinearColormaps), read
// back from the server through the colormap of the window they were drawn
// in: the drawing context's fills, points and pictures on the window and
// through a pixmap, its first pen and brush, and a window of a DirectColor
// visual that came with an empty colormap of its own, as FLTK makes a GL
// window. Run on DirectColor screens (Xvfb -cc 5) and on TrueColor, where
// every colormap is linear already; no test stores anything in the default
// colormap.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/tests/shown_colour.h"
#include "platform/x11/window.h"

namespace platform {
namespace {

using testing::showsColour;
using testing::shownColour;

struct Known {
    const char* name;
    Colour colour;
};
const Known kColours[] = {
    {"grey", rgb(128, 128, 128)}, {"cyan", rgb(0, 255, 255)}, {"yellow", rgb(255, 255, 0)},
    {"dark red", rgb(128, 0, 0)}, {"white", rgb(255, 255, 255)}, {"black", rgb(0, 0, 0)},
    {"orange", rgb(255, 160, 32)},
};
constexpr int kCount = static_cast<int>(sizeof kColours / sizeof kColours[0]);

class Colours : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(openDisplay());
        defaultBefore = testing::defaultColormapEntries(xScreen());
        useLinearColormaps();
    }
    void SetUp() override {
        window_ = std::make_unique<ProgramWindow>(0, 0, 200, 120, "colours test");
        window_->show();
        window_->waitUntilMapped();
        dc_ = std::make_unique<X11DrawContext>(window_->xid());
    }
    void TearDown() override {
        EXPECT_EQ(testing::changedEntry(defaultBefore, testing::defaultColormapEntries(xScreen())), "")
            << "the default colormap was written";
    }
    static bool directColourScreen() { return xVisual()->c_class == DirectColor; }

    static std::vector<XColor> defaultBefore;
    std::unique_ptr<ProgramWindow> window_;
    std::unique_ptr<X11DrawContext> dc_;
};
std::vector<XColor> Colours::defaultBefore;

TEST_F(Colours, FillsPointsAndPicturesOnTheWindow) {
    EXPECT_TRUE(packedPixels(xScreen()));
    EXPECT_TRUE(showsPackedPixels(window_->xid()));
    std::vector<Colour> picture(4 * 4 * kCount);
    for (int k = 0; k < kCount; ++k) {
        dc_->fillRect(10 * k, 0, 10 * k + 8, 8, dc_->createSolidBrush(kColours[k].colour));
        dc_->setPixel(10 * k + 2, 20, kColours[k].colour);
        for (int i = 0; i < 16; ++i) picture[(i / 4) * 4 * kCount + 4 * k + i % 4] = kColours[k].colour;
    }
    dc_->putColours(0, 40, 4 * kCount, 4, picture.data());
    for (int k = 0; k < kCount; ++k) {
        SCOPED_TRACE(kColours[k].name);
        EXPECT_TRUE(showsColour(shownColour(window_->xid(), 10 * k + 4, 4), kColours[k].colour)) << "fill";
        EXPECT_TRUE(showsColour(shownColour(window_->xid(), 10 * k + 2, 20), kColours[k].colour)) << "point";
        EXPECT_TRUE(showsColour(shownColour(window_->xid(), 4 * k + 1, 42), kColours[k].colour)) << "picture";
        // The context reads the colour back as it was drawn.
        EXPECT_TRUE(showsColour(testing::asShown(dc_->getPixel(10 * k + 4, 4)), kColours[k].colour)) << "getPixel";
    }
}

TEST_F(Colours, PicturesCopiedFromAPixmap) {
    auto bitmap = X11MemoryBitmap::create(10 * kCount, 10);
    ASSERT_NE(bitmap, nullptr);
    X11DrawContext& pixmap = bitmap->dc();
    for (int k = 0; k < kCount; ++k) pixmap.fillRect(10 * k, 0, 10 * k + 10, 10, pixmap.createSolidBrush(kColours[k].colour));
    dc_->bitBlt(0, 60, 10 * kCount, 10, bitmap->dc(), 0, 0);
    for (int k = 0; k < kCount; ++k)
        EXPECT_TRUE(showsColour(shownColour(window_->xid(), 10 * k + 5, 65), kColours[k].colour)) << kColours[k].name;
}

TEST_F(Colours, ANewContextDrawsWithABlackPenAndAWhiteBrush) {
    dc_->rectangle(20, 20, 60, 50);
    EXPECT_TRUE(showsColour(shownColour(window_->xid(), 20, 30), rgb(0, 0, 0))) << "outline";
    EXPECT_TRUE(showsColour(shownColour(window_->xid(), 40, 35), rgb(255, 255, 255))) << "inside";
}

// A window of the DirectColor visual made with a colormap of its own that
// holds nothing (what FLTK gives a GL window of a visual other than its
// own) is given the linear colormap, and packed pixels then show right.
TEST_F(Colours, AWindowWithAnEmptyDirectColorColormapIsGivenALinearOne) {
    if (!directColourScreen()) GTEST_SKIP() << "the screen's visual is not DirectColor";
    Display* d = xDisplay();
    Visual* v = xVisual();
    const Colormap empty = XCreateColormap(d, RootWindow(d, xScreen()), v, AllocNone);
    XSetWindowAttributes attrs{};
    attrs.colormap = empty;
    const Window w = XCreateWindow(d, RootWindow(d, xScreen()), 0, 0, 100, 20, 0, xDepth(), InputOutput, v,
                                   CWColormap, &attrs);
    XMapWindow(d, w);
    EXPECT_FALSE(showsPackedPixels(w));
    adoptLinearColours(w);
    EXPECT_TRUE(showsPackedPixels(w));
    X11DrawContext dc(w);
    for (int k = 0; k < kCount; ++k) dc.fillRect(10 * k, 0, 10 * k + 10, 20, dc.createSolidBrush(kColours[k].colour));
    for (int k = 0; k < kCount; ++k)
        EXPECT_TRUE(showsColour(shownColour(w, 10 * k + 5, 10), kColours[k].colour)) << kColours[k].name;
    XDestroyWindow(d, w);
    XFreeColormap(d, empty);
}

}  // namespace
}  // namespace platform
