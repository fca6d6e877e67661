/*
 * Checks the arithmetic of a benchmark that compares two sides in alternating slices. Lambdas
 * stand in for the timed work, so the order of slices and the tallies handed over at a round's end
 * can be compared exactly. The figures kept over rounds and tests are then fed with hand-picked
 * numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bench_ab.h"

namespace support {
namespace {

struct Count {
    int slices = 0;
};

// Two rounds: the sides swap at every slice, across the rounds too, and
// each round's tallies start from nothing.
TEST(BenchAB, SlicesTakeTurnsAndEachRoundHasItsOwnTallies) {
    std::string order;
    std::vector<std::pair<int, int>> rounds;
    const bool ran = runAlternatingRounds<Count>(
        2,
        [&](BenchSide side, Count& c) {
            order += side == BenchSide::layer ? 'L' : 'D';
            ++c.slices;
            return true;
        },
        [&](const Count& layer, const Count& direct) { rounds.emplace_back(layer.slices, direct.slices); });
    EXPECT_TRUE(ran);
    // A round is 16 slices, LDDL four times over, so each side gets 8 and neither side is always
    // first of a pair.
    EXPECT_EQ(order, "LDDLLDDLLDDLLDDL" "LDDLLDDLLDDLLDDL");
    EXPECT_EQ(rounds, (std::vector<std::pair<int, int>>{{8, 8}, {8, 8}}));
}

TEST(BenchAB, AFailedSliceEndsTheRunAtOnce) {
    // The fifth slice returns false, in the first round of 16, so the callback for a round's end
    // must not run.
    int slices = 0, ended = 0;
    const bool ran = runAlternatingRounds<Count>(
        3, [&](BenchSide, Count&) { return ++slices < 5; }, [&](const Count&, const Count&) { ++ended; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(slices, 5);
    EXPECT_EQ(ended, 0) << "a round cut short gives no figures";
}

TEST(BenchAB, RoundsRatiosAndTheGoal) {
    BenchRounds r;
    EXPECT_EQ(r.spreadPercent(), 0.0) << "no rounds";
    r.add(4.0, 0.3, 2.0);
    r.add(5.0, 0.2, 3.0);
    r.add(3.0, 0.4, 1.5);
    EXPECT_EQ(r.best, 5.0);
    EXPECT_EQ(r.worst, 3.0);
    // The spread is taken against the best rate: (5 - 3) / 5 is 40 percent.
    EXPECT_DOUBLE_EQ(r.spreadPercent(), 40.0);
    EXPECT_EQ(r.leastCpuMs, 0.2);
    EXPECT_EQ(r.leastMs, 1.5);

    BenchRatios ratios;
    EXPECT_DOUBLE_EQ(ratios.add(1, 97, 100), 0.97);
    EXPECT_TRUE(ratios.allMet);
    EXPECT_DOUBLE_EQ(ratios.add(2, 95, 100), 0.95) << "the goal itself is met";
    EXPECT_TRUE(ratios.allMet);
    EXPECT_DOUBLE_EQ(ratios.add(3, 90, 100), 0.90);
    EXPECT_DOUBLE_EQ(ratios.add(4, 120, 100), 1.2);
    EXPECT_FALSE(ratios.allMet);
    EXPECT_DOUBLE_EQ(ratios.lowest, 0.90);
    EXPECT_EQ(ratios.lowestTest, 3);
    // The 0.0 still counts as a ratio, so it replaces 0.90 as the lowest and test 5 takes over
    // from test 3.
    EXPECT_EQ(ratios.add(5, 10, 0), 0.0) << "no direct rate: no ratio";
    EXPECT_EQ(ratios.lowestTest, 5);
}

TEST(BenchAB, EscapePollShareOfTheTestTime) {
    EXPECT_EQ(keymapPeriodMs(50, 0.8), 50.0) << "short iterations: the key map once an interval";
    EXPECT_EQ(keymapPeriodMs(50, 120.0), 120.0) << "long iterations: once each";
    // The first figure is a thousandth of the second's unit: 20 / 1000 / 50 is 0.0004, or 0.04
    // percent.
    EXPECT_DOUBLE_EQ(percentOfPeriod(20.0, 50.0), 0.04);
    EXPECT_DOUBLE_EQ(percentOfPeriod(2.5, 0.5), 0.5);
}

}  // namespace
}  // namespace support
