// The X11 back end of the window-system interface: the display opened by
// openDisplay, ProgramWindow for the windows and the event loop of this
// folder, and the message boxes of platform/ui (library platform_x11_ws,
// which links both).
#pragma once
#include <memory>

#include "platform/ws/window_system.h"

namespace platform::x11 {

// Opens the display (openDisplay) and returns its window system, or nullptr
// after saying why on standard error when there is none to open.
std::unique_ptr<ws::WindowSystem> openWindowSystem();

}  // namespace platform::x11
