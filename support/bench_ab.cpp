/*
 * Folds each round's timings into running extremes and each test's ratio into a lowest value and a
 * verdict, and relates costs to polling periods.
 */
#include "support/bench_ab.h"

#include <algorithm>

namespace support {

void BenchRounds::add(double rate, double cpuMsPerIteration, double msPerIteration) {
    best = std::max(best, rate);
    worst = std::min(worst, rate);
    leastCpuMs = std::min(leastCpuMs, cpuMsPerIteration);
    leastMs = std::min(leastMs, msPerIteration);
}

// Rates of 200 and 190 give 5 per cent; the guard yields 0 before the first round.
double BenchRounds::spreadPercent() const { return best > 0 ? 100.0 * (best - worst) / best : 0.0; }

double BenchRatios::add(int test, double layer, double direct) {
    const double ratio = direct > 0 ? layer / direct : 0;
    // A tie keeps the earlier test.
    if (ratio < lowest) {
        lowest = ratio;
        lowestTest = test;
    }
    allMet = allMet && ratio >= kLayerBenchGoal;
    return ratio;
}

// Dividing by 1000 turns microseconds into milliseconds: 50 us in a 10 ms period is 0.5 per cent.
double percentOfPeriod(double us, double periodMs) { return 100.0 * us / 1000.0 / periodMs; }

double keymapPeriodMs(int intervalMs, double shortestIterationMs) {
    return std::max<double>(intervalMs, shortestIterationMs);
}

}  // namespace support
