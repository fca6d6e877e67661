// The X11 window system the display tests run Flitterdeck on: opened once
// for the test process, as the program opens it.
#pragma once
#include <memory>

#include "flitterdeck/display_x11.h"
#include "platform/x11/blit.h"

namespace flitterdeck {

inline platform::ws::WindowSystem* x11TestSystem() {
    static const std::unique_ptr<platform::ws::WindowSystem> ws = openX11WindowSystem();
    return ws.get();
}

// The X11 objects behind the interface, for the checks that read the server.
inline platform::X11BlitSurface& x11(platform::BlitSurface& surface) {
    return dynamic_cast<platform::X11BlitSurface&>(surface);
}
inline const platform::X11Palette& x11(platform::BlitPalette& palette) {
    return dynamic_cast<platform::X11BlitPalette&>(palette).palette();
}

}  // namespace flitterdeck
