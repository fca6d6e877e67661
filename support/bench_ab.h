// The A/B comparison of the layer benchmarks: the same work timed through
// the platform layer and as bare calls on the same window, in slices that
// take turns (A B B A A B ...) so that a drift of the machine's speed favours
// neither side, each side keeping its best round, and every test's ratio
// layer / direct held to one goal. The sides are callables: nothing here
// touches a display.
#pragma once
#include <initializer_list>

namespace support {

// The least ratio layer / direct a test may show.
constexpr double kLayerBenchGoal = 0.95;
// Slices of each side in one round.
constexpr int kBenchSlicesPerRound = 8;

enum class BenchSide { layer, direct };

// The side that goes first in a slice: the layer in the first slice, then
// the sides swap at every slice, across rounds too.
constexpr BenchSide firstInSlice(int round, int slice) {
    return (round * kBenchSlicesPerRound + slice) % 2 == 0 ? BenchSide::layer : BenchSide::direct;
}

// Runs `rounds` rounds of kBenchSlicesPerRound slices of each side. Each
// round starts both sides from a value-initialised Tally; slice(side, tally)
// times one slice of that side into its tally and returns false to stop the
// whole run (a call that failed); endRound(layer, direct) follows the
// round's slices with the two tallies. False when a slice stopped the run.
template <class Tally, class Slice, class EndRound>
bool runAlternatingRounds(int rounds, Slice&& slice, EndRound&& endRound) {
    for (int round = 0; round < rounds; ++round) {
        Tally layer{}, direct{};
        for (int s = 0; s < kBenchSlicesPerRound; ++s) {
            const BenchSide first = firstInSlice(round, s);
            const BenchSide second = first == BenchSide::layer ? BenchSide::direct : BenchSide::layer;
            for (const BenchSide side : {first, second})
                if (!slice(side, side == BenchSide::layer ? layer : direct)) return false;
        }
        endRound(static_cast<const Tally&>(layer), static_cast<const Tally&>(direct));
    }
    return true;
}

// The rounds of one side: its best and worst rate and its cheapest
// iteration, in processor and in clock time.
struct BenchRounds {
    double best = 0, worst = 1e300, leastCpuMs = 1e300, leastMs = 1e300;
    void add(double rate, double cpuMsPerIteration, double msPerIteration);
    // How far the slowest round fell below the fastest, in per cent.
    double spreadPercent() const;
};

// The tests' ratios against the goal.
struct BenchRatios {
    double lowest = 1e300;
    int lowestTest = 0;
    bool allMet = true;
    // Records and returns the test's ratio layer / direct: 0 when the direct
    // side has no rate.
    double add(int test, double layer, double direct);
};

// The share, in per cent, that a cost of `us` microseconds takes of each
// period of `periodMs` milliseconds.
double percentOfPeriod(double us, double periodMs);

// How often the Escape poll reads the key map: once an interval, or once an
// iteration where the iterations are longer.
double keymapPeriodMs(int intervalMs, double shortestIterationMs);

}  // namespace support
