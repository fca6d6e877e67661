// The timer and the clock measurement driven by a scripted clock whose
// counter, frequency and cycle readings are chosen by each test.
#include <gtest/gtest.h>

#include <vector>

#include "support/timer.h"

namespace {

using support::ClockSource;
using support::TimerState;

// Hands out the scripted readings in order and counts the reads. Running past
// the end of the counter or cycle script repeats its last value and marks the
// clock overrun; the last frequency simply stays.
struct ScriptedClock {
    std::vector<int64_t> counters;
    std::vector<int64_t> frequencies{1000000000};
    std::vector<uint64_t> cycles;
    size_t counterReads = 0, frequencyReads = 0, cycleReads = 0;
    bool overrun = false;

    ScriptedClock() = default;
    ScriptedClock(const ScriptedClock&) = delete;  // source.ctx points at this object
    ScriptedClock& operator=(const ScriptedClock&) = delete;

    template <typename T>
    T next(const std::vector<T>& script, size_t& reads, bool lastStays = false) {
        if (script.empty()) {
            overrun = true;
            return T{};
        }
        if (reads >= script.size() && !lastStays) overrun = true;
        const T value = script[reads < script.size() ? reads : script.size() - 1];
        ++reads;
        return value;
    }

    ClockSource source{
        [](void* c) { auto* self = static_cast<ScriptedClock*>(c); return self->next(self->counters, self->counterReads); },
        [](void* c) { auto* self = static_cast<ScriptedClock*>(c); return self->next(self->frequencies, self->frequencyReads, true); },
        [](void* c) { auto* self = static_cast<ScriptedClock*>(c); return self->next(self->cycles, self->cycleReads); },
        this};
};

// One clock measurement of `elapsedNs` nanoseconds that counts `ticks`
// cycles from `startCycles`: the first timer read shows half the span, the
// second the whole of it.
void scriptMeasurement(ScriptedClock& clock, int64_t startNs, int64_t elapsedNs, uint64_t startCycles,
                       uint64_t ticks) {
    clock.counters.insert(clock.counters.end(), {startNs, startNs + elapsedNs / 2, startNs + elapsedNs});
    clock.cycles.insert(clock.cycles.end(), {startCycles, startCycles + ticks});
}

class ScriptedTimer : public testing::Test {
protected:
    ScriptedTimer() { timer.clock = &clock.source; }

    ScriptedClock clock;
    TimerState timer;
};

TEST_F(ScriptedTimer, EndTimerWithoutStartMeasuresFromZero) {
    clock.counters = {1500000000};
    support::endTimer(timer);
    EXPECT_DOUBLE_EQ(timer.elapsedSecs, 1.5);
    EXPECT_EQ(timer.elapsedMsecs, 1500);
}

TEST_F(ScriptedTimer, RepeatedEndTimerKeepsStartAndTruncatesMilliseconds) {
    const int64_t start = 7000;
    clock.counters = {start, start, start + 999999, start + 1000000, start + 2499999999};
    const int32_t expectedMsecs[] = {0, 0, 1, 2499};
    support::startTimer(timer);
    double previous = -1.0;
    for (int32_t expected : expectedMsecs) {
        support::endTimer(timer);
        EXPECT_GE(timer.elapsedSecs, previous);
        EXPECT_EQ(timer.elapsedMsecs, expected);
        EXPECT_EQ(timer.elapsedMsecs, static_cast<int32_t>(static_cast<int64_t>(timer.elapsedSecs * 1000.0)));
        previous = timer.elapsedSecs;
    }
    EXPECT_EQ(timer.timerStart, start);
    EXPECT_EQ(clock.frequencyReads, 4u);
    EXPECT_FALSE(clock.overrun);
}

TEST_F(ScriptedTimer, EndTimerReadsTheFrequencyEachTime) {
    clock.counters = {0, 1000, 1000};
    clock.frequencies = {1000, 2000};
    support::startTimer(timer);
    support::endTimer(timer);
    EXPECT_DOUBLE_EQ(timer.elapsedSecs, 1.0);
    support::endTimer(timer);
    EXPECT_DOUBLE_EQ(timer.elapsedSecs, 0.5);
    EXPECT_EQ(timer.elapsedMsecs, 500);
}

TEST(SystemTimer, RepeatedEndTimerIsNonDecreasing) {
    TimerState timer;
    support::startTimer(timer);
    double previous = 0.0;
    for (int i = 0; i < 1000; ++i) {
        support::endTimer(timer);
        ASSERT_GE(timer.elapsedSecs, previous);
        ASSERT_EQ(timer.elapsedMsecs, static_cast<int32_t>(static_cast<int64_t>(timer.elapsedSecs * 1000.0)));
        previous = timer.elapsedSecs;
    }
    EXPECT_LT(previous, 1.0);
}

TEST_F(ScriptedTimer, CountCyclesSurvivesTheLow32BitsWrapping) {
    scriptMeasurement(clock, 0, 10000000, 0x1FFFFFF00u, 0x200);
    support::countCycles(timer);
    EXPECT_EQ(timer.tscStart, 0xFFFFFF00u);
    EXPECT_EQ(timer.tscEnd, 0x100u);
    EXPECT_EQ(timer.tscCycles, 0x200u);
    EXPECT_DOUBLE_EQ(timer.elapsedSecs, 0.010);
    EXPECT_EQ(clock.counterReads, 3u);
    EXPECT_EQ(clock.cycleReads, 2u);
    EXPECT_FALSE(clock.overrun);
}

TEST_F(ScriptedTimer, CountCyclesTakesAnEndReadingWhenTheFirstTimerReadEndsTheSpan) {
    clock.counters = {0, 20000000};
    clock.cycles = {100, 5000100};
    support::countCycles(timer);
    EXPECT_EQ(timer.elapsedMsecs, 20);
    EXPECT_EQ(timer.tscEnd, 5000100u);
    EXPECT_EQ(timer.tscCycles, 5000000u);
    EXPECT_FALSE(clock.overrun);
}

TEST(MeasureMHz, ReturnsTheClockFrequency) {
    for (int32_t mhz : {1, 733, 2400, 3999}) {
        ScriptedClock clock;
        TimerState timer;
        timer.clock = &clock.source;
        for (int round = 0; round < 10; ++round) {
            scriptMeasurement(clock, round * 50000000LL, 10000000, 0xFFF00000u + round * 123456789ULL,
                              static_cast<uint64_t>(mhz) * 10000);
        }
        EXPECT_EQ(support::measureMHz(timer), mhz);
        EXPECT_EQ(clock.counterReads, 30u);
        EXPECT_EQ(clock.cycleReads, 20u);
        EXPECT_FALSE(clock.overrun);
    }
}

// Every round of these scripts lasts half a second (frequency 2, one count),
// so the first timer read ends it and the estimate is 2 * cycles / 10^6.
class HalfSecondRounds : public ScriptedTimer {
protected:
    int32_t measure(const std::vector<uint64_t>& roundCycles) {
        clock.frequencies = {2};
        for (uint64_t cycles : roundCycles) {
            clock.counters.insert(clock.counters.end(), {0, 1});
            clock.cycles.insert(clock.cycles.end(), {0, cycles});
        }
        const int32_t mhz = support::measureMHz(timer);
        EXPECT_FALSE(clock.overrun);
        return mhz;
    }
};

TEST_F(HalfSecondRounds, PicksTheHighestOfTenRoundedEstimates) {
    // Estimates 1500.2, 1999.6, 1200, 2000.4, 2000.6, 800, 1000, 1700.7,
    // 2000.3, 1234: the fifth rounds up to 2001.
    EXPECT_EQ(measure({750100000, 999800000, 600000000, 1000200000, 1000300000, 400000000, 500000000,
                       850350000, 1000150000, 617000000}),
              2001);
}

#if !defined(__i386__)
// The 32-bit x86 build scales by 10^-6 after the division, which can land an
// exact half just below it; these figures hold for the other builds.
TEST_F(HalfSecondRounds, RoundsAnExactHalfUp) {
    EXPECT_EQ(measure(std::vector<uint64_t>(10, 1000250000)), 2001);  // 2000.5
}
#endif

TEST_F(HalfSecondRounds, RoundsBelowHalfDown) {
    EXPECT_EQ(measure(std::vector<uint64_t>(10, 1000245000)), 2000);  // 2000.49
}

}  // namespace
