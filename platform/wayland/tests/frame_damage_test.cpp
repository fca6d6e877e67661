#include "platform/wayland/frame_damage.h"

#include <gtest/gtest.h>

using platform::wayland::Box;
using platform::wayland::FrameDamage;

namespace {
constexpr int W = 100, H = 80;
const Box kAll{0, 0, W, H};
}  // namespace

// Three buffers taking turns: each frame copies what was drawn since the
// buffer it goes out in last carried the image.
TEST(FrameDamage, ABufferGetsEverythingDrawnSinceItLastCarriedTheImage) {
    FrameDamage d(3);
    const Box d1{0, 0, 10, 10}, d2{20, 20, 30, 30}, d3{40, 5, 45, 8}, d4{1, 70, 2, 71}, d5{90, 0, 95, 2};
    EXPECT_EQ(d.nextFrame(0, d1, W, H), kAll);  // never used: the whole image
    EXPECT_EQ(d.nextFrame(1, d2, W, H), kAll);
    EXPECT_EQ(d.nextFrame(2, d3, W, H), kAll);
    EXPECT_EQ(d.nextFrame(0, d4, W, H), (Box{1, 5, 45, 71}));  // d2, d3 and d4
    EXPECT_EQ(d.nextFrame(1, d5, W, H), (Box{1, 0, 95, 71}));  // d3, d4 and d5
    // The same buffer twice in a row (the compositor released it at once).
    EXPECT_EQ(d.nextFrame(1, d1, W, H), d1);
    // Nothing drawn: nothing to copy into a buffer that is up to date.
    EXPECT_TRUE(d.nextFrame(1, Box{}, W, H).empty());
    EXPECT_EQ(d.frames(), 7u);
}

TEST(FrameDamage, TheWholeImageWhereTheHistoryDoesNotReachOrIsNotWanted) {
    FrameDamage d(2);
    d.nextFrame(0, Box{}, W, H);
    d.nextFrame(1, Box{}, W, H);
    // Slot 1 goes out FrameDamage::kHistory times while slot 0 waits.
    for (int i = 0; i < FrameDamage::kHistory; ++i) d.nextFrame(1, Box{5, 5, 6, 6}, W, H);
    EXPECT_EQ(d.nextFrame(0, Box{5, 5, 6, 6}, W, H), kAll);
    EXPECT_EQ(d.nextFrame(1, Box{5, 5, 6, 6}, W, H, true), kAll);
    EXPECT_EQ(d.nextFrame(1, Box{5, 5, 6, 6}, W, H), (Box{5, 5, 6, 6}));
    d.forgetBuffers();
    EXPECT_EQ(d.nextFrame(1, Box{}, W, H), kAll);
    // A slot the damage does not know gets the whole image.
    EXPECT_EQ(d.nextFrame(7, Box{}, W, H), kAll);
}

TEST(FrameDamage, BoxesAreCutToTheImage) {
    FrameDamage d(1);
    d.nextFrame(0, Box{}, W, H);
    EXPECT_EQ(d.nextFrame(0, Box{-5, 70, 10, 200}, W, H), (Box{0, 70, 10, H}));
    EXPECT_TRUE(d.nextFrame(0, Box{W, 0, W + 10, 10}, W, H).empty());
    EXPECT_EQ((Box{2, 2, 4, 4}.within(3, 3)), (Box{2, 2, 3, 3}));
    Box b;
    b.add(Box{});
    EXPECT_TRUE(b.empty());
    b.add(3, 4, 5, 6);
    b.add(Box{1, 9, 2, 10});
    EXPECT_EQ(b, (Box{1, 4, 5, 10}));
}
