// 24-bit bottom-up pictures on a real X server: the pixmap copy and the
// drawing straight from the pixel array both show the picture upright,
// pixel for pixel, in its colours as the window's colormap shows them (on
// a DirectColor screen too, where the program's windows have a linear
// colormap of their own).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/image_blit.h"
#include "platform/x11/tests/shown_colour.h"
#include "platform/x11/window.h"

namespace platform {
namespace {

constexpr int kW = 12, kH = 10;

// Channel values with their low bits clear, so a 16-bit screen keeps them.
uint8_t redAt(int x, int y) { return static_cast<uint8_t>(x * 16 + 8 * (y & 1)); }
uint8_t greenAt(int x, int y) { return static_cast<uint8_t>(y * 24); }
uint8_t blueAt(int x, int y) { return static_cast<uint8_t>(((x + y) % 8) * 32); }

// Stored row 0 is the bottom of the picture: pixel (x, top) of the picture
// is stored at row kH - 1 - top.
std::vector<uint8_t> picture() {
    std::vector<uint8_t> px(kW * kH * 3);
    for (int top = 0; top < kH; ++top)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &px[((kH - 1 - top) * kW + x) * 3];
            p[0] = blueAt(x, top);
            p[1] = greenAt(x, top);
            p[2] = redAt(x, top);
        }
    return px;
}

Colour expected(int x, int top) { return rgb(redAt(x, top), greenAt(x, top), blueAt(x, top)); }

// The bits of a channel a screen of this depth keeps (5 of each at 16 bits,
// which reads back with the top bits repeated below).
// At 8 bits each channel is the nearest of the colour cube's six levels.
Colour significant(Colour c) {
    if (xDepth() >= 24) return c;
    if (xDepth() > 8) return c & 0xF8F8F8u;
    Colour out = 0;
    for (int shift : {0, 8, 16}) out |= static_cast<Colour>(((c >> shift & 0xFF) * 5 + 127) / 255 * 51) << shift;
    return out;
}

class ImageBlit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(openDisplay());
        useLinearColormaps();  // as the image benchmark does
    }
    void SetUp() override {
        window_ = std::make_unique<ProgramWindow>(0, 0, 100, 60, "image blit test");
        window_->show();
        window_->waitUntilMapped();
        dc_ = std::make_unique<X11DrawContext>(window_->xid());
        dc_->fillRect(0, 0, 100, 60, dc_->createSolidBrush(rgb(0, 0, 0)));
    }
    void expectPicture(int left, int rows, int firstTop) {
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(shownAt(left + x, r), significant(expected(x, firstTop + r))) << "at " << x << "," << r;
    }
    // The colour on screen, through the colormap the window uses.
    Colour shownAt(int x, int y) {
        const testing::ShownColour c = testing::shownColour(window_->xid(), x, y);
        if (c.red < 0) return 0xFFFFFFFFu;
        return significant(rgb(static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green), static_cast<uint8_t>(c.blue)));
    }
    std::unique_ptr<ProgramWindow> window_;
    std::unique_ptr<X11DrawContext> dc_;
};

TEST_F(ImageBlit, PixmapAndPixelArrayShowThePictureUpright) {
    const std::vector<uint8_t> px = picture();
    auto image = DeviceImage::create(window_->xid(), px.data(), kW, kH);
    ASSERT_NE(image, nullptr);
    image->copyTo(window_->xid(), 0, 0, kW, kH, 0, 0);
    expectPicture(0, kH, 0);

    PixelDrawer drawer(window_->xid());
    ASSERT_TRUE(drawer.draw(40, 0, kW, kH, px.data(), kW, 0));
    expectPicture(40, kH, 0);
}

TEST_F(ImageBlit, PartsOfThePicture) {
    const std::vector<uint8_t> px = picture();
    // From the pixmap: rows 3 .. 6 counted from the top, columns 2 on.
    auto image = DeviceImage::create(window_->xid(), px.data(), kW, kH);
    ASSERT_NE(image, nullptr);
    image->copyTo(window_->xid(), 0, 20, 5, 4, 2, 3);
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(shownAt(x, 20 + r), significant(expected(2 + x, 3 + r))) << x << "," << r;
    // From the pixel array: the first 4 stored rows (the bottom of the
    // picture), columns 2 on, stored row 3 at the top.
    PixelDrawer drawer(window_->xid());
    ASSERT_TRUE(drawer.draw(40, 20, 5, 4, px.data(), kW, 2));
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(shownAt(40 + x, 20 + r), significant(expected(2 + x, kH - 4 + r))) << x << "," << r;
}

TEST_F(ImageBlit, ImpossiblePixmapIsRefusedNotAnError) {
    const std::vector<uint8_t> px = picture();
    EXPECT_EQ(DeviceImage::create(window_->xid(), px.data(), 40000, 2), nullptr);
    EXPECT_EQ(xErrorCount(), 0u);
}

// A picture taller than one strip goes out in several, each through the
// other strip buffer; every row lands where it belongs.
TEST_F(ImageBlit, PicturesOfManyStripsArriveWhole) {
    const int w = 1500, h = 1200;  // 7 MB at 32 bits: two strips and a bit
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
    for (int stored = 0; stored < h; ++stored)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(stored) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 32);
            p[1] = static_cast<uint8_t>((stored & 7) * 32);
            p[2] = static_cast<uint8_t>(stored / 8 * 32);
        }
    auto image = DeviceImage::create(window_->xid(), px.data(), w, h);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(sharedMemoryImages());  // a local server shares memory
    for (int top : {0, 1, 700, 1100, h - 1}) {
        image->copyTo(window_->xid(), 0, 0, 8, 1, 0, top);
        const int stored = h - 1 - top;
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(shownAt(x, 0), significant(rgb(static_cast<uint8_t>(stored / 8 * 32),
                                                     static_cast<uint8_t>((stored & 7) * 32),
                                                     static_cast<uint8_t>(x * 32))))
                << top << "," << x;
    }
    EXPECT_EQ(xErrorCount(), 0u);
}

TEST(ConvertPlain32, VectorAndPlainLoopAgreeForEveryLengthAndAlignment) {
    std::mt19937 random(7);
    std::vector<uint8_t> src(3 * 200 + 16);
    for (uint8_t& b : src) b = static_cast<uint8_t>(random());
    for (int offset : {0, 1, 3}) {
        for (int count = 0; count <= 70; ++count) {
            std::vector<uint32_t> fast(count + 2, 0xDEADBEEF), plain(count + 2, 0xDEADBEEF);
            convertPlain32(src.data() + offset, fast.data(), count);
            convertPlain32Scalar(src.data() + offset, plain.data(), count);
            ASSERT_EQ(fast, plain) << count << " at " << offset;  // the words after count untouched too
        }
    }
    const uint8_t bgr[3] = {0x11, 0x22, 0x33};
    uint32_t word = 0;
    convertPlain32Scalar(bgr, &word, 1);
    EXPECT_EQ(word, 0x332211u);
}

}  // namespace
}  // namespace platform
