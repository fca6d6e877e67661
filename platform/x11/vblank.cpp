#include "platform/x11/vblank.h"

#include <poll.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>

#include <X11/Xlib-xcb.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include "platform/x11/display.h"

namespace platform {

struct VerticalBlank::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    uint32_t eventId = 0;
    xcb_special_event_t* events = nullptr;
};

namespace {
// Every waiter that selects a window's Present events receives the notices
// of every request made for that window, so serials are unique across all
// of them: a waiter never takes another one's notice for its own.
uint32_t gSerial = 0;
}  // namespace

std::chrono::milliseconds VerticalBlank::waitDeadline(int refreshHz) {
    // Five refresh intervals, and never less than a quarter of a second,
    // so that a server slowed down by a loaded machine is not taken for a
    // lost window.
    const int hz = refreshHz > 0 ? refreshHz : 60;
    return std::chrono::milliseconds(std::max(250, 5000 / hz));
}

std::unique_ptr<VerticalBlank> VerticalBlank::create(Window window) {
    Display* d = xDisplay();
    if (!d || !window) return nullptr;
    xcb_connection_t* c = XGetXCBConnection(d);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_present_id);
    if (!ext || !ext->present) return nullptr;

    xcb_present_query_version_cookie_t vc = xcb_present_query_version(c, XCB_PRESENT_MAJOR_VERSION,
                                                                      XCB_PRESENT_MINOR_VERSION);
    xcb_present_query_version_reply_t* version = xcb_present_query_version_reply(c, vc, nullptr);
    if (!version) return nullptr;
    std::free(version);

    std::unique_ptr<VerticalBlank> vb(new VerticalBlank());
    vb->impl_ = std::make_unique<Impl>();
    Impl& impl = *vb->impl_;
    impl.connection = c;
    impl.window = static_cast<xcb_window_t>(window);
    impl.eventId = xcb_generate_id(c);
    xcb_void_cookie_t sc = xcb_present_select_input_checked(c, impl.eventId, impl.window,
                                                            XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    if (xcb_generic_error_t* error = xcb_request_check(c, sc)) {
        std::free(error);
        return nullptr;
    }
    impl.events = xcb_register_for_special_xge(c, &xcb_present_id, impl.eventId, nullptr);
    if (!impl.events) return nullptr;
    const int hz = screenFacts().refreshHz;
    vb->timeout_ = waitDeadline(hz);
    return vb;
}

VerticalBlank::~VerticalBlank() {
    if (!impl_ || !impl_->events) return;
    xcb_present_select_input(impl_->connection, impl_->eventId, impl_->window, 0);
    xcb_unregister_for_special_event(impl_->connection, impl_->events);
    xcb_flush(impl_->connection);
}

// Target 0 with divisor 1 and remainder 0: the first frame counter value
// after the current one, that is the start of the next vertical blank.
bool VerticalBlank::wait() { return notifyAndWait(0, 1); }

bool VerticalBlank::waitForMsc(uint64_t targetMsc) { return notifyAndWait(targetMsc, 0); }

bool VerticalBlank::notifyAndWait(uint64_t targetMsc, uint64_t divisor) {
    Impl& impl = *impl_;
    const uint32_t serial = ++gSerial;
    xcb_present_notify_msc(impl.connection, impl.window, serial, targetMsc, divisor, 0);
    xcb_flush(impl.connection);
    // A destroyed window or a stalled server sends no notice: the wait ends
    // after a few refresh intervals instead of blocking for ever.
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    const int fd = xcb_get_file_descriptor(impl.connection);
    for (;;) {
        // Reads what the socket holds; other events go to Xlib's queue.
        xcb_generic_event_t* event = xcb_poll_for_special_event(impl.connection, impl.events);
        if (!event) {
            if (xcb_connection_has_error(impl.connection)) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut_ = true;
                return false;
            }
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()) + 1);
            continue;
        }
        auto* ge = reinterpret_cast<xcb_present_generic_event_t*>(event);
        bool done = false;
        if (ge->evtype == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
            auto* complete = reinterpret_cast<xcb_present_complete_notify_event_t*>(event);
            if (complete->kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC && complete->serial == serial) {
                lastMsc_ = complete->msc;
                lastUst_ = complete->ust;
                done = true;
            }
        }
        std::free(event);
        if (done) {
            timedOut_ = false;
            return true;
        }
    }
}

}  // namespace platform
