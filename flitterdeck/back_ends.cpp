/*
 * Picks and opens one window system. openWindowSystem hands chooseBackend a probe that tries
 * Wayland and keeps any connection it makes; that connection is then used, or dropped when X11 is
 * chosen. Each failure prints its reason and returns nullptr.
 */
#include "flitterdeck/back_ends.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "flitterdeck/display_x11.h"
#ifdef FLITTERDECK_WAYLAND
#include "platform/wayland/window_system.h"
#endif

namespace flitterdeck {

bool waylandBuilt() {
#ifdef FLITTERDECK_WAYLAND
    return true;
#else
    return false;
#endif
}

std::unique_ptr<platform::ws::WindowSystem> openWindowSystem(support::Backend option) {
    std::unique_ptr<platform::ws::WindowSystem> wayland;
    // The probe keeps the connection it opened, so the compositor is asked
    // once; it says nothing when none answers (the X11 back end is then
    // the session's).
    const auto waylandAnswers = [&wayland] {
#ifdef FLITTERDECK_WAYLAND
        std::string why;
        if (auto connection = platform::wayland::Connection::open(why))
            wayland = std::make_unique<platform::wayland::WaylandWindowSystem>(std::move(connection));
#endif
        // Without Wayland in the build nothing sets the pointer, so the answer is false.
        return wayland != nullptr;
    };
    std::string error;
    const support::Backend chosen = support::chooseBackend(option, std::getenv("SUITE_BACKEND"), waylandAnswers, error);
    // The error text is the sign of failure; the chosen value is not looked at when it is set.
    if (!error.empty()) {
        std::fprintf(stderr, "flitterdeck: %s\n", error.c_str());
        return nullptr;
    }
    if (chosen == support::Backend::x11) {
        // Closes a connection the probe may have left before X11 is opened.
        wayland.reset();
        auto x11 = openX11WindowSystem();
        if (!x11) std::fprintf(stderr, "flitterdeck: the X11 back end found no display\n");
        return x11;
    }
    if (!waylandBuilt()) {
        std::fprintf(stderr, "flitterdeck: this build has no Wayland back end (it needs the Wayland "
                             "development packages: scripts/install-deps)\n");
        return nullptr;
    }
#ifdef FLITTERDECK_WAYLAND
    // Still empty if the probe left no connection, so one is opened now.
    if (!wayland) wayland = platform::wayland::openWindowSystem();
#endif
    if (!wayland) std::fprintf(stderr, "flitterdeck: the Wayland back end found no compositor\n");
    return wayland;
}

}  // namespace flitterdeck
