// The window the Wayland benchmarks draw into: the back end opened, a
// full-screen window mapped, and the compositor checked for presentation
// feedback, which every benchmark's frames are counted by.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include <wayland-client.h>

#include "presentation-time-client-protocol.h"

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

// The bare sides' count of the presentation feedback they asked for and the
// compositor answered (presented or discarded), each feedback destroyed as
// it is answered.
struct FeedbackCount {
    uint64_t sent = 0, answered = 0;

    void ask(wp_presentation* presentation, wl_surface* surface) {
        wp_presentation_feedback_add_listener(wp_presentation_feedback(presentation, surface), &listener, this);
        ++sent;
    }
    bool pending() const { return answered < sent; }

private:
    static void syncOutput(void*, struct wp_presentation_feedback*, wl_output*) {}
    static void presented(void* data, struct wp_presentation_feedback* f, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, uint32_t) {
        wp_presentation_feedback_destroy(f);
        ++static_cast<FeedbackCount*>(data)->answered;
    }
    static void discarded(void* data, struct wp_presentation_feedback* f) {
        wp_presentation_feedback_destroy(f);
        ++static_cast<FeedbackCount*>(data)->answered;
    }
    static constexpr wp_presentation_feedback_listener listener{syncOutput, presented, discarded};
};

}  // namespace platform::wayland::bench
