/*
 * Opens the X11 window system and, only once that has succeeded, turns on linear colormaps and
 * termination signals; a failed open leaves both untouched.
 */
#include "flitterdeck/display_x11.h"

#include "platform/x11/colormaps.h"
#include "platform/process/signals.h"
#include "platform/x11/window_system.h"

namespace flitterdeck {

std::unique_ptr<platform::ws::WindowSystem> openX11WindowSystem() {
    std::unique_ptr<platform::ws::WindowSystem> ws = platform::x11::openWindowSystem();
    if (!ws) return nullptr;
    platform::useLinearColormaps();
    platform::installTerminationSignals();
    return ws;
}

}  // namespace flitterdeck
