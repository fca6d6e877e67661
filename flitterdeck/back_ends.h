// The window system Flitterdeck's run draws through, chosen once at
// start-up: X11 (display_x11) or native Wayland, by --backend, then
// SUITE_BACKEND, then the session (Wayland when WAYLAND_DISPLAY names a
// compositor that answers).
#pragma once
#include <memory>

#include "platform/ws/window_system.h"
#include "support/backend_choice.h"

namespace flitterdeck {

// Whether this build has the Wayland back end.
bool waylandBuilt();

// The chosen back end, opened; nullptr, with the reason on standard error,
// when it cannot be (no display, no compositor, a back end this build
// lacks, a SUITE_BACKEND that names none).
std::unique_ptr<platform::ws::WindowSystem> openWindowSystem(support::Backend option);

}  // namespace flitterdeck
