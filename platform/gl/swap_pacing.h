// Pacing of presentation synchronised with the display, where the 3D layer
// waits for the vertical blank itself: which frame counter value (MSC) to
// wait for before a swap.
//
// Waiting for "the next blank from now" costs a whole refresh whenever the
// server already counts the coming blank as the current one (Xvfb's
// counter turns over half an interval early), so a frame that fits in one
// interval would often be shown one blank late. The pacer therefore aims at
// the blank after the previous wait's, and only when a frame has really
// missed that blank (by the clock, from the blank times the server
// reported) at the first blank after now.
#pragma once
#include <cstdint>

namespace platform {

class SwapPacer {
public:
    // intervalMicros: the refresh interval to start from (the measured one
    // replaces it once the server has reported enough blanks).
    explicit SwapPacer(double intervalMicros);

    // The frame counter value to wait for when a frame is ready at
    // nowMicros (CLOCK_MONOTONIC); 0 means the next blank from now (no
    // blank reported yet, or the history is no longer usable).
    uint64_t target(uint64_t nowMicros) const;
    // What the wait asked for at requestMicros reported: the frame counter
    // and the time of its blank.
    void completed(uint64_t msc, uint64_t ust, uint64_t requestMicros);
    // Forgets the history (after a failed wait).
    void reset();

    double intervalMicros() const { return interval_; }

private:
    double interval_;
    bool haveLast_ = false;
    uint64_t lastMsc_ = 0;
    // A blank whose time is known: one that a wait really waited for.
    bool haveRef_ = false;
    uint64_t refMsc_ = 0, refUst_ = 0;
    bool haveFirst_ = false;
    uint64_t firstMsc_ = 0, firstUst_ = 0;
};

}  // namespace platform
