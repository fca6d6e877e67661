// Waiting for the display's vertical blank through the X Present extension:
// a notify-MSC request for the next frame counter tick of a window, answered
// by a complete-notify event on a special-event queue of our own, so Xlib's
// normal event queue never sees it.
#pragma once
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
    // of the window's display begins. False when the connection fails or
    // the answer is not the one asked for.
    bool wait();

    // Frame counter reported with the last completed wait.
    uint64_t lastMsc() const { return lastMsc_; }

private:
    VerticalBlank() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    uint64_t lastMsc_ = 0;
};

}  // namespace platform
