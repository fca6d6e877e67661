/*
 * Joins monotonic seconds and nanoseconds into one count: 2 s and 5 ns give 2000000005.
 */
#include "rasterhold/poll_rule.h"

#include <time.h>

namespace rasterhold {

uint64_t monotonicNanoseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

}  // namespace rasterhold
