/*
 * Checks the box arithmetic that tracks redrawn areas, and the history that tells how much of a
 * reused buffer is stale. Boxes grow by union, so one may cover pixels no frame touched. A commit
 * returns a frame number, counted from 1; a later query with it unites the boxes committed since
 * and clips them to the screen.
 */
#include "platform/wayland/damage_history.h"

#include <gtest/gtest.h>

using platform::wayland::DamageBox;
using platform::wayland::DamageHistory;

namespace {

bool same(const DamageBox& a, const DamageBox& b) {
    // Empty boxes match whatever their coordinates, so no test depends on how emptiness is stored.
    if (a.empty() || b.empty()) return a.empty() == b.empty();
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(DamageBox, GrowsCoversAndClips) {
    DamageBox box;
    EXPECT_TRUE(box.empty());
    box.add({10, 10, 20, 20});
    box.add({});  // nothing added
    box.add({0, 15, 12, 40});
    EXPECT_TRUE(same(box, DamageBox{0, 10, 20, 40}));
    EXPECT_TRUE(box.covers(DamageBox{0, 10, 20, 40}));
    EXPECT_TRUE(box.covers(DamageBox{}));
    EXPECT_FALSE(box.covers(DamageBox{0, 9, 5, 12}));
    EXPECT_FALSE(DamageBox{}.covers(DamageBox{1, 1, 2, 2}));
    EXPECT_TRUE(same(DamageBox{-5, -5, 50, 50}.clippedTo(30, 20), DamageBox{0, 0, 30, 20}));
    EXPECT_TRUE((DamageBox{40, 0, 50, 10}.clippedTo(30, 20).empty()));
}

// A chain of three: each buffer, when handed out again, lacks what the
// frames it missed drew.
TEST(DamageHistory, ABufferLacksTheDamageOfTheFramesSinceItsOwn) {
    DamageHistory h;
    EXPECT_TRUE(h.missing(0, 100, 100).empty());  // nothing committed yet
    const uint64_t f1 = h.committed({0, 0, 10, 10});
    const uint64_t f2 = h.committed({50, 50, 60, 60});
    const uint64_t f3 = h.committed({20, 0, 30, 5});
    EXPECT_EQ(f3, 3u);
    EXPECT_TRUE(h.missing(f3, 100, 100).empty());
    EXPECT_TRUE(same(h.missing(f2, 100, 100), DamageBox{20, 0, 30, 5}));
    EXPECT_TRUE(same(h.missing(f1, 100, 100), DamageBox{20, 0, 60, 60}));
    EXPECT_TRUE(same(h.missing(0, 100, 100), DamageBox{0, 0, 60, 60}));
    // Damage past the screen's edge is cut to it.
    h.committed({90, 90, 150, 150});
    EXPECT_TRUE(same(h.missing(f3, 100, 100), DamageBox{90, 90, 100, 100}));
}

TEST(DamageHistory, ABufferOlderThanTheHistoryLacksEverything) {
    DamageHistory h;
    for (int i = 0; i < DamageHistory::kDepth; ++i) h.committed({i, 0, i + 1, 1});
    EXPECT_TRUE(same(h.missing(0, 64, 48), DamageBox{0, 0, DamageHistory::kDepth, 1}));  // just remembered
    h.committed({0, 0, 1, 1});
    // One commit beyond kDepth drops frame 1, so the union since 0 is unknown and the full 64x48
    // comes back.
    EXPECT_TRUE(same(h.missing(0, 64, 48), DamageBox{0, 0, 64, 48}));
    // Frames 2 onward are still held: their boxes start at x = 1, and the extra commit's box
    // brings the left edge back to 0.
    EXPECT_TRUE(same(h.missing(1, 64, 48), DamageBox{0, 0, DamageHistory::kDepth, 1}));
}
