#include "platform/x11/window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/monitors.h"
#include "platform/x11/signals.h"

namespace platform {

namespace {

// A window whose own drawing does nothing but draw its controls (a menu
// bar, when it has one), so FLTK never paints over what the program drew;
// Escape does not close it.
class PlainWindow : public Fl_Window {
public:
    PlainWindow(int x, int y, int w, int h, const char* caption) : Fl_Window(x, y, w, h, caption) {}
    void draw() override { draw_children(); }
    // With nothing to draw, FLTK is not even made to set up its drawing
    // state for the window (its shared GC belongs to one screen).
    void flush() override {
        if (children()) Fl_Window::flush();
    }
};

// The program windows alive, for closing them all on a signal.
std::vector<ProgramWindow*> gWindows;

}  // namespace

struct ProgramWindowAccess {
    // Sees every X event before FLTK does. When something else destroys the
    // window, FLTK must not touch it again (it would crash tidying up a
    // window that is gone), so the event stops here and counts as closing.
    static int onSystemEvent(void* event, void* data) {
        auto* self = static_cast<ProgramWindow*>(data);
        const XEvent* e = static_cast<const XEvent*>(event);
        // FLTK ignores a close request for a window while a modal box is
        // up; the program must still hear it (the box is then taken down
        // by the close handler).
        if (e->type == ClientMessage && self->win_->shown() && e->xclient.window == fl_xid(self->win_) &&
            Fl::modal() && Fl::modal() != self->win_ && e->xclient.format == 32 &&
            static_cast<Atom>(e->xclient.data.l[0]) == XInternAtom(fl_display, "WM_DELETE_WINDOW", False)) {
            requestClose(*self);
            return 1;
        }
        if (e->type != DestroyNotify || !self->win_->shown() || e->xdestroywindow.window != fl_xid(self->win_))
            return 0;
        self->destroyed_ = true;
        self->closeRequested_ = true;
        if (self->closeHandler_) self->closeHandler_();
        return 1;
    }

    static void requestClose(ProgramWindow& w) {
        if (w.closeRequested_) return;
        w.closeRequested_ = true;
        if (w.closeHandler_) w.closeHandler_();
    }

    static void onCallback(Fl_Widget*, void* data) {
        auto* self = static_cast<ProgramWindow*>(data);
        // FLTK calls a window's callback for the Escape key too; only a
        // real close request counts.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        self->closeRequested_ = true;
        if (self->closeHandler_) self->closeHandler_();
    }
};

ProgramWindow::ProgramWindow(int x, int y, int width, int height, const char* caption)
    : ProgramWindow(new PlainWindow(x, y, width, height, caption)) {}

ProgramWindow::ProgramWindow(Fl_Window* window) : win_(window) {
    win_->end();
    win_->callback(&ProgramWindowAccess::onCallback, this);
    Fl::add_system_handler(&ProgramWindowAccess::onSystemEvent, this);
    gWindows.push_back(this);
}

bool ProgramWindow::closeRequested() const {
    return closeRequested_ || (terminationSignal() != 0 && terminationClosesWindows());
}

bool ProgramWindow::closePending() const {
    if (closeRequested()) return true;
    if (!win_->shown()) return false;
    struct Look {
        Window window;
        Atom deleteAtom;
        bool found;
    } look{fl_xid(win_), XInternAtom(fl_display, "WM_DELETE_WINDOW", True), false};
    auto match = [](Display*, XEvent* e, XPointer data) -> Bool {
        auto* l = reinterpret_cast<Look*>(data);
        if (e->type == DestroyNotify && e->xdestroywindow.window == l->window) l->found = true;
        if (e->type == ClientMessage && e->xclient.window == l->window && e->xclient.format == 32 &&
            static_cast<Atom>(e->xclient.data.l[0]) == l->deleteAtom)
            l->found = true;
        return False;  // nothing is taken from the queue
    };
    XEvent ev;
    XCheckIfEvent(fl_display, &ev, match, reinterpret_cast<XPointer>(&look));
    return look.found;
}

void closeAllProgramWindows() {
    for (ProgramWindow* w : std::vector<ProgramWindow*>(gWindows)) ProgramWindowAccess::requestClose(*w);
}

ProgramWindow::~ProgramWindow() {
    Fl::remove_system_handler(&ProgramWindowAccess::onSystemEvent);
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), this), gWindows.end());
    // A window destroyed from outside is left to the process's end: FLTK
    // cannot take it down any more.
    if (destroyed_) return;
    win_->hide();
    delete win_;
}

void ProgramWindow::setScreen(int screen) { screen_ = screen; }

void ProgramWindow::requestFullScreen() {
    // Full screen on the primary monitor: the window starts there with its
    // size, a window manager is asked for that monitor alone
    // (_NET_WM_FULLSCREEN_MONITORS through FLTK's screen of the same
    // rectangle), and without one FLTK covers the screen the window is on.
    const ScreenFacts monitor = screenFacts(screen_);
    win_->resize(monitor.x, monitor.y, monitor.width, monitor.height);
    fullScreen_ = true;
    // FLTK's screens are those of the default X screen; on another one the
    // window is placed and sized on its primary monitor.
    if (screen_ >= 0 && screen_ != xScreen()) return;
    std::vector<MonitorRect> screens;
    for (int i = 0; i < Fl::screen_count(); ++i) {
        MonitorRect r;
        Fl::screen_xywh(r.x, r.y, r.width, r.height, i);
        screens.push_back(r);
    }
    const int index = matchingScreenIndex(screens, {monitor.x, monitor.y, monitor.width, monitor.height, true});
    if (index >= 0) win_->fullscreen_screens(index, index, index, index);
    win_->fullscreen();
    fullScreen_ = true;
}

void ProgramWindow::setBorderless() { win_->border(0); }

void ProgramWindow::setBlackBackground() { blackBackground_ = true; }

int ProgramWindow::screenOfWindow() const {
    XWindowAttributes attrs;
    if (XGetWindowAttributes(xDisplay(), fl_xid(win_), &attrs) && attrs.screen)
        return XScreenNumberOfScreen(attrs.screen);
    return xScreen();
}

void ProgramWindow::show() {
    Display* d = xDisplay();
    if (screen_ >= 0 && screen_ != fl_screen) {
        // FLTK makes its windows on fl_screen with fl_visual and
        // fl_colormap: this one is made on its own screen, and the others
        // (message boxes) stay where FLTK's drawing state belongs.
        XVisualInfo want{};
        want.visualid = XVisualIDFromVisual(DefaultVisual(d, screen_));
        want.screen = screen_;
        int count = 0;
        XVisualInfo* info = XGetVisualInfo(d, VisualIDMask | VisualScreenMask, &want, &count);
        const int savedScreen = fl_screen;
        XVisualInfo* savedVisual = fl_visual;
        const Colormap savedColormap = fl_colormap;
        if (info) {
            fl_screen = screen_;
            fl_visual = info;
            fl_colormap = programColormap(screen_);
        }
        win_->show();
        fl_screen = savedScreen;
        fl_visual = savedVisual;
        fl_colormap = savedColormap;
        // FLTK keeps no pointer to the visual of a window it has made.
        if (info) XFree(info);
    } else {
        win_->show();
    }
    // No background, so the server never clears what a test drew, and no
    // backing store: on many servers it redirects the window into a pixmap
    // and every request then costs a copy more. What a covered window
    // loses, the program's paint handler draws again.
    XSetWindowAttributes attrs;
    attrs.backing_store = NotUseful;
    attrs.background_pixmap = None;
    if (blackBackground_) {
        // The server paints what is uncovered black, and nothing else.
        attrs.background_pixel = blackPixelOf(screenOfWindow());
        XChangeWindowAttributes(d, fl_xid(win_), CWBackingStore | CWBackPixel, &attrs);
        XClearWindow(d, fl_xid(win_));
    } else {
        XChangeWindowAttributes(d, fl_xid(win_), CWBackingStore | CWBackPixmap, &attrs);
    }
    if (client_) XChangeWindowAttributes(d, fl_xid(client_), CWBackingStore | CWBackPixmap, &attrs);
    adoptLinearColours(fl_xid(win_));
    // A full-screen window on a server without a window manager is made
    // override-redirect, and FLTK then leaves it without a name; scripts
    // and tools find windows by name and class.
    if (win_->label()) XStoreName(d, fl_xid(win_), win_->label());
    if (win_->xclass()) {
        XClassHint hint;
        hint.res_name = const_cast<char*>(win_->xclass());
        hint.res_class = const_cast<char*>(win_->xclass());
        XSetClassHint(d, fl_xid(win_), &hint);
    }
    // Without a window manager nobody else sizes a full-screen window: it
    // covers exactly the primary monitor even where FLTK's idea of the
    // screens differs from XRandR's monitors.
    if (fullScreen_ && (!windowManagerRunning() || (screen_ >= 0 && screen_ != xScreen()))) {
        const ScreenFacts monitor = screenFacts(screen_);
        if (win_->x() != monitor.x || win_->y() != monitor.y || win_->w() != monitor.width ||
            win_->h() != monitor.height) {
            win_->resize(monitor.x, monitor.y, monitor.width, monitor.height);
            XMoveResizeWindow(d, fl_xid(win_), monitor.x, monitor.y, monitor.width, monitor.height);
        }
    }
}

void ProgramWindow::waitUntilMapped() {
    Display* d = xDisplay();
    const Window w = fl_xid(win_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    XWindowAttributes attrs;
    for (;;) {
        XGetWindowAttributes(d, w, &attrs);
        if (attrs.map_state == IsViewable || std::chrono::steady_clock::now() > deadline) break;
        Fl::wait(0.02);
    }
    if (attrs.map_state == IsViewable) {
        XErrorTrap trap;  // a window manager may refuse; that is harmless
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        XRaiseWindow(d, w);
    }
}

void ProgramWindow::setCaption(const char* caption) { win_->copy_label(caption); }

void ProgramWindow::setClassName(const char* name) { win_->xclass(name); }

void ProgramWindow::setIcon(const unsigned char* rgb, int w, int h) {
    const Fl_RGB_Image icon(rgb, w, h, 3);
    win_->icon(&icon);  // FLTK keeps a copy
}

void ProgramWindow::setCursorHidden(bool hidden) { win_->cursor(hidden ? FL_CURSOR_NONE : FL_CURSOR_DEFAULT); }

Window ProgramWindow::xid() const { return fl_xid(client_ ? client_ : win_); }
void ProgramWindow::adoptMenuBar(Fl_Widget* menuBar, Fl_Window* drawingArea) {
    menuBar_ = menuBar;
    client_ = drawingArea;
}
int ProgramWindow::menuBarHeight() const { return menuBar_ ? menuBar_->h() : 0; }
int ProgramWindow::width() const { return (client_ ? client_ : win_)->w(); }
int ProgramWindow::height() const { return (client_ ? client_ : win_)->h(); }
bool ProgramWindow::shown() const { return win_->shown(); }

void ProgramWindow::onClose(std::function<void()> handler) { closeHandler_ = std::move(handler); }

bool eventsPending() { return Fl::ready() != 0; }
void dispatchPending() { Fl::check(); }
void waitAndDispatch() { Fl::wait(); }

bool windowIsPlain(Window window, std::string& reason) {
    Display* d = xDisplay();
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, window, &attrs)) {
        reason = "the window cannot be read";
        return false;
    }
    if (attrs.backing_store != NotUseful) {
        reason = "the window has backing store";
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", XScreenNumberOfScreen(attrs.screen));
    if (XGetSelectionOwner(d, XInternAtom(d, name, False)) != None) {
        reason = "a compositing manager redirects the windows of this screen";
        return false;
    }
    return true;
}

int runEndStatus(const char* program, const ProgramWindow* window, int status) {
    if (const int sig = terminationSignal()) {
        std::fprintf(stderr, "%s: ended by signal %d\n", program, sig);
        return 128 + sig;
    }
    if (window && window->destroyed()) {
        std::fprintf(stderr, "%s: another program destroyed the window; the run ends\n", program);
        return 3;
    }
    if (xErrorCount() > 0) {
        std::fprintf(stderr, "%s: the X server reported errors; the results may not be sound\n", program);
        return 3;
    }
    return status;
}

}  // namespace platform
