// Waiting for the display's vertical blank through the X Present extension:
// a notify-MSC request for the next frame counter tick of a window, answered
// by a complete-notify event on a special-event queue of our own, so Xlib's
// normal event queue never sees it.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include <X11/Xlib.h>

namespace platform {

class VerticalBlank {
public:
    // Null when the server has no Present extension or the window's events
    // cannot be selected.
    static std::unique_ptr<VerticalBlank> create(Window window);
    ~VerticalBlank();
    VerticalBlank(const VerticalBlank&) = delete;
    VerticalBlank& operator=(const VerticalBlank&) = delete;

    // Sends every queued request, then blocks until the next vertical blank
    // of the window's display begins. False when the connection fails, or
    // when no notice came within a few refresh intervals (timedOut(): the
    // window is gone or the server stalls).
    bool wait();
    // The same for the blank that brings the window's frame counter to
    // targetMsc; one already reached completes at once.
    bool waitForMsc(uint64_t targetMsc);
    bool timedOut() const { return timedOut_; }

    // How long a wait lasts at most for a display of that refresh rate.
    static std::chrono::milliseconds waitDeadline(int refreshHz);

    // Frame counter reported with the last completed wait, and the time of
    // it (microseconds of CLOCK_MONOTONIC, as the server reports it).
    uint64_t lastMsc() const { return lastMsc_; }
    uint64_t lastUst() const { return lastUst_; }

private:
    VerticalBlank() = default;
    bool notifyAndWait(uint64_t targetMsc, uint64_t divisor);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint64_t lastMsc_ = 0;
    uint64_t lastUst_ = 0;
    std::chrono::milliseconds timeout_{100};
    bool timedOut_ = false;
};

}  // namespace platform
