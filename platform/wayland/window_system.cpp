/*
 * Turns the compositor's xdg-shell and wl_surface events into the window's size, full-screen state
 * and placement, and builds the window system on one shared connection. WindowEvents writes
 * straight into WaylandWindow's members: a toplevel configure is parked as pending and takes
 * effect with the xdg_surface configure that follows. A window is constructed, then shown, then
 * waited on until mapped, since the first buffer may be attached only after the first configure.
 * Timed spans record view faults that endStatus later folds into the exit status. Close handlers
 * are queued on the connection and run from the system's dispatch calls.
 */
#include "platform/wayland/window_system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <wayland-client.h>

#include "platform/process/signals.h"
#include "platform/wayland/blitter.h"
#include "platform/ws/blitter.h"
#include "platform/ws/canvas2d.h"
#include "support/run_record.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

// Each callback gets the window back from the user data pointer given when its listener was added,
// so the window must outlive its proxies; the destructor destroys them first. The listener tables
// are static because libwayland keeps the pointer it is given and does not copy the table.
struct WindowEvents {
    static WaylandWindow& of(void* data) { return *static_cast<WaylandWindow*>(data); }

    // Only records what was said. The states array is the complete current set, so the flag starts
    // at false and a configure without the full-screen entry means the state is gone.
    static void toplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
        WaylandWindow& w = of(data);
        w.pendingWidth_ = width;
        w.pendingHeight_ = height;
        w.pendingFullScreen_ = false;
        const auto* s = static_cast<const uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
            if (s[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) w.pendingFullScreen_ = true;
        }
    }
    // The handler may release what a wait in progress uses (the program's
    // surfaces): it runs from the event loop.
    static void toplevelClose(void* data, xdg_toplevel*) {
        WaylandWindow& w = of(data);
        w.closeRequested_ = true;
        // The shared flag is copied into the closure and tested before w is touched: the window
        // may have been destroyed between queuing and running, and w would then dangle.
        w.connection_.defer([&w, alive = w.alive_] {
            if (*alive && w.closeHandler_) w.closeHandler_();
        });
    }
    static void configureBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
    static void wmCapabilities(void*, xdg_toplevel*, wl_array*) {}
    static constexpr xdg_toplevel_listener toplevelListener{toplevelConfigure, toplevelClose, configureBounds,
                                                            wmCapabilities};

    static void surfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
        WaylandWindow& w = of(data);
        // The acknowledgement has to precede the next commit, which is then taken as drawn for
        // this configure.
        xdg_surface_ack_configure(surface, serial);
        // 0 leaves the size to the client: the size asked, or for a full-
        // screen window the output's.
        const Output* out = w.shownOn();
        int width = w.pendingWidth_, height = w.pendingHeight_;
        // For example, a configure of 0x0 for a window that asked for 800x600 gives 800x600, but
        // 640x480 if it wants full screen on a 640x480 output. One zero dimension is enough to
        // replace both.
        if (width <= 0 || height <= 0) {
            width = w.askedWidth_;
            height = w.askedHeight_;
            if (w.wantFullScreen_ && out) {
                width = out->width;
                height = out->height;
            }
        }
        w.width_ = width;
        w.height_ = height;
        // Sticky for the span: regaining the state before the span ends does not clear it. Windows
        // that were not opened full screen are exempt.
        if (w.inSpan_ && w.wantFullScreen_ && !w.pendingFullScreen_) w.fullScreenLostInSpan_ = true;
        w.fullScreenState_ = w.pendingFullScreen_;
        w.configured_ = true;
        // Comes last because the placement is derived from the size and full-screen state just
        // stored.
        w.updatePlacement();
    }
    static constexpr xdg_surface_listener surfaceListener{surfaceConfigure};

    // The output the window is shown on, once the compositor says.
    static void enter(void* data, wl_surface*, wl_output* output) {
        WaylandWindow& w = of(data);
        w.output_ = output;
        w.updatePlacement();
    }
    static void leave(void* data, wl_surface*, wl_output* output) {
        WaylandWindow& w = of(data);
        // The enter for a new output may arrive before the leave for the old one, so a leave
        // clears the output only if it is still the current one.
        if (w.output_ == output) w.output_ = nullptr;
    }
    static constexpr wl_surface_listener wlSurfaceListener{enter, leave};
};

// Creates the objects and sends the requests but commits nothing; show() does that. The role and
// the listeners are in place before then, so the first configure is not missed.
WaylandWindow::WaylandWindow(Connection& connection, const ws::WindowRequest& request)
    : connection_(connection),
      wantFullScreen_(request.fullScreen),
      askedWidth_(request.width),
      askedHeight_(request.height) {
    surface_ = wl_compositor_create_surface(connection.compositor());
    wl_surface_add_listener(surface_, &WindowEvents::wlSurfaceListener, this);
    xdgSurface_ = xdg_wm_base_get_xdg_surface(connection.wmBase(), surface_);
    xdg_surface_add_listener(xdgSurface_, &WindowEvents::surfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &WindowEvents::toplevelListener, this);
    xdg_toplevel_set_title(toplevel_, request.caption ? request.caption : "");
    xdg_toplevel_set_app_id(toplevel_, request.className ? request.className : request.caption ? request.caption : "");
    // The compositor picks the output: Wayland gives clients no say in
    // where their windows go beyond asking for one by name.
    if (request.screen > 0) {
        int n = 0;
        for (const auto& o : connection.outputs()) {
            // Counts described outputs only: with request.screen 1 and outputs described,
            // undescribed, described, the third is taken. If none matches, the pointer stays null
            // and the compositor chooses.
            if (o->described && n++ == request.screen) fullScreenOn_ = o->proxy;
        }
    }
    if (wantFullScreen_) xdg_toplevel_set_fullscreen(toplevel_, fullScreenOn_);
    // Maximised: the size the compositor's first configure gives (the
    // output less its panels).
    else if (request.maximised) xdg_toplevel_set_maximized(toplevel_);
    // Provisional, so that the size and placement hold something until the first configure
    // replaces them.
    width_ = askedWidth_;
    height_ = askedHeight_;
    updatePlacement();
}

// Order matters: the flag drops first so a queued close handler does nothing, the swapchain goes
// while its surface still exists, and xdg-shell requires the toplevel to go before its xdg_surface
// and that before the wl_surface.
WaylandWindow::~WaylandWindow() {
    *alive_ = false;
    firstFrame_.reset();
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    if (surface_) wl_surface_destroy(surface_);
    wl_display_flush(connection_.display());
}

void WaylandWindow::show() {
    wl_surface_commit(surface_);
    wl_display_flush(connection_.display());
}

void WaylandWindow::waitUntilMapped() {
    if (mapped_) return;
    // Attaching a buffer before the first configure is a protocol error. If the wait fails, the
    // window stays unmapped and mapped() tells the caller.
    if (!connection_.dispatchUntil([&] { return configured_; }, -1)) return;
    firstFrame_ = std::make_unique<ShmSwapchain>(connection_, surface_, width_, height_, 1);
    if (firstFrame_->ok()) {
        const ShmSwapchain::Frame frame = firstFrame_->acquire(false);
        std::memset(frame.pixels, 0, size_t(firstFrame_->strideBytes()) * size_t(height_));
        firstFrame_->present(frame, true);
        mapped_ = firstFrame_->waitForFrame();
    }
    if (mapped_ && connection_.hasKeyboard()) {
        // The result is ignored: a window that gets no focus within the second still counts as
        // mapped.
        connection_.dispatchUntil([&] { return connection_.keyboardFocus() == surface_; }, 1000);
    }
}

// wantFullScreen_ keeps what the window was opened with, so a full-screen window taken out of the
// state by this call still reports notFullScreen for its spans.
void WaylandWindow::setFullScreen(bool fullScreen) {
    if (fullScreen) xdg_toplevel_set_fullscreen(toplevel_, fullScreenOn_);
    else xdg_toplevel_unset_fullscreen(toplevel_);
    wl_display_flush(connection_.display());
}

void WaylandWindow::setCaption(const char* caption) {
    xdg_toplevel_set_title(toplevel_, caption ? caption : "");
    wl_display_flush(connection_.display());
}

// Null when the connection has no output to offer, so callers test the result.
const Output* WaylandWindow::shownOn() const {
    wl_output* on = output_ ? output_ : fullScreenOn_;
    for (const auto& o : connection_.outputs()) {
        if (o->proxy == on && o->described) return o.get();
    }
    return connection_.firstOutput();
}

void WaylandWindow::updatePlacement() {
    placement_.x = placement_.y = 0;
    placement_.width = width_;
    placement_.height = height_;
    const Output* out = shownOn();
    placement_.screenWidth = out ? out->width : 0;
    placement_.screenHeight = out ? out->height : 0;
    placement_.onScreen = true;
    placement_.coversMonitor = fullScreenState_ && out && width_ == out->width && height_ == out->height;
    // A Wayland compositor always composes its outputs from the clients'
    // buffers.
    placement_.redirected = true;
}

void WaylandWindow::framesNotShown() {
    if (inSpan_) framesNotShownInSpan_ = true;
}

void WaylandWindow::beginTimedSpan() {
    inSpan_ = true;
    framesNotShownInSpan_ = false;
    // A span that begins outside the wanted state is already at fault, even if the state arrives
    // while it runs.
    fullScreenLostInSpan_ = wantFullScreen_ && !fullScreenState_;
}

// Hidden frames take precedence when both faults occurred. viewFaultSeen_ is not reset by later
// spans, so one bad span marks the whole run.
support::ViewFault WaylandWindow::endTimedSpan() {
    inSpan_ = false;
    const auto fault = framesNotShownInSpan_   ? support::ViewFault::hidden
                       : fullScreenLostInSpan_ ? support::ViewFault::notFullScreen
                                               : support::ViewFault::none;
    if (fault != support::ViewFault::none) viewFaultSeen_ = true;
    return fault;
}

// The blitter receives this object while it is still being constructed. connection_ is declared
// before blitter_, so it is already set, and it is destroyed after the blitter.
WaylandWindowSystem::WaylandWindowSystem(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)), blitter_(std::make_unique<WaylandBlitter>(*this)) {}

ScreenFacts WaylandWindowSystem::screenFacts() { return screenFactsOf(0); }

ScreenFacts WaylandWindowSystem::screenFactsOf(int screen) {
    const Output* chosen = connection_->firstOutput();
    int n = 0;
    for (const auto& o : connection_->outputs()) {
        if (o->described && n++ == screen) chosen = o.get();
    }
    ScreenFacts facts;
    if (const Output* out = chosen) {
        facts.x = out->x;
        facts.y = out->y;
        facts.width = out->width;
        facts.height = out->height;
        // Rounds to the nearest hertz: 59940 mHz gives 60440 / 1000 = 60.
        facts.refreshHz = (out->refreshMilliHz + 500) / 1000;
    }
    facts.depth = 24;
    facts.bitsPerPixel = 32;
    return facts;
}

std::unique_ptr<ws::MainWindow> WaylandWindowSystem::openWindow(const ws::WindowRequest& request) {
    // The window keeps a reference to the connection and flushes it when destroyed, so it must be
    // destroyed before this window system.
    return std::make_unique<WaylandWindow>(*connection_, request);
}

int16_t WaylandWindowSystem::escapeKeyState() {
    connection_->dispatchPending();
    return connection_->escape().take();
}

int16_t WaylandWindowSystem::escapeKeyStateFromServer() {
    // Earlier presses are dropped before the round trip, so what is taken afterwards rests on
    // events handled from here on.
    connection_->escape().forgetPresses();
    connection_->roundtrip();
    return connection_->escape().take();
}

void WaylandWindowSystem::setMessageBoxes(MessageBoxFunction show, std::function<void()> dismiss) {
    showBox_ = std::move(show);
    dismissBoxes_ = std::move(dismiss);
}

std::string WaylandWindowSystem::boxDisplay() {
    if (!showBox_) return {};
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    return std::string(wayland && *wayland ? wayland : "wayland-0") + ", through XWayland " + (x ? x : "");
}

void WaylandWindowSystem::dismissMessageBoxes() {
    if (dismissBoxes_) dismissBoxes_();
}

Answer WaylandWindowSystem::messageBox(const char* caption, const char* text, Buttons buttons, Icon icon) {
    if (showBox_) return showBox_(caption, text, buttons, icon);
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::OkCancel: return Answer::Cancel;
        case Buttons::YesNo: return Answer::No;
    }
    return Answer::Ok;
}

// A signal outranks the rest: SIGTERM, 15, gives 143. A failed connection turns any status but 4
// into 3. Otherwise a view fault turns 0 into 4, while another nonzero status is kept.
int WaylandWindowSystem::endStatus(const char* program, const ws::MainWindow* window, int status) {
    if (const int sig = platform::terminationSignal()) {
        std::fprintf(stderr, "%s: ended by signal %d\n", program, sig);
        return 128 + sig;
    }
    if (connection_->failed()) {
        std::fprintf(stderr, "%s: the Wayland connection ended (%s); the results may not be sound\n", program,
                     connection_->errorText().c_str());
        return status == 4 ? 4 : 3;
    }
    return status == 4 || (status == 0 && window && window->viewFaultSeen()) ? 4 : status;
}

std::unique_ptr<ws::WindowSystem> openWindowSystem() {
    std::string why;
    auto connection = Connection::open(why);
    if (!connection) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return nullptr;
    }
    return std::make_unique<WaylandWindowSystem>(std::move(connection));
}

// The qualified name reaches the process-wide function; unqualified, this method would call
// itself.
int WaylandWindowSystem::terminationSignal() { return platform::terminationSignal(); }

void WaylandWindowSystem::endForLostDisplay(const char* program) {
    std::fprintf(stderr, "%s: the Wayland compositor went away (%s)\n", program, connection_->errorText().c_str());
    if (void (*cleanup)() = lostCleanup_) {
        // Cleared before the call, so a cleanup that ends up here again is not run a second time.
        lostCleanup_ = nullptr;
        cleanup();
    }
    std::exit(kNoDisplayStatus);
}

void WaylandWindowSystem::dispatchPending() {
    connection_->dispatchPending();
    connection_->runDeferred();
}

void WaylandWindowSystem::waitAndDispatch() {
    // With a handler already queued, blocking for new events could leave it waiting indefinitely,
    // so the wait is skipped.
    if (!connection_->hasDeferred()) connection_->waitAndDispatch();
    connection_->runDeferred();
}

void WaylandWindowSystem::flush() {
    if (!connection_->failed()) wl_display_flush(connection_->display());
}

ws::Blitter& WaylandWindowSystem::blitter() { return *blitter_; }

void WaylandWindowSystem::describeDisplay(support::RunRecord& record) {
    nlohmann::json out = nlohmann::json::object();
    out["server"] = "wayland";
    out["compositor"] = connection_->compositorName();
    out["protocols"] = connection_->protocolsInUse();
    const ScreenFacts s = screenFacts();
    out["screen"] = {{"width", s.width}, {"height", s.height}};
    out["depth"] = s.depth;
    out["bits_per_pixel"] = s.bitsPerPixel;
    // Left out of the record when the rate is unknown or rounds to 0.
    if (s.refreshHz > 0) out["refresh_hz"] = s.refreshHz;
    record.setSetup("display", std::move(out));
}

}  // namespace platform::wayland
