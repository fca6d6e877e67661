#include "platform/wayland/pixel_ops.h"

#include <gtest/gtest.h>

#include <vector>

using platform::BlitRect;
using namespace platform::wayland;

namespace {

// An image with a stride wider than its width, so that a row mix-up shows.
struct Image {
    std::vector<uint32_t> pixels;
    PixelImage view;
    Image(int width, int height, uint32_t value = 0) : pixels(size_t(width + 3) * size_t(height), value) {
        view = PixelImage{pixels.data(), width, height, width + 3};
    }
    uint32_t at(int x, int y) const { return view.at(x, y); }
    // Each pixel its own value: y * 1000 + x.
    void numbered() {
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) view.at(x, y) = uint32_t(y * 1000 + x);
    }
};

}  // namespace

TEST(PixelOps, FillsTheRectangleOnly) {
    Image image(40, 30, 0x111111);
    fillPixels(image.view, BlitRect{5, 6, 15, 9}, 0xFF8000);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 15 && y >= 6 && y < 9;
            ASSERT_EQ(image.at(x, y), inside ? 0xFF8000u : 0x111111u) << x << "," << y;
        }
}

TEST(PixelOps, CopiesBetweenImagesAndWithinOneWhereTheRowsOverlap) {
    Image source(20, 20);
    source.numbered();
    Image dest(30, 30, 7);
    copyPixels(dest.view, 10, 12, source.view, BlitRect{2, 3, 8, 9});
    EXPECT_EQ(dest.at(10, 12), 3002u);
    EXPECT_EQ(dest.at(15, 17), 8007u);
    EXPECT_EQ(dest.at(16, 17), 7u);
    EXPECT_EQ(dest.at(9, 12), 7u);

    // Down and up by part of the block: every row must read what was
    // there before the copy.
    struct Case {
        int toY;
    } cases[] = {{4}, {0}};
    for (const Case& c : cases) {
        Image one(20, 20);
        one.numbered();
        copyPixels(one.view, 1, c.toY, one.view, BlitRect{0, 2, 10, 12});
        for (int row = 0; row < 10; ++row)
            for (int col = 0; col < 10; ++col)
                ASSERT_EQ(one.at(1 + col, c.toY + row), uint32_t((2 + row) * 1000 + col))
                    << "to y " << c.toY << ", row " << row << ", column " << col;
    }
}

// Each destination pixel takes the source pixel its centre falls on, as
// the X path's 16.16 mapping does: whole multiples make blocks, and any
// other scale lands on the same pixels as that mapping.
TEST(PixelOps, StretchesByTheNearestPixelAsTheXPathMapsThem) {
    Image source(64, 64);
    source.numbered();
    Image dest(300, 200, 5);
    stretchPixels(dest.view, BlitRect{10, 20, 138, 148}, source.view, BlitRect{0, 0, 64, 64});
    EXPECT_EQ(dest.at(10, 20), 0u);
    EXPECT_EQ(dest.at(11, 21), 0u);
    EXPECT_EQ(dest.at(12, 20), 1u);
    EXPECT_EQ(dest.at(137, 147), 63063u);
    EXPECT_EQ(dest.at(138, 147), 5u);  // right and bottom exclusive
    EXPECT_EQ(dest.at(137, 148), 5u);

    struct Case {
        BlitRect dest, src;
    } cases[] = {{{0, 0, 100, 77}, {0, 0, 64, 64}}, {{3, 4, 40, 45}, {10, 12, 60, 62}}, {{0, 0, 17, 9}, {5, 5, 64, 64}}};
    for (const Case& c : cases) {
        Image out(120, 90, 0xDEAD);
        stretchPixels(out.view, c.dest, source.view, c.src);
        const int64_t stepX = (int64_t(c.src.width()) << 16) / c.dest.width();
        const int64_t stepY = (int64_t(c.src.height()) << 16) / c.dest.height();
        for (int y = 0; y < c.dest.height(); ++y)
            for (int x = 0; x < c.dest.width(); ++x) {
                const int sx = c.src.left + int(((2 * x + 1) * stepX) >> 17);
                const int sy = c.src.top + int(((2 * y + 1) * stepY) >> 17);
                ASSERT_EQ(out.at(c.dest.left + x, c.dest.top + y), source.at(sx, sy))
                    << "onto " << c.dest.width() << " x " << c.dest.height() << " at " << x << "," << y;
            }
    }
}

TEST(PixelOps, SwapsRedAndBlueBothWays) {
    EXPECT_EQ(swapRedBlue(0x00112233u), 0x00332211u);
    EXPECT_EQ(swapRedBlue(swapRedBlue(0x00ABCDEFu)), 0x00ABCDEFu);
}
