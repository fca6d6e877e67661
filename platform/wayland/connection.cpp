/*
 * Opens one Wayland connection, binds the compositor's globals and runs its events. open() adds
 * the registry listener, and two round trips let the ConnectionEvents callbacks fill the
 * Connection's fields before it checks them. Later events reach the callbacks only when something
 * dispatches: the waiting methods do so through waitOnce, which ends each prepared read with a
 * read or a cancel. Work queued with defer stays out of those waits and runs in runDeferred.
 */
#include "platform/wayland/connection.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <wayland-client.h>

#include "presentation-time-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

// The listeners, as one friend of Connection.
struct ConnectionEvents {
    static Connection& of(void* data) { return *static_cast<Connection*>(data); }

    // Each global is bound at the lower of the version offered and the one wanted, as asking for
    // more than is offered is a protocol error: wl_compositor offered at 6 is bound at 4, offered
    // at 3 at 3. The null tests keep the first global of a kind, so a second seat is ignored,
    // while outputs are all kept.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        Connection& c = of(data);
        const auto bind = [&](const wl_interface* iface, uint32_t want) {
            return wl_registry_bind(registry, name, iface, std::min(version, want));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !c.compositor_) {
            c.compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !c.shm_) {
            c.shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
            wl_shm_add_listener(c.shm_, &shmListener, &c);
        } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && !c.wmBase_) {
            c.wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 3));
            xdg_wm_base_add_listener(c.wmBase_, &wmBaseListener, &c);
        } else if (std::strcmp(interface, wp_presentation_interface.name) == 0 && !c.presentation_) {
            c.presentation_ = static_cast<wp_presentation*>(bind(&wp_presentation_interface, 1));
            wp_presentation_add_listener(c.presentation_, &presentationListener, &c);
        } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !c.viewporter_) {
            c.viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !c.seat_) {
            c.seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            wl_seat_add_listener(c.seat_, &seatListener, &c);
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            // Held by unique_ptr so that its address, which the listener keeps as its data, stays
            // the same when outputs_ grows.
            auto output = std::make_unique<Output>();
            output->name = name;
            output->proxy = static_cast<wl_output*>(bind(&wl_output_interface, 3));
            wl_output_add_listener(output->proxy, &outputListener, output.get());
            c.outputs_.push_back(std::move(output));
        }
    }
    // Here name is the registry's number for the global; one that matches no output is ignored.
    static void globalRemove(void* data, wl_registry*, uint32_t name) {
        Connection& c = of(data);
        auto& outs = c.outputs_;
        for (auto it = outs.begin(); it != outs.end(); ++it) {
            if ((*it)->name == name) {
                wl_output_destroy((*it)->proxy);
                outs.erase(it);
                return;
            }
        }
    }
    static constexpr wl_registry_listener registryListener{global, globalRemove};

    static void shmFormat(void* data, wl_shm*, uint32_t format) {
        if (format == WL_SHM_FORMAT_XRGB8888) of(data).shmXrgb_ = true;
    }
    static constexpr wl_shm_listener shmListener{shmFormat};

    static void ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
    static constexpr xdg_wm_base_listener wmBaseListener{ping};

    static void clockId(void* data, wp_presentation*, uint32_t clock) { of(data).presentationClock_ = clockid_t(clock); }
    static constexpr wp_presentation_listener presentationListener{clockId};

    static void geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                         const char*, int32_t) {
        auto* o = static_cast<Output*>(data);
        o->x = x;
        o->y = y;
    }
    // Modes not in use are skipped, so they cannot overwrite the current one. A refresh of 59940
    // means 59.94 Hz.
    static void mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        auto* o = static_cast<Output*>(data);
        o->width = width;
        o->height = height;
        o->refreshMilliHz = refresh;
    }
    static void outputDone(void* data, wl_output*) { static_cast<Output*>(data)->described = true; }
    // Handlers with nothing to do still fill their slots, because libwayland aborts when an event
    // arrives for a null listener entry.
    static void scale(void*, wl_output*, int32_t) {}
    static void outputName(void*, wl_output*, const char*) {}
    static void outputDescription(void*, wl_output*, const char*) {}
    static constexpr wl_output_listener outputListener{geometry, mode, outputDone, scale, outputName,
                                                        outputDescription};

    // Comes again when the seat's devices change, so the keyboard is taken once and given up when
    // its bit goes. A released keyboard sends no leave event, hence the same resets as in leave().
    static void capabilities(void* data, wl_seat* seat, uint32_t caps) {
        Connection& c = of(data);
        const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
        if (keyboard && !c.keyboard_) {
            c.keyboard_ = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(c.keyboard_, &keyboardListener, &c);
        } else if (!keyboard && c.keyboard_) {
            wl_keyboard_release(c.keyboard_);
            c.keyboard_ = nullptr;
            c.keyboardFocus_ = nullptr;
            c.escape_.focusLeft();
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}
    static constexpr wl_seat_listener seatListener{capabilities, seatName};

    // The descriptor is the client's to close, whatever the format and whether or not the mapping
    // worked; otherwise each keymap event would leak one.
    static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                of(data).escapeKeys_.loadText(static_cast<const char*>(text), size);
                munmap(text, size);
            }
        }
        close(fd);
    }
    // Keys already down when the focus arrives are listed here and get no press event of their
    // own, so Escape is looked up in the list. The array's size is in bytes: 8 bytes are two key
    // codes.
    static void enter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array* keys) {
        Connection& c = of(data);
        c.keyboardFocus_ = surface;
        std::vector<uint32_t> held;
        const auto* k = static_cast<const uint32_t*>(keys->data);
        held.assign(k, k + keys->size / sizeof(uint32_t));
        c.escape_.focusEntered(c.escapeKeys_.anyEscape(held));
    }
    static void leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
        Connection& c = of(data);
        c.keyboardFocus_ = nullptr;
        c.escape_.focusLeft();
    }
    static void key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
        Connection& c = of(data);
        if (!c.escapeKeys_.isEscape(key)) return;
        if (state == WL_KEYBOARD_KEY_STATE_PRESSED) c.escape_.pressed();
        else c.escape_.released();
    }
    static void modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void repeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
    static constexpr wl_keyboard_listener keyboardListener{keymap, enter, leave, key, modifiers, repeatInfo};
};

// On a failure the unique_ptr destroys the half-made Connection, whose destructor accepts null
// fields. Listeners keep c.get() as data, and returning c moves the pointer, not the object.
std::unique_ptr<Connection> Connection::open(std::string& why) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* socket = std::getenv("WAYLAND_SOCKET");
    // Checked first because wl_display_connect(nullptr) falls back to wayland-0 when neither
    // variable is set, and could so reach a compositor nobody named. An empty value counts as
    // unset.
    if ((!name || !*name) && (!socket || !*socket)) {
        why = "WAYLAND_DISPLAY is not set";
        return nullptr;
    }
    std::unique_ptr<Connection> c(new Connection);
    c->display_ = wl_display_connect(nullptr);
    if (!c->display_) {
        why = std::string("no Wayland compositor answers on ") + (name && *name ? name : "WAYLAND_SOCKET") + ": " +
              std::strerror(errno);
        return nullptr;
    }
    c->registry_ = wl_display_get_registry(c->display_);
    wl_registry_add_listener(c->registry_, &ConnectionEvents::registryListener, c.get());
    // The first round trip brings the globals, the second what they say of
    // themselves (formats, outputs' modes, the clock, the seat).
    if (!c->roundtrip() || !c->roundtrip()) {
        why = "the Wayland compositor broke the connection: " + c->errorText();
        return nullptr;
    }
    // Only these three globals are required: open() succeeds without presentation, viewporter,
    // seat or outputs. The message names the first one missing.
    if (!c->compositor_ || !c->shm_ || !c->wmBase_) {
        why = "the Wayland compositor offers no ";
        why += !c->compositor_ ? "wl_compositor" : !c->shm_ ? "wl_shm" : "xdg_wm_base (xdg-shell)";
        return nullptr;
    }
    if (!c->shmXrgb_) {
        why = "the Wayland compositor's wl_shm has no XRGB8888 buffers";
        return nullptr;
    }
    return c;
}

// A null display_ means connecting failed and nothing else was made. The proxies go before their
// connection, and the flush sends their last requests before the socket closes.
Connection::~Connection() {
    if (!display_) return;
    if (keyboard_) wl_keyboard_release(keyboard_);
    if (seat_) wl_seat_release(seat_);
    for (auto& o : outputs_) wl_output_destroy(o->proxy);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (presentation_) wp_presentation_destroy(presentation_);
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

const Output* Connection::firstOutput() const {
    for (const auto& o : outputs_) {
        if (o->described) return o.get();
    }
    return nullptr;
}

std::string Connection::protocolsInUse() const {
    std::string text = "xdg_wm_base";
    if (presentation_) text += " wp_presentation";
    if (viewporter_) text += " wp_viewporter";
    return text;
}

// The kernel tells the process at the other end of the socket, and /proc gives its name. A pid of
// 0, as for a peer in another pid namespace, or an unreadable file gives an empty name.
std::string Connection::compositorName() const {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(wl_display_get_fd(display_), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) {
        return {};
    }
    std::ifstream comm("/proc/" + std::to_string(peer.pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

bool Connection::failed() const { return wl_display_get_error(display_) != 0; }

// A protocol error shows as EPROTO with its details kept apart: code 3 on object 12 of xdg_surface
// reads "protocol error 3 on xdg_surface 12".
std::string Connection::errorText() const {
    const int error = wl_display_get_error(display_);
    if (error == 0) return {};
    if (error == EPROTO) {
        const wl_interface* iface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(display_, &iface, &id);
        return std::string("protocol error ") + std::to_string(code) + " on " + (iface ? iface->name : "an object") +
               " " + std::to_string(id);
    }
    return std::strerror(error);
}

bool Connection::roundtrip() { return wl_display_roundtrip(display_) >= 0; }

bool Connection::dispatchPending() {
    // What is queued, then what the socket holds now.
    const int first = waitOnce(0);
    if (first < 0) return false;
    // A first result of 1 may mean that only queued events were handled, with no look at the
    // socket, so a second pass reads it. 0 means both were empty.
    return first == 0 || waitOnce(0) >= 0;
}

// One wait: what is queued is handled; otherwise the socket is read when
// it has something within waitMs (-1: no limit) and that is handled.
// Returns 1 when it handled or read something, 0 when the time passed, -1
// when the connection failed or a signal interrupted the wait (so that a
// termination signal ends a wait for a compositor that stopped answering,
// as it ends a blocking call on X: libwayland's own dispatch retries).
int Connection::waitOnce(int waitMs) {
    if (failed()) return -1;
    if (wl_display_prepare_read(display_) != 0) return wl_display_dispatch_pending(display_) >= 0 ? 1 : -1;
    // Requests must leave before the poll, or the program could wait for the answer to one still
    // in its buffer. EAGAIN only means the socket is full, and the rest stays buffered. The read
    // is now prepared, so each way out from here must read or cancel it.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return -1;
    }
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = poll(&p, 1, waitMs);
    if (ready <= 0) {
        wl_display_cancel_read(display_);
        return ready == 0 ? 0 : -1;
    }
    // Reading only moves events from the socket into the queue; the listeners run in the dispatch
    // after it. A 1 does not promise a particular event, so callers test their own condition.
    if (wl_display_read_events(display_) < 0) return -1;
    return wl_display_dispatch_pending(display_) >= 0 ? 1 : -1;
}

bool Connection::waitAndDispatch() {
    int got = 0;
    while ((got = waitOnce(-1)) == 0) {
    }
    return got > 0;
}

void Connection::runDeferred() {
    // Work run may queue more: each batch is taken whole first.
    while (!deferred_.empty()) {
        // The swap empties deferred_ before any work runs, so work that calls defer cannot
        // reallocate the vector being walked; what it adds runs in the next pass.
        std::vector<std::function<void()>> batch;
        batch.swap(deferred_);
        for (auto& work : batch) work();
    }
}

bool Connection::eventsPending() {
    if (failed()) return false;
    if (wl_display_prepare_read(display_) != 0) return true;  // already queued
    wl_display_flush(display_);
    pollfd p{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        // This fills the queue but runs no listener. Events left there make prepare_read refuse on
        // the next call, so the answer stays true until they are dispatched.
        wl_display_read_events(display_);
        return true;
    }
    wl_display_cancel_read(display_);
    return false;
}

// done is tested before each wait and again after one that timed out. With a timeout of 0 this is
// a bare test of done: no events are handled.
bool Connection::dispatchUntil(const std::function<bool()>& done, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (!done()) {
        int wait = -1;
        if (timeoutMs >= 0) {
            // Worked out anew on each pass, so events that do not satisfy done use up the limit
            // instead of restarting it. Fractions are cut: with 20 ms allowed and 5.3 gone, 14.7
            // becomes 14, and under 1 ms left ends the wait.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            wait = int(left);
        }
        if (waitOnce(wait) < 0) return false;
    }
    return true;
}

}  // namespace platform::wayland
