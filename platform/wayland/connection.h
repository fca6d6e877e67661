// The connection to a Wayland compositor and the globals the back end uses:
// wl_compositor, wl_shm (with XRGB8888), xdg_wm_base, wp_presentation and
// wp_viewporter where offered, the outputs with their modes, and the first
// seat's keyboard for Escape. One per run, owned by the window system.
#pragma once
#include <time.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/escape_key.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_keyboard;
struct wl_output;
struct wl_surface;
struct xdg_wm_base;
struct wp_presentation;
struct wp_viewporter;

namespace platform::wayland {

// An output as the compositor describes it: its place in the compositor's
// space and its current mode (the refresh it advertises, in mHz).
struct Output {
    wl_output* proxy = nullptr;
    uint32_t name = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int refreshMilliHz = 0;
    bool described = false;  // the first wl_output.done came
};

class Connection {
public:
    // Connects to the compositor WAYLAND_DISPLAY (or WAYLAND_SOCKET) names
    // and reads its globals (two round trips). nullptr with the reason in
    // why when it names none, none answers, or one lacks what the back end
    // needs (wl_compositor, wl_shm with XRGB8888, xdg_wm_base).
    static std::unique_ptr<Connection> open(std::string& why);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    xdg_wm_base* wmBase() const { return wmBase_; }
    wp_presentation* presentation() const { return presentation_; }  // nullptr when not offered
    clockid_t presentationClock() const { return presentationClock_; }
    wp_viewporter* viewporter() const { return viewporter_; }  // nullptr when not offered
    bool hasKeyboard() const { return keyboard_ != nullptr; }
    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
    // The first output described, nullptr when there is none.
    const Output* firstOutput() const;

    // The names of the protocols in use, blank-separated ("xdg_wm_base
    // wp_presentation wp_viewporter"), for the run's record.
    std::string protocolsInUse() const;
    // The compositor's process name (from the socket peer), "" when unknown.
    std::string compositorName() const;

    // The event loop: handle what is queued or readable without blocking;
    // block until something arrives and handle it; whether anything is
    // queued or readable (reading the socket, handling nothing). False (or
    // nothing done) once the connection failed.
    bool dispatchPending();
    bool waitAndDispatch();
    bool eventsPending();
    // Handles events until done() holds or timeoutMs passed (-1: no limit);
    // whether done() held. Sends what is queued first. A signal that
    // interrupts the wait ends it too (false), as a failed connection does.
    bool dispatchUntil(const std::function<bool()>& done, int timeoutMs);
    bool roundtrip();

    // The connection broke or the compositor sent a protocol error.
    bool failed() const;
    std::string errorText() const;

    // Work that waits for the program's event loop: a window's close
    // handler, which may free what a wait inside a blit or a present still
    // uses, is queued by the event and run by runDeferred (the window
    // system's dispatch calls), never from inside another wait.
    void defer(std::function<void()> work) { deferred_.push_back(std::move(work)); }
    bool hasDeferred() const { return !deferred_.empty(); }
    void runDeferred();

    // The Escape key as escapeKeyState reads it (escape_key.h).
    EscapeKey& escape() { return escape_; }
    // The surface that has the keyboard focus, nullptr when none of ours.
    wl_surface* keyboardFocus() const { return keyboardFocus_; }

private:
    Connection() = default;
    int waitOnce(int waitMs);
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    bool shmXrgb_ = false;
    xdg_wm_base* wmBase_ = nullptr;
    wp_presentation* presentation_ = nullptr;
    clockid_t presentationClock_ = CLOCK_MONOTONIC;
    wp_viewporter* viewporter_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_surface* keyboardFocus_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::function<void()>> deferred_;
    EscapeKey escape_;
    EscapeKeys escapeKeys_;
    friend struct ConnectionEvents;
};

}  // namespace platform::wayland
