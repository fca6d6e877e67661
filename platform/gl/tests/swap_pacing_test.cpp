// The pacing of synchronised presentation, against a simulated server whose
// frame counter turns over half an interval before each blank (as Xvfb's
// does) and whose waits for a counter value already reached complete at
// once.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gl/swap_pacing.h"

namespace {

constexpr double kInterval = 1e6 / 60;

struct FakeServer {
    // The counter the server reports at time t: rounded, as Xvfb's is.
    uint64_t msc(double t) const { return static_cast<uint64_t>(std::floor(t / kInterval + 0.5)); }
    // A wait for target asked at time t: when it completes and what it
    // reports. target 0 is the next blank from now.
    void wait(uint64_t target, double& t, uint64_t& doneMsc, uint64_t& doneUst) const {
        const uint64_t current = msc(t);
        if (target == 0) target = current + 1;
        if (target <= current) {
            doneMsc = current;
            doneUst = static_cast<uint64_t>(t);
            return;
        }
        t = static_cast<double>(target) * kInterval;
        doneMsc = target;
        doneUst = static_cast<uint64_t>(t);
    }
};

// Frames per second over many frames that each take frameMicros between
// the end of one wait and the next present.
double paceRate(double frameMicros) {
    platform::SwapPacer pacer(kInterval);
    FakeServer server;
    double t = 1e6 + 123;  // an arbitrary phase
    const int frames = 600;
    double start = 0;
    for (int i = 0; i < frames + 10; ++i) {
        if (i == 10) start = t;
        t += frameMicros;
        const auto now = static_cast<uint64_t>(t);
        uint64_t msc = 0, ust = 0;
        server.wait(pacer.target(now), t, msc, ust);
        pacer.completed(msc, ust, now);
    }
    return frames / ((t - start) / 1e6);
}

TEST(SwapPacer, FrameThatFitsInAnIntervalIsShownAtTheNextBlank) {
    for (double ms : {1.0, 5.0, 9.0, 12.0, 15.0, 16.0}) {
        const double fps = paceRate(ms * 1000);
        EXPECT_GT(fps, 58.0) << ms << " ms frames";
        EXPECT_LE(fps, 60.5) << ms << " ms frames";
    }
}

TEST(SwapPacer, FrameThatMissesTheBlankWaitsForTheNextOne) {
    for (double ms : {17.5, 20.0, 30.0}) EXPECT_LE(paceRate(ms * 1000), 30.5) << ms << " ms frames";
    EXPECT_LE(paceRate(40000), 20.5);
}

TEST(SwapPacer, StartsFromTheNextBlankAndAfterAReset) {
    platform::SwapPacer pacer(kInterval);
    EXPECT_EQ(pacer.target(5000), 0u);
    pacer.completed(100, 1000000, 990000);
    EXPECT_EQ(pacer.target(1000500), 101u);
    pacer.reset();
    EXPECT_EQ(pacer.target(1000500), 0u);
}

TEST(SwapPacer, MeasuresTheIntervalFromTheBlanksItWaitedFor) {
    platform::SwapPacer pacer(1e6 / 60);
    const double real = 1e6 / 75;
    for (uint64_t m = 0; m <= 20; ++m) {
        const auto ust = static_cast<uint64_t>(1e6 + static_cast<double>(m) * real);
        pacer.completed(1000 + m, ust, ust - 5000);
    }
    EXPECT_NEAR(pacer.intervalMicros(), real, 1.0);
}

}  // namespace
