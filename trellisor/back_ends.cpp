#include "trellisor/back_ends.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gl/window.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/window_system.h"
#include "trellisor/gl_objects.h"
#if defined(TRELLISOR_WAYLAND)
#include "platform/gl_wayland/wayland_gl_surface.h"
#include "platform/wayland/window_system.h"
#endif

namespace trellisor {

namespace {

// ---- X11: the GL window is an FLTK GL window (GLX).

void x11FreeArea(D3DTestState&, int area[4]) {
    // Where no panel of the desktop stands over the window (a covered
    // window would make its tests no result).
    const platform::AreaRect free = platform::freeAreaOfMonitor();
    area[0] = free.x;
    area[1] = free.y;
    area[2] = free.width;
    area[3] = free.height;
}

void x11MakeWindow(D3DTestState& s, const char* caption, const char* className) {
    platform::GlWindow& window = makeGlWindow(s, s.windowX, s.windowY, s.windowWidth, s.windowHeight, caption);
    window.setClassName(className);
    // Without a window size the scenes take the whole primary monitor: the
    // window manager is asked for the full-screen state there.
    if (!s.windowed) window.requestFullScreen();
}

bool x11GlVisual() { return platform::GlWindow::visualAvailable(); }

void x11WindowShown(D3DTestState&) {}

const BackEnd kX11{x11FreeArea, x11MakeWindow, x11GlVisual, x11WindowShown};

#if defined(TRELLISOR_WAYLAND)
// ---- Wayland: an xdg_toplevel with an EGL surface made once it is shown.

void waylandFreeArea(D3DTestState& s, int area[4]) {
    // The compositor places the window; the output is all there is to know.
    area[0] = 0;
    area[1] = 0;
    area[2] = s.screenWidth;
    area[3] = s.screenHeight;
}

void waylandMakeWindow(D3DTestState& s, const char* caption, const char* className) {
    platform::ws::WindowRequest request;
    request.x = s.windowX;
    request.y = s.windowY;
    request.width = s.windowWidth;
    request.height = s.windowHeight;
    request.caption = caption;
    request.className = className;
    request.fullScreen = !s.windowed;
    adoptWindow(s, s.windowSystem->openWindow(request));
}

bool waylandGlVisual() { return true; }

void waylandWindowShown(D3DTestState& s) {
    auto& window = static_cast<platform::wayland::WaylandWindow&>(*s.window);
    // The size the compositor gave is the one the scenes are drawn at.
    s.windowWidth = window.width();
    s.windowHeight = window.height();
    auto surface = std::make_unique<platform::wayland::WaylandGlSurface>(window);
    if (surface->ok()) {
        adoptSurface(s, std::move(surface), "");
    } else {
        const std::string why = "no EGL surface on the window: " + surface->error();
        adoptSurface(s, nullptr, why);
    }
}

const BackEnd kWayland{waylandFreeArea, waylandMakeWindow, waylandGlVisual, waylandWindowShown};
#endif

}  // namespace

const BackEnd* openBackEnd(D3DTestState& s, support::Backend option, int& status) {
    status = 2;
#if defined(TRELLISOR_WAYLAND)
    // The probe keeps the connection it opened.
    std::unique_ptr<platform::wayland::Connection> probed;
    std::string probeError;
    auto probe = [&] {
        probed = platform::wayland::Connection::open(probeError);
        return probed != nullptr;
    };
#else
    auto probe = [] { return false; };
#endif
    std::string error;
    const support::Backend chosen = support::chooseBackend(option, std::getenv("SUITE_BACKEND"), probe, error);
    if (!error.empty()) {
        std::fprintf(stderr, "trellisor: %s\n", error.c_str());
        return nullptr;
    }
    if (chosen == support::Backend::wayland) {
#if defined(TRELLISOR_WAYLAND)
        if (!probed) probed = platform::wayland::Connection::open(probeError);
        if (!probed) {
            std::fprintf(stderr, "trellisor: the Wayland back end: %s\n", probeError.c_str());
            status = platform::kNoDisplayStatus;
            return nullptr;
        }
        s.windowSystem = std::make_unique<platform::wayland::WaylandWindowSystem>(std::move(probed));
        s.onWayland = true;
        return &kWayland;
#else
        std::fprintf(stderr, "trellisor: this build has no Wayland back end%s; use --backend x11\n",
                     sizeof(void*) == 4 ? " (the 32-bit build draws through X11 only)" : "");
        return nullptr;
#endif
    }
    status = platform::kNoDisplayStatus;
    s.windowSystem = platform::x11::openWindowSystem();
    if (!s.windowSystem) return nullptr;
    // The GL window may have the screen's DirectColor visual.
    platform::useLinearColormaps();
    return &kX11;
}

}  // namespace trellisor
