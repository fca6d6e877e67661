// A texture's mip levels made on the processor: the chain's length, the
// sizes of each level and the box filter's rounded means, odd sides
// included.
#include <gtest/gtest.h>

#include <vector>

#include "platform/geometry/mip_levels.h"

namespace platform {
namespace {

TEST(MipLevels, ChainRunsDownToOneTexel) {
    struct Case {
        int width, height, levels;
    };
    const Case cases[] = {{1, 1, 1}, {2, 2, 2}, {256, 256, 9}, {64, 128, 8}, {5, 3, 3}, {1, 9, 4}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(mipLevelCount(c.width, c.height), c.levels) << c.width << " x " << c.height;

    // Halving as many times as the count says ends at 1 x 1.
    for (const Case& c : cases) {
        if (c.levels == 0) continue;
        int w = c.width, h = c.height;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 7);
        for (int i = 1; i < c.levels; ++i) {
            const Picture next = halvedPicture(w, h, 4, pixels.data());
            w = next.width;
            h = next.height;
            pixels = next.pixels;
        }
        EXPECT_EQ(w, 1) << c.width << " x " << c.height;
        EXPECT_EQ(h, 1) << c.width << " x " << c.height;
    }
}

TEST(MipLevels, EachTexelIsTheRoundedMeanOfItsBlock) {
    // 4 x 2, one channel: two 2 x 2 blocks.
    const uint8_t pixels[] = {0, 255, 10, 11,  //
                              255, 1, 12, 12};
    const Picture p = halvedPicture(4, 2, 1, pixels);
    ASSERT_EQ(p.width, 2);
    ASSERT_EQ(p.height, 1);
    ASSERT_EQ(p.channels, 1);
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{128, 11}));  // 511 / 4 = 127.75, 45 / 4 = 11.25
}

TEST(MipLevels, ChannelsStayApart) {
    // 2 x 2 in red, green, blue, alpha: each channel its own mean.
    const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255,  //
                              0, 0, 255, 255, 0, 0, 0, 255};
    const Picture p = halvedPicture(2, 2, 4, pixels);
    ASSERT_EQ(p.width, 1);
    ASSERT_EQ(p.height, 1);
    EXPECT_EQ(p.pixels, (std::vector<uint8_t>{64, 64, 64, 255}));
}

TEST(MipLevels, OddSidesLetTheLastTexelTakeTheRemainder) {
    // 5 x 1: columns 0-1 and 2-4; a side of 1 stays 1.
    const uint8_t row[] = {10, 20, 30, 60, 90};
    const Picture across = halvedPicture(5, 1, 1, row);
    ASSERT_EQ(across.width, 2);
    ASSERT_EQ(across.height, 1);
    EXPECT_EQ(across.pixels, (std::vector<uint8_t>{15, 60}));

    // 1 x 3 becomes one texel of all three rows.
    const uint8_t column[] = {100, 0, 50};
    const Picture down = halvedPicture(1, 3, 1, column);
    ASSERT_EQ(down.width, 1);
    ASSERT_EQ(down.height, 1);
    EXPECT_EQ(down.pixels, (std::vector<uint8_t>{50}));
}

}  // namespace
}  // namespace platform
