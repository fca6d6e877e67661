// Interval timer on the monotonic clock and the processor clock estimate.
#include "support/timer.h"

#include <cmath>
#include <ctime>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace support {

namespace {

int64_t monotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t systemCounter(void*) { return monotonicNanoseconds(); }

int64_t systemFrequency(void*) { return 1000000000; }

// The processor's cycle counter: the time-stamp counter on x86, the virtual
// counter on 64-bit ARM, otherwise the raw monotonic clock in nanoseconds
// (then the "clock" reported is the 1000 MHz of that clock).
uint64_t systemCycles(void*) {
#if defined(__i386__) || defined(__x86_64__)
    return __rdtsc();
#elif defined(__aarch64__)
    uint64_t value;
    asm volatile("mrs %0, cntvct_el0" : "=r"(value));
    return value;
#else
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
#endif
}

// Truncation toward zero to 64 bits. A value outside the range (a zero
// frequency or elapsed time gives infinity or NaN) saturates, NaN gives 0,
// so a broken clock yields a silly figure instead of undefined behaviour.
int64_t truncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(value);
}

// Truncation toward zero to a signed 32-bit value, saturating like above.
template <typename Float>
int32_t truncateToInt32(Float value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<Float>(2147483647.0)) return INT32_MAX;
    if (value <= static_cast<Float>(-2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Spaces out the timer reads of a clock measurement: a register counted down
// from 1000 to 0. The empty asm statement claims to change the register, so
// the compiler can neither fold nor drop the loop.
void delayLoop() {
    uint32_t count = 1000;
    while (count != 0) {
        asm volatile("" : "+r"(count));
        --count;
    }
}

}  // namespace

const ClockSource& systemClock() {
    static const ClockSource source{systemCounter, systemFrequency, systemCycles, nullptr};
    return source;
}

void startTimer(TimerState& t) { t.timerStart = t.clock->counter(t.clock->ctx); }

void endTimer(TimerState& t) {
    const int64_t counter = t.clock->counter(t.clock->ctx);
    const int64_t frequency = t.clock->frequency(t.clock->ctx);
    t.elapsedSecs = static_cast<double>(counter - t.timerStart) / static_cast<double>(frequency);
    // Truncated to 64 bits, then kept modulo 2^32 in the 32-bit field.
    t.elapsedMsecs = static_cast<int32_t>(truncateToInt64(t.elapsedSecs * 1000.0));
}

void countCycles(TimerState& t) {
    const ClockSource& clock = *t.clock;
    t.tscStart = 0;
    t.tscEnd = 0;
    startTimer(t);
    t.tscStart = static_cast<uint32_t>(clock.cycles(clock.ctx));
    bool endRead = false;
    for (;;) {
        endTimer(t);
        if (static_cast<uint32_t>(t.elapsedMsecs) >= static_cast<uint32_t>(t.measureMsecs)) break;
        delayLoop();
        // Taken just before the timer read that may end the loop, so the
        // cycle count and elapsedSecs cover the same span.
        t.tscEnd = static_cast<uint32_t>(clock.cycles(clock.ctx));
        endRead = true;
    }
    // When the first timer read already shows the whole span (the thread was
    // descheduled right after the start), no end reading exists yet: take it
    // now, right after that timer read, so the count still matches the span.
    if (!endRead) t.tscEnd = static_cast<uint32_t>(clock.cycles(clock.ctx));
    t.tscCycles = t.tscEnd - t.tscStart;  // modulo 2^32, so a wrap is harmless
}

int32_t measureMHz(TimerState& t) {
    int32_t best = 0;
    for (int round = 0; round < 10; ++round) {
        countCycles(t);
#if defined(__i386__)
        // The 32-bit x86 build works in extended precision with the factor
        // 10^-6 applied after the division.
        const long double clock =
            static_cast<long double>(t.tscCycles) / static_cast<long double>(t.elapsedSecs) * 1e-6L + 0.5L;
#else
        const double clock = static_cast<double>(t.tscCycles) / 1000000.0 / t.elapsedSecs + 0.5;
#endif
        const int32_t mhz = truncateToInt32(clock);
        if (mhz > best) best = mhz;
    }
    return best;
}

uint32_t millisecondClock() { return static_cast<uint32_t>(monotonicNanoseconds() / 1000000); }

}  // namespace support
