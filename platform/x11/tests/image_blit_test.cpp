// 24-bit bottom-up pictures on a real X server: the pixmap copy and the
// drawing straight from the pixel array both show the picture upright,
// pixel for pixel.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/image_blit.h"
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
Colour significant(Colour c) { return xDepth() >= 24 ? c : c & 0xF8F8F8u; }

class ImageBlit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openDisplay()); }
    void SetUp() override {
        window_ = std::make_unique<ProgramWindow>(0, 0, 100, 60, "image blit test");
        window_->show();
        window_->waitUntilMapped();
        dc_ = std::make_unique<DrawContext>(window_->xid());
        dc_->fillRect(0, 0, 100, 60, dc_->createSolidBrush(rgb(0, 0, 0)));
    }
    void expectPicture(int left, int rows, int firstTop) {
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(significant(dc_->getPixel(left + x, r)), expected(x, firstTop + r)) << "at " << x << "," << r;
    }
    std::unique_ptr<ProgramWindow> window_;
    std::unique_ptr<DrawContext> dc_;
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
        for (int x = 0; x < 5; ++x) ASSERT_EQ(significant(dc_->getPixel(x, 20 + r)), expected(2 + x, 3 + r)) << x << "," << r;
    // From the pixel array: the first 4 stored rows (the bottom of the
    // picture), columns 2 on, stored row 3 at the top.
    PixelDrawer drawer(window_->xid());
    ASSERT_TRUE(drawer.draw(40, 20, 5, 4, px.data(), kW, 2));
    for (int r = 0; r < 4; ++r)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(significant(dc_->getPixel(40 + x, 20 + r)), expected(2 + x, kH - 4 + r)) << x << "," << r;
}

TEST_F(ImageBlit, ImpossiblePixmapIsRefusedNotAnError) {
    const std::vector<uint8_t> px = picture();
    EXPECT_EQ(DeviceImage::create(window_->xid(), px.data(), 40000, 2), nullptr);
    EXPECT_EQ(xErrorCount(), 0u);
}

}  // namespace
}  // namespace platform
