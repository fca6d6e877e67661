// The window the Wayland benchmarks draw into: the back end opened, a
// full-screen window mapped, and the compositor checked for presentation
// feedback, which every benchmark's frames are counted by.
#pragma once
#include <cstdio>
#include <memory>

#include "platform/wayland/window_system.h"

namespace platform::wayland::bench {

struct BenchWindow {
    std::unique_ptr<ws::WindowSystem> system;
    WaylandWindowSystem* wayland = nullptr;
    std::unique_ptr<ws::MainWindow> window;
    WaylandWindow* w = nullptr;

    // 0 when the window is up; else the benchmark's exit status (2: no
    // compositor, 1: no presentation feedback), after saying why.
    int open(const char* name) {
        system = openWindowSystem();
        wayland = dynamic_cast<WaylandWindowSystem*>(system.get());
        if (!wayland) return 2;
        if (!wayland->connection().presentation()) {
            std::fprintf(stderr, "%s: the compositor has no wp_presentation\n", name);
            return 1;
        }
        ws::WindowRequest request;
        request.fullScreen = true;
        request.caption = name;
        window = system->openWindow(request);
        w = static_cast<WaylandWindow*>(window.get());
        window->show();
        window->waitUntilMapped();
        return 0;
    }
    Connection& connection() { return wayland->connection(); }
};

}  // namespace platform::wayland::bench
