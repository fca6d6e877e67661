/*
 * Waits for the vertical blank by asking the X server's Present extension for a notification and
 * blocking until it arrives. create checks for the extension, opens a private event queue and
 * selects completion events for the window; each wait sends one numbered request and reads that
 * queue until the answer with its number comes. The connection is Xlib's own and is only borrowed.
 */
#include "platform/gl_vblank.h"

#include <cstdlib>

#include <X11/Xlib-xcb.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include "platform/display.h"

namespace platform {

// The completion events arrive on a queue of their own, so Xlib's event
// queue, which FLTK reads, never sees them.
struct VerticalBlankWait::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    uint32_t eventId = 0;
    xcb_special_event_t* queue = nullptr;
    uint32_t serial = 0;
};

std::unique_ptr<VerticalBlankWait> VerticalBlankWait::create(Window window) {
    Display* d = xDisplay();
    if (!d) return nullptr;
    xcb_connection_t* c = XGetXCBConnection(d);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_present_id);
    if (!ext || !ext->present) return nullptr;
    xcb_present_query_version_reply_t* version =
        xcb_present_query_version_reply(c, xcb_present_query_version(c, 1, 0), nullptr);
    // Only the fact of an answer matters here; the reply is the caller's to free.
    if (!version) return nullptr;
    std::free(version);

    std::unique_ptr<VerticalBlankWait> w(new VerticalBlankWait);
    w->impl_ = std::make_unique<Impl>();
    Impl& i = *w->impl_;
    i.connection = c;
    i.window = static_cast<xcb_window_t>(window);
    i.eventId = xcb_generate_id(c);
    // Registered before events are selected, so that no completion event can reach the ordinary
    // queue.
    i.queue = xcb_register_for_special_xge(c, &xcb_present_id, i.eventId, nullptr);
    xcb_void_cookie_t cookie =
        xcb_present_select_input_checked(c, i.eventId, i.window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
        std::free(error);
        xcb_unregister_for_special_event(c, i.queue);
        return nullptr;
    }
    return w;
}

VerticalBlankWait::~VerticalBlankWait() {
    if (!impl_) return;
    // An empty mask ends the selection.
    xcb_present_select_input(impl_->connection, impl_->eventId, impl_->window, 0);
    xcb_unregister_for_special_event(impl_->connection, impl_->queue);
    xcb_flush(impl_->connection);
}

bool VerticalBlankWait::wait() {
    Impl& i = *impl_;
    const uint32_t serial = ++i.serial;
    // Target 0 lies in the past, so the request completes at the next
    // counter value with remainder 0 modulo 1: the next vertical blank.
    xcb_present_notify_msc(i.connection, i.window, serial, 0, 1, 0);
    // xcb buffers requests; without the flush the loop could block for an answer to a request
    // never sent.
    xcb_flush(i.connection);
    for (;;) {
        xcb_generic_event_t* ev = xcb_wait_for_special_event(i.connection, i.queue);
        // Null means that the connection has failed.
        if (!ev) return false;
        auto* ge = reinterpret_cast<xcb_present_generic_event_t*>(ev);
        bool done = false;
        if (ge->evtype == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
            auto* complete = reinterpret_cast<xcb_present_complete_notify_event_t*>(ev);
            // Completions of other kinds or with another serial are dropped and the wait goes on.
            done = complete->kind == XCB_PRESENT_COMPLETE_KIND_NOTIFY_MSC && complete->serial == serial;
        }
        std::free(ev);
        if (done) return true;
    }
}

}  // namespace platform
