// Waiting for the display's next vertical blank through the Present
// extension, for presentation synchronised with the refresh where GLX has no
// swap control.
#pragma once
#include <cstdint>
#include <memory>

#include <X11/Xlib.h>

namespace platform {

class VerticalBlankWait {
public:
    // Null when the server has no Present extension.
    static std::unique_ptr<VerticalBlankWait> create(Window window);
    ~VerticalBlankWait();
    VerticalBlankWait(const VerticalBlankWait&) = delete;
    VerticalBlankWait& operator=(const VerticalBlankWait&) = delete;

    // Blocks until the next vertical blank of the window's display; false
    // when the server did not answer.
    bool wait();

private:
    VerticalBlankWait() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
