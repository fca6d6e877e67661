/*
 * Turns a short calibration into a step count and, for downward scrolling, the rows moved per
 * step.
 */
#include "rasterhold/scroll_plan.h"

#include <cmath>
#include <limits>

namespace rasterhold {

namespace {

// trunc(runSecs * 0.5 / (calibrationSecs / 10)), held below int's limit (a
// calibration that took no measurable time asks for as many as possible).
double calibratedCount(int runSecs, double calibrationSecs) {
    if (!(calibrationSecs > 0)) return std::numeric_limits<int>::max();
    // With runSecs 2 and a calibration of 0.625 s, a step each way takes 0.0625 s, so 1 / 0.0625
    // gives 16.
    const double c = std::trunc(runSecs * 0.5 / (calibrationSecs / 10));
    return c > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : c;
}

}  // namespace

bool scrollsAcross(int n, int clientHeight) { return n - 1 < clientHeight; }

int acrossCount(int runSecs, double calibrationSecs, int limit) {
    double count = calibratedCount(runSecs, calibrationSecs);
    if (count > limit) count = limit;
    // The floor comes last and wins: a limit of 6 still gives 10.
    if (count < 10) count = 10;
    return static_cast<int>(count);
}

int downCount(int runSecs, double calibrationSecs, int overflow) {
    double count = calibratedCount(runSecs, calibrationSecs);
    // Here the cap wins: 16 steps wanted with an overflow of 6 gives 6, not 10.
    if (count > overflow)
        count = overflow;
    else if (count < 10)
        count = 10;
    return static_cast<int>(count);
}

int downStep(int overflow, int count) {
    const int step = count > 0 ? overflow / count : overflow;
    return step < 1 ? 1 : step;
}

}  // namespace rasterhold
