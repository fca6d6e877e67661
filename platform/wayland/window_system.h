// The native Wayland back end of the window-system interface: the
// connection (connection.h), an xdg_toplevel for the program window, and
// the window system that opens them.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/wayland/connection.h"
#include "platform/wayland/swapchain.h"
#include "platform/ws/canvas2d.h"
#include "platform/ws/blitter.h"
#include "platform/ws/window_system.h"

struct xdg_surface;
struct xdg_toplevel;

namespace platform::wayland {

// An xdg_toplevel: full screen on the output the compositor chooses when
// asked (on the request's screen, an output, when that is not the first), its size the one the compositor configures (for a window of its
// own size, the size asked when the compositor leaves it to the program).
// The compositor tells a client neither where its window lies nor whether
// another window covers it: the placement is at 0,0 with the size of the
// output it is shown on as the screen's, and a timed span's only fault is
// a full-screen window that lost the full-screen state while it ran.
class WaylandWindow final : public ws::MainWindow {
public:
    WaylandWindow(Connection& connection, const ws::WindowRequest& request);
    ~WaylandWindow() override;
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    // Commits the surface with no buffer: the compositor answers with the
    // window's first configure.
    void show() override;
    // Waits for the first configure, shows one black frame of the size it
    // gave and returns once the compositor presented it (or called the
    // frame back); with a keyboard on the seat, also waits (a second at
    // most) for the keyboard focus.
    void waitUntilMapped() override;
    void setCaption(const char* caption) override;
    // Surfaces have no cursor of their own until a pointer enters; this
    // back end sets none, so the compositor's stays (nothing to hide).
    void setCursorHidden(bool) override {}
    void onClose(std::function<void()> handler) override { closeHandler_ = std::move(handler); }
    bool closeRequested() const override { return closeRequested_; }
    // Close requests reach the program as the event loop (or an Escape
    // poll) handles them; none waits unhandled in the queue.
    bool closePending() const override { return closeRequested_; }
    // The compositor went away (the connection failed): the window is gone.
    bool destroyed() const override { return connection_.failed(); }
    const WindowPlacement& placement() const override { return placement_; }
    void beginTimedSpan() override;
    support::ViewFault endTimedSpan() override;
    bool viewFaultSeen() const override { return viewFaultSeen_; }

    // Asks the compositor for the full-screen state (on the output it
    // chooses) or out of it; the state changes with its next configure,
    // which the window acknowledges as it comes and which applies with the
    // program's next commit (a frame of the size it gives).
    void setFullScreen(bool fullScreen);
    // The compositor stopped showing the window's frames (none presented,
    // released or called back within a wait's deadline): a span during
    // which that happened was not on view.
    void framesNotShown();
    wl_surface* surface() const { return surface_; }
    Connection& connection() const { return connection_; }
    bool fullScreenState() const { return fullScreenState_; }
    bool mapped() const { return mapped_; }

private:
    Connection& connection_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    bool wantFullScreen_ = false;
    wl_output* fullScreenOn_ = nullptr;  // the output asked for, nullptr: the compositor's choice
    int askedWidth_, askedHeight_;
    int width_ = 0, height_ = 0;
    // What the compositor's last toplevel configure said, applied when its
    // xdg_surface configure comes.
    int pendingWidth_ = 0, pendingHeight_ = 0;
    bool pendingFullScreen_ = false;
    bool fullScreenState_ = false;
    bool configured_ = false;
    bool mapped_ = false;
    bool closeRequested_ = false;
    bool fullScreenLostInSpan_ = false;
    bool framesNotShownInSpan_ = false;
    bool inSpan_ = false;
    bool viewFaultSeen_ = false;
    std::function<void()> closeHandler_;
    // False once the window is gone: a close handler queued for the event
    // loop then does not run.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    WindowPlacement placement_;
    std::unique_ptr<ShmSwapchain> firstFrame_;
    wl_output* output_ = nullptr;  // where wl_surface.enter said it is shown
    // That output, else the first one (before the compositor said).
    const Output* shownOn() const;
    void updatePlacement();
    friend struct WindowEvents;
};

class WaylandWindowSystem final : public ws::WindowSystem {
public:
    explicit WaylandWindowSystem(std::unique_ptr<Connection> connection);

    const char* name() const override { return "wayland"; }
    // The first output's current mode: its size, a 24-bit depth in 32-bit
    // pixels (XRGB8888), and the refresh it advertises (what the frames
    // really get is the frame clock's to measure).
    ScreenFacts screenFacts() override;
    std::unique_ptr<ws::MainWindow> openWindow(const ws::WindowRequest& request) override;
    // Escape from the keyboard's events: the key is known held only while
    // a window of the program has the focus (Wayland says nothing of keys
    // pressed for other clients). Each poll handles the events that have
    // arrived, without blocking.
    int16_t escapeKeyState() override;
    int16_t escapeKeyStateFromServer() override;
    // A close request's handler runs here, from the program's event loop,
    // never inside a wait of a blit or a present.
    bool eventsPending() override { return connection_->hasDeferred() || connection_->eventsPending(); }
    void dispatchPending() override;
    void waitAndDispatch() override;
    // A broken connection or a protocol error ends a Wayland client's
    // connection, so there is at most one.
    unsigned long errorCount() override { return connection_->failed() ? 1 : 0; }
    std::string firstErrorText() override { return connection_->errorText(); }
    // FLTK 1.3 draws its boxes through X only. Where an X server is there
    // too (XWayland), start-up hands this back end the X boxes
    // (setMessageBoxes), which keeps it free of X itself; with no X server
    // a box is its text on standard error and the answer the one that
    // changes nothing (Ok, Cancel, No), so an unattended run loses nothing.
    using MessageBoxFunction = std::function<Answer(const char*, const char*, Buttons, Icon)>;
    void setMessageBoxes(MessageBoxFunction show, std::function<void()> dismiss);
    Answer messageBox(const char* caption, const char* text, Buttons buttons, Icon icon) override;
    void dismissMessageBoxes() override;
    // The compositor's display, where the X boxes show through XWayland;
    // empty with none (a box is answered at once).
    std::string boxDisplay() override;
    // The status as the X11 back end gives it, from the window's view and
    // the connection: 3 when the compositor went away or sent a protocol
    // error, 4 for a span not all on view, 128 + the signal that ended the
    // run.
    int endStatus(const char* program, const ws::MainWindow* window, int status) override;

    // Output n as screen n (the outputs described, in the compositor's
    // order); a number with no output gives the first.
    ScreenFacts screenFactsOf(int screen) override;
    void flush() override;
    void sync() override { connection_->roundtrip(); }
    // The signal the process's handlers caught (platform/process): the
    // program installs them at start-up as on X.
    int terminationSignal() override;
    // The blit surfaces on wl_shm buffers (blitter.h): a display driver
    // an output.
    ws::Blitter& blitter() override;
    // What the 2D programs draw with: contexts that draw on the client and
    // commit frames (canvas2d.h).
    ws::Canvas2D& canvas2d() override;
    // The record's display: server "wayland", the compositor (its process
    // name), the protocols in use and the output's mode.
    void describeDisplay(support::RunRecord& record) override;

    Connection& connection() { return *connection_; }

    // The cleanup to run when the compositor went away, as on X.
    void onDisplayLost(void (*cleanup)()) override { lostCleanup_ = cleanup; }
    // The compositor went away (the connection failed) while the program
    // drew: says so on standard error, runs that cleanup and ends the
    // program with status 2, as a lost X server does.
    [[noreturn]] void endForLostDisplay(const char* program);

private:
    std::unique_ptr<Connection> connection_;
    void (*lostCleanup_)() = nullptr;
    std::unique_ptr<ws::Blitter> blitter_;
    MessageBoxFunction showBox_;
    std::function<void()> dismissBoxes_;
};

// Connects to the compositor WAYLAND_DISPLAY names and returns its window
// system, or nullptr after saying why on standard error when none answers.
std::unique_ptr<ws::WindowSystem> openWindowSystem();

}  // namespace platform::wayland
