#include "platform/wayland/buffer_slots.h"

#include <gtest/gtest.h>

using platform::wayland::BufferSlots;
using State = BufferSlots::State;

// A chain of three, as the compositor holds the newest buffer until the
// next one is shown: the program never gets the buffer it committed last.
TEST(BufferSlots, HandsOutTheBufferFreeTheLongestAndNeverAHeldOne) {
    BufferSlots slots(3);
    const int a = slots.acquire();
    ASSERT_TRUE(slots.committed(a));
    const int b = slots.acquire();
    EXPECT_NE(b, a);
    ASSERT_TRUE(slots.committed(b));
    ASSERT_TRUE(slots.released(a));
    // c is free since the start, a only now: c comes first, then a.
    const int c = slots.acquire();
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(slots.acquire(), a);
    EXPECT_EQ(slots.state(b), State::held);
    EXPECT_EQ(slots.acquire(), -1);
    EXPECT_EQ(slots.starvedCount(), 1u);
}

TEST(BufferSlots, ReportsNoneFreeWhileTheCompositorHoldsThemAll) {
    BufferSlots slots(2);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(slots.committed(slots.acquire()));
    EXPECT_EQ(slots.heldCount(), 2);
    EXPECT_EQ(slots.acquire(), -1);
    EXPECT_EQ(slots.acquire(), -1);
    EXPECT_EQ(slots.starvedCount(), 2u);
    ASSERT_TRUE(slots.released(1));
    EXPECT_EQ(slots.acquire(), 1);
    EXPECT_EQ(slots.freeCount(), 0);
}

// Moves that do not follow acquire, commit, release are refused and leave
// the state as it was; a release of a buffer not held is counted as the
// compositor's fault.
TEST(BufferSlots, RefusesMovesOutOfOrder) {
    BufferSlots slots(2);
    EXPECT_FALSE(slots.committed(0));  // never acquired
    EXPECT_FALSE(slots.released(0));   // never committed
    EXPECT_FALSE(slots.released(5));   // no such buffer
    EXPECT_FALSE(slots.abandon(-1));
    EXPECT_EQ(slots.faultCount(), 2u);
    const int a = slots.acquire();
    EXPECT_TRUE(slots.abandon(a));
    EXPECT_EQ(slots.state(a), State::free);
    const int b = slots.acquire();
    ASSERT_TRUE(slots.committed(b));
    EXPECT_FALSE(slots.committed(b));  // committed twice without drawing
    EXPECT_FALSE(slots.abandon(b));    // held: not the program's to give back
    ASSERT_TRUE(slots.released(b));
    EXPECT_FALSE(slots.released(b));   // released twice
    EXPECT_EQ(slots.faultCount(), 3u);
    EXPECT_EQ(slots.freeCount(), 2);
}

TEST(BufferSlots, AnEmptyChainHasNothingToHandOut) {
    BufferSlots slots(0);
    EXPECT_EQ(slots.acquire(), -1);
    EXPECT_EQ(slots.count(), 0);
}
