// When a long operation looks up from its work to move its progress bar and
// check for Escape: after a unit of work (a row, a file piece) once about
// 10 ms have gone by since it last did, not after every unit. Each look-up
// costs a redraw and a pass over the X event queue, which at one a row
// would be a noticeable part of what the operation measures; every 10 ms
// the bar still moves smoothly and Escape acts within a tenth of a second.
#pragma once
#include <cstdint>

namespace rasterhold {

// Nanoseconds of the monotonic clock.
uint64_t monotonicNanoseconds();

class PollRule {
public:
    using Clock = uint64_t (*)();
    static constexpr uint64_t kInterval = 10'000'000;  // 10 ms

    explicit PollRule(Clock clock = monotonicNanoseconds) : clock_(clock), last_(clock()) {}
    // Counts one unit of work done; true when it is time to look up.
    bool unitDone() {
        ++pending_;
        const uint64_t now = clock_();
        if (now - last_ < kInterval) return false;
        last_ = now;
        return true;
    }
    // The units counted since the last look-up, which the bar moves by.
    int takePending() {
        const int n = pending_;
        pending_ = 0;
        return n;
    }

private:
    Clock clock_;
    uint64_t last_;
    int pending_ = 0;
};

}  // namespace rasterhold
