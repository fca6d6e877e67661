// Flitterdeck's X11 window system, as the program and its display tests
// open it.
#pragma once
#include <memory>

#include "platform/ws/window_system.h"

namespace flitterdeck {

// The X11 back end, its windows on DirectColor screens through a linear
// colormap (fills and pictures are pixel values packed from red, green and
// blue), termination signals ending the run as closing the window does.
// nullptr, with the reason on standard error, when there is no display.
std::unique_ptr<platform::ws::WindowSystem> openX11WindowSystem();

}  // namespace flitterdeck
