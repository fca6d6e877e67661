#include "platform/wayland/frame_clock.h"

#include <gtest/gtest.h>

#include <vector>

using platform::wayland::FrameClock;

namespace {

constexpr uint64_t kMs = 1000000;

// One feedback event of a recorded sequence: frame n (in commit order)
// presented at t ms on counter msc, or discarded.
struct Event {
    uint64_t frame;
    double ms;  // < 0: discarded
    uint64_t msc = 0;
};

void play(FrameClock& clock, const std::vector<Event>& events, uint64_t advertisedNs = 16666667) {
    for (const Event& e : events) {
        if (e.ms < 0) {
            ASSERT_TRUE(clock.discarded(e.frame)) << e.frame;
        } else {
            ASSERT_TRUE(clock.presented(e.frame, uint64_t(e.ms * kMs), advertisedNs, e.msc)) << e.frame;
        }
    }
}

}  // namespace

// weston's headless output: 16.667 ms advertised, a frame every 26 ms, no
// refresh counter. The measured period wins.
TEST(FrameClock, TakesTheRefreshFromThePresentationsNotTheAdvertisedPeriod) {
    FrameClock clock;
    for (int i = 0; i < 8; ++i) clock.committed();
    EXPECT_EQ(clock.refreshNs(), 0u);
    play(clock, {{1, 100}, {2, 126}, {3, 152}, {4, 178.5}, {5, 204}, {6, 230}, {7, 256}, {8, 282}});
    EXPECT_EQ(clock.presentedCount(), 8u);
    EXPECT_EQ(clock.advertisedNs(), 16666667u);
    EXPECT_NEAR(clock.refreshNs(), 26 * kMs, kMs / 10);
    EXPECT_NEAR(clock.refreshHz(), 38.46, 0.1);
    EXPECT_EQ(clock.missedCount(), 0u);
    EXPECT_EQ(clock.waitingCount(), 0u);
}

// Frames replaced before they were shown are discarded: counted apart, and
// no interval is taken across them (the times are of the presented frames).
TEST(FrameClock, CountsDiscardedFramesApartFromPresentedOnes) {
    FrameClock clock;
    for (int i = 0; i < 7; ++i) clock.committed();
    play(clock, {{1, 0}, {2, -1}, {3, -1}, {4, 16.7}, {5, -1}, {6, 33.3}, {7, 50}});
    EXPECT_EQ(clock.committedCount(), 7u);
    EXPECT_EQ(clock.presentedCount(), 4u);
    EXPECT_EQ(clock.discardedCount(), 3u);
    EXPECT_NEAR(clock.refreshNs(), 16.67 * kMs, kMs / 10);
    EXPECT_EQ(clock.missedCount(), 0u);
}

// A frame late for its refresh is shown one (or more) periods later: the
// gap counts as missed periods and is not taken for a slower refresh,
// whether the output keeps a refresh counter or not.
TEST(FrameClock, CountsMissedPeriodsByCounterOrByMeasuredPeriod) {
    {
        FrameClock byCounter;
        for (int i = 0; i < 6; ++i) byCounter.committed();
        play(byCounter, {{1, 0, 10}, {2, 16.7, 11}, {3, 50, 13}, {4, 66.7, 14}, {5, 133.3, 18}, {6, 150, 19}});
        EXPECT_EQ(byCounter.missedCount(), 1u + 3u);
        EXPECT_NEAR(byCounter.refreshNs(), 16.67 * kMs, kMs / 10);
    }
    {
        FrameClock byPeriod;
        for (int i = 0; i < 7; ++i) byPeriod.committed();
        play(byPeriod, {{1, 0}, {2, 16.7}, {3, 33.3}, {4, 66.7}, {5, 83.3}, {6, 133.3}, {7, 150}});
        EXPECT_EQ(byPeriod.missedCount(), 1u + 2u);
        EXPECT_NEAR(byPeriod.refreshNs(), 16.67 * kMs, kMs / 10);
    }
}

// The output changes its refresh (a mode set, a monitor moved to): once
// most of the window holds the new intervals, the clock reads the new rate.
TEST(FrameClock, FollowsAChangedRefresh) {
    FrameClock clock;
    double t = 0;
    uint64_t frame = 0;
    for (int i = 0; i < 20; ++i, t += 16.667) play(clock, {{frame = clock.committed(), t}});
    EXPECT_NEAR(clock.refreshHz(), 60.0, 0.1);
    for (int i = 0; i < FrameClock::kIntervalWindow / 2; ++i) play(clock, {{frame = clock.committed(), t += 6.944}});
    EXPECT_NEAR(clock.refreshHz(), 60.0, 0.1);  // still the old rate: the median of the window
    for (int i = 0; i < FrameClock::kIntervalWindow; ++i) play(clock, {{frame = clock.committed(), t += 6.944}});
    EXPECT_NEAR(clock.refreshHz(), 144.0, 0.1);
    EXPECT_EQ(clock.missedCount(), 0u);  // a faster refresh misses nothing
}

// The completion read of a timed run waits for its last frame's feedback,
// which may come after that of later-committed frames' discards.
TEST(FrameClock, SettlesEachFrameOnItsOwnFeedbackAndRefusesStrangers) {
    FrameClock clock;
    const uint64_t a = clock.committed(), b = clock.committed(), c = clock.committed();
    EXPECT_FALSE(clock.settled(a));
    EXPECT_TRUE(clock.discarded(b));
    EXPECT_TRUE(clock.settled(b));
    EXPECT_FALSE(clock.settled(a));
    EXPECT_FALSE(clock.settled(c));
    EXPECT_TRUE(clock.presented(c, 50 * kMs, 0, 0));
    EXPECT_TRUE(clock.presented(a, 40 * kMs, 0, 0));  // late feedback of an earlier frame
    EXPECT_TRUE(clock.settled(a));
    EXPECT_EQ(clock.waitingCount(), 0u);
    // Feedback twice for a frame, or for one never committed, is refused
    // and counts nothing.
    EXPECT_FALSE(clock.presented(a, 60 * kMs, 0, 0));
    EXPECT_FALSE(clock.discarded(c));
    EXPECT_FALSE(clock.presented(99, 70 * kMs, 0, 0));
    EXPECT_FALSE(clock.settled(99));
    EXPECT_EQ(clock.presentedCount(), 2u);
    EXPECT_EQ(clock.discardedCount(), 1u);
    EXPECT_EQ(clock.lastPresentedNs(), 50 * kMs);  // time does not run back
}

TEST(FrameClock, RestartsItsMeasurementKeepingCountsAndWaitingFrames) {
    FrameClock clock;
    for (int i = 0; i < 4; ++i) clock.committed();
    play(clock, {{1, 0}, {2, 10}, {3, 20}});
    clock.restartIntervals();
    EXPECT_EQ(clock.refreshNs(), 0u);
    EXPECT_EQ(clock.presentedCount(), 3u);
    EXPECT_FALSE(clock.settled(4));
    play(clock, {{4, 500}});
    EXPECT_EQ(clock.refreshNs(), 0u);  // one presentation is no interval
    EXPECT_EQ(clock.firstPresentedNs(), 500 * kMs);
}
