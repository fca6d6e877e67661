/*
 * Presents one X display connection as the program's window system, mostly by passing calls on to
 * the platform library's free functions. The adapter has no fields of its own: methods that need
 * the connection look it up through xDisplay() and cope with finding none. An adapter is made here
 * only once openDisplay has succeeded, and its windows are configured but left for the caller to
 * show.
 */
#include "platform/x11/window_system.h"

#include "platform/process/signals.h"
#include "platform/ui/message_box.h"
#include "platform/x11/blit.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/window.h"
#include "support/run_record.h"
#include "platform/x11/run_record_x11.h"

namespace platform::x11 {

namespace {

class X11WindowSystem final : public ws::WindowSystem {
public:
    const char* name() const override { return "x11"; }
    ScreenFacts screenFacts() override { return platform::screenFacts(); }
    ScreenFacts screenFactsOf(int screen) override { return platform::screenFacts(screen); }

    // Optional parts of the request reach ProgramWindow only when they are set. A negative screen
    // or a null className skips its setter, while screen 0 is a real choice and is passed on.
    std::unique_ptr<ws::MainWindow> openWindow(const ws::WindowRequest& r) override {
        auto window = std::make_unique<ProgramWindow>(r.x, r.y, r.width, r.height, r.caption);
        if (r.screen >= 0) window->setScreen(r.screen);
        if (r.className) window->setClassName(r.className);
        if (r.fullScreen) window->requestFullScreen();
        if (r.borderless) window->setBorderless();
        if (r.blackBackground) window->setBlackBackground();
        if (r.maximised) window->setMaximised();
        // One size is passed for both dimensions, so the icon's pixels must form a square.
        if (r.iconRgb && r.iconSize > 0) window->setIcon(r.iconRgb, r.iconSize, r.iconSize);
        return window;
    }
    ws::Canvas2D& canvas2d() override { return x11Canvas2D(); }

    int16_t escapeKeyState() override { return platform::escapeKeyState(); }
    int16_t escapeKeyStateFromServer() override { return platform::escapeKeyStateFromServer(); }
    bool eventsPending() override { return platform::eventsPending(); }
    void dispatchPending() override { platform::dispatchPending(); }
    void waitAndDispatch() override { platform::waitAndDispatch(); }
    int terminationSignal() override { return platform::terminationSignal(); }
    unsigned long errorCount() override { return xErrorCount(); }
    std::string firstErrorText() override { return firstXErrorText(); }
    void flush() override {
        // XFlush sends the buffered requests without waiting for the server to handle them; it
        // needs an open display, hence the test.
        if (Display* d = xDisplay()) XFlush(d);
    }
    void sync() override { syncDisplay(); }
    Answer messageBox(const char* caption, const char* text, Buttons buttons, Icon icon) override {
        // A modal box takes every key the event loop hands out, also those
        // typed into the main window before the box was up: the Escape that
        // ended a run would close the box that reports it.
        platform::takeQueuedEscapeKeys();
        return platform::messageBox(caption, text, buttons, icon);
    }
    void dismissMessageBoxes() override { platform::dismissMessageBoxes(); }
    std::string boxDisplay() override {
        Display* d = xDisplay();
        // DisplayString points into Xlib's own data; the returned std::string holds a copy, so it
        // outlasts the connection.
        return d ? DisplayString(d) : "";
    }
    int endStatus(const char* program, const ws::MainWindow* window, int status) override {
        return runEndStatus(program, window, status);
    }
    ws::Blitter& blitter() override { return x11Blitter(); }
    void describeDisplay(support::RunRecord& record) override {
        if (Display* d = xDisplay()) record.setSetup("display", support::displaySetup(d));
    }
    // A plain function pointer carries no captured state, so the cleanup must reach what it needs
    // through globals.
    void onDisplayLost(void (*cleanup)()) override { setDisplayLostCleanup(cleanup); }
};

}  // namespace

std::unique_ptr<ws::WindowSystem> openWindowSystem() {
    if (!openDisplay()) return nullptr;
    return std::make_unique<X11WindowSystem>();
}

}  // namespace platform::x11
