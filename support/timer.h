// Interval timer on the monotonic clock and the processor clock estimate
// from the time-stamp counter. Every program keeps one TimerState in its
// state record; the counter readings go through a ClockSource so tests can
// drive them with chosen values.
#pragma once
#include <cstdint>

namespace support {

// Where the timer's readings come from. The default source reads
// CLOCK_MONOTONIC in nanoseconds (frequency 10^9) and the time-stamp counter.
struct ClockSource {
    int64_t (*counter)(void* ctx);     // high-resolution counter value
    int64_t (*frequency)(void* ctx);   // counts per second
    uint64_t (*cycles)(void* ctx);     // cycle counter (RDTSC on x86)
    void* ctx;
};

const ClockSource& systemClock();

struct TimerState {
    int64_t timerStart = 0;
    double elapsedSecs = 0.0;
    int32_t elapsedMsecs = 0;
    uint32_t tscStart = 0;
    uint32_t tscEnd = 0;
    uint32_t tscCycles = 0;
    int32_t measureMsecs = 10;
    const ClockSource* clock = &systemClock();
};

void startTimer(TimerState& t);
// Sets elapsedSecs and elapsedMsecs from timerStart; does not restart.
void endTimer(TimerState& t);
// One clock measurement of at least measureMsecs: leaves tscCycles and the
// matching elapsedSecs.
void countCycles(TimerState& t);
// Highest of ten estimates, each rounded half up, in whole MHz.
int32_t measureMHz(TimerState& t);

// Milliseconds of the monotonic clock as unsigned 32-bit (wraps).
uint32_t millisecondClock();

}  // namespace support
