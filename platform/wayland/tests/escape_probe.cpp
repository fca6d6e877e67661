// wayland-escape-probe: opens a full-screen window on the compositor
// WAYLAND_DISPLAY names, says "ready" on standard output once it has the
// keyboard focus, then polls the Escape state as a timed test would (every
// millisecond, ten seconds at most) and ends with status 0 once it has seen
// the key go down (held and pressed bits) and come up again; 1 otherwise,
// with what it saw. tests/escape-key drives it.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/wayland/window_system.h"

using namespace platform::wayland;

int main() {
    auto system = openWindowSystem();
    auto* wayland = dynamic_cast<WaylandWindowSystem*>(system.get());
    if (!wayland) return 2;
    platform::ws::WindowRequest request;
    request.fullScreen = true;
    request.caption = "escape probe";
    auto window = system->openWindow(request);
    window->show();
    window->waitUntilMapped();
    auto* w = static_cast<WaylandWindow*>(window.get());
    if (!wayland->connection().hasKeyboard() || wayland->connection().keyboardFocus() != w->surface()) {
        std::printf("no keyboard focus\n");
        return 1;
    }
    const int16_t base = system->escapeKeyStateFromServer();
    std::printf("ready %d\n", base);
    std::fflush(stdout);
    bool down = false, up = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!up && std::chrono::steady_clock::now() < until) {
        const uint16_t state = uint16_t(system->escapeKeyState());
        if (state & 1) down = true;  // a press arrived, held or already let go
        if (down && !(state & 0x8000)) up = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("escape %s, %s\n", down ? "pressed" : "never pressed", up ? "released" : "not released");
    return down && up ? 0 : 1;
}
