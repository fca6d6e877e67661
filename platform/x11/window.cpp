#include "platform/x11/window.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include "platform/process/signals.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/monitors.h"
#include "platform/x11/run_record_x11.h"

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

Atom gNetWmState = None, gNetWmStateHidden = None, gWmState = None;

// Where the X events that tell a watched window's view go: its track, and
// the flags for what must be read from the server outside a timed span.
struct ViewFeed {
    Window watched;
    Window root;
    ViewTrack* track;
    bool* propertyChanged;
    bool* configured;
};

using Own = ViewTrack::OwnEvent;

Visibility visibilityOf(int state) {
    if (state == VisibilityUnobscured) return Visibility::unobscured;
    if (state == VisibilityPartiallyObscured) return Visibility::partiallyObscured;
    return Visibility::fullyObscured;
}

// The events of the watched window, and the map state of the program's
// other top-level windows (FLTK asks each of them for its own structure
// events; its child windows get none).
void feedView(const XEvent& e, const ViewFeed& f) {
    const unsigned long serial = e.xany.serial;
    switch (e.type) {
        case VisibilityNotify:
            if (e.xvisibility.window == f.watched) f.track->visibility(serial, visibilityOf(e.xvisibility.state));
            break;
        case MapNotify:
            if (e.xmap.window == f.watched) f.track->mapped(serial, true);
            else if (e.xmap.event == e.xmap.window) f.track->ownWindow(serial, e.xmap.window, Own::mapped);
            break;
        case UnmapNotify:
            if (e.xunmap.window == f.watched) f.track->mapped(serial, false);
            else if (e.xunmap.event == e.xunmap.window) f.track->ownWindow(serial, e.xunmap.window, Own::unmapped);
            break;
        case DestroyNotify:
            if (e.xdestroywindow.window != f.watched && e.xdestroywindow.event == e.xdestroywindow.window)
                f.track->ownWindow(serial, e.xdestroywindow.window, Own::destroyed);
            break;
        case ReparentNotify:
            // A window manager put one of the program's windows into its frame.
            if (e.xreparent.window != f.watched && e.xreparent.event == e.xreparent.window &&
                e.xreparent.parent != f.root)
                f.track->ownWindow(serial, e.xreparent.window, Own::framed);
            break;
        case PropertyNotify:
            if (e.xproperty.window == f.watched &&
                (e.xproperty.atom == gNetWmState || e.xproperty.atom == gWmState))
                *f.propertyChanged = true;
            break;
        case ConfigureNotify:
            if (e.xconfigure.window == f.watched) *f.configured = true;
            break;
        default: break;
    }
}

// Feeds every event waiting in the queue to the feed, leaving them there for
// the event loop (XCheckIfEvent hands each event to the predicate once, and
// reads what has arrived on the connection).
void feedQueuedEvents(Display* d, const ViewFeed& feed) {
    auto predicate = [](Display*, XEvent* e, XPointer data) -> Bool {
        feedView(*e, *reinterpret_cast<const ViewFeed*>(data));
        return False;
    };
    XEvent ignored;
    XCheckIfEvent(d, &ignored, predicate, reinterpret_cast<XPointer>(const_cast<ViewFeed*>(&feed)));
}

bool serialBefore(unsigned long a, unsigned long b) { return static_cast<long>(a - b) < 0; }

}  // namespace

struct ProgramWindowAccess {
    // Sees every X event before FLTK does. When something else destroys the
    // window, FLTK must not touch it again (it would crash tidying up a
    // window that is gone), so the event stops here and counts as closing.
    static int onSystemEvent(void* event, void* data) {
        auto* self = static_cast<ProgramWindow*>(data);
        const XEvent* e = static_cast<const XEvent*>(event);
        if (self->watched_ != None)
            feedView(*e, {self->watched_, self->watchedRoot_, &self->view_, &self->viewPropertyChanged_,
                          &self->configured_});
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

void hideModalWindows() {
    // Hiding takes a window out of FLTK's list: collect first.
    std::vector<Fl_Window*> boxes;
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->modal() || w->non_modal()) boxes.push_back(w);
    for (Fl_Window* w : boxes) w->hide();
}

namespace {

// Runs in the event loop once a signal has woken it.
void onTerminationWake(int, void*) {
    drainTerminationWake();
    if (terminationClosesWindows()) closeAllProgramWindows();
    // A message box waits in a loop of its own; hiding its window answers
    // it as Escape would.
    hideModalWindows();
}

}  // namespace

void watchTerminationSignals() {
    static bool watching = false;
    if (watching) return;
    const int fd = terminationWakeFd();
    if (fd < 0) return;
    Fl::add_fd(fd, FL_READ, onTerminationWake);
    watching = true;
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

void ProgramWindow::setMaximised() { maximised_ = true; }

// Asks the window manager for the maximised state and waits a little for
// the new size, so that the program starts drawing with it.
void ProgramWindow::requestMaximised() {
    if (!windowManagerRunning()) return;
    Display* d = xDisplay();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = fl_xid(win_);
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // add
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 1;  // from an application
    XSendEvent(d, RootWindow(d, xScreen()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    const int width = win_->w(), height = win_->h();
    for (int i = 0; i < 50 && win_->w() == width && win_->h() == height; ++i) Fl::wait(0.02);
}

int ProgramWindow::screenOfWindow() const {
    XWindowAttributes attrs;
    if (XGetWindowAttributes(xDisplay(), fl_xid(win_), &attrs) && attrs.screen)
        return XScreenNumberOfScreen(attrs.screen);
    return xScreen();
}

void ProgramWindow::show() {
    Display* d = xDisplay();
    if (maximised_) {
        // A window manager may size a maximised window to the monitor less
        // its panels and the window's frame, so the caption stays on screen.
        for (int i = 0; i < win_->children(); ++i)
            if (Fl_Window* area = win_->child(i)->as_window()) win_->resizable(area);
        win_->size_range(320, 240);
    }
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
    watchView();
}

void ProgramWindow::watchView() {
    Display* d = xDisplay();
    const Window w = fl_xid(win_);
    if (!d || w == None || w == watched_) return;
    if (gNetWmState == None) {
        gNetWmState = XInternAtom(d, "_NET_WM_STATE", False);
        gNetWmStateHidden = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
        gWmState = XInternAtom(d, "WM_STATE", False);
    }
    // FLTK's own events stay selected; the window's visibility, its
    // structure and its properties are added.
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, w, &attrs)) return;
    XSelectInput(d, w, attrs.your_event_mask | VisibilityChangeMask | StructureNotifyMask | PropertyChangeMask);
    watched_ = w;
    watchedRoot_ = attrs.root;
    view_ = ViewTrack();
    placement_.redirected = support::windowsRedirected(d, XScreenNumberOfScreen(attrs.screen));
    view_.setRedirected(placement_.redirected);
    // Mapped already (FLTK maps a window as it makes it): the visibility
    // the server told on mapping went to nobody, so waitUntilMapped asks
    // for it again.
    if (attrs.map_state == IsViewable) view_.mapped(XNextRequest(d) - 1, true);
    viewPropertyChanged_ = true;
}

// The window's place on the root and what it means for its drawing: a part
// off the root is drawn nowhere on a server that draws to the screen, and a
// full-screen window that does not lie exactly on its monitor draws less
// than the monitor holds or lies elsewhere. Round trips: outside any span.
void ProgramWindow::readPlacement(bool report) {
    Display* d = xDisplay();
    configured_ = false;
    Window root = None, child = None;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(d, watched_, &root, &x, &y, &w, &h, &border, &depth)) return;
    if (!XTranslateCoordinates(d, watched_, root, 0, 0, &x, &y, &child)) return;
    XWindowAttributes rootAttrs;
    if (!XGetWindowAttributes(d, root, &rootAttrs)) return;
    WindowPlacement& p = placement_;
    const WindowPlacement before = p;
    p.x = x;
    p.y = y;
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    p.screenWidth = rootAttrs.width;
    p.screenHeight = rootAttrs.height;
    p.onScreen = x >= 0 && y >= 0 && x + p.width <= p.screenWidth && y + p.height <= p.screenHeight;
    const ScreenFacts monitor = screenFacts(screen_ >= 0 ? screen_ : XScreenNumberOfScreen(rootAttrs.screen));
    p.coversMonitor = x == monitor.x && y == monitor.y && p.width == monitor.width && p.height == monitor.height;
    using support::ViewFault;
    const ViewFault fault = fullScreen_ && !p.coversMonitor ? ViewFault::notFullScreen
                            : !p.onScreen                   ? ViewFault::offScreen
                                                            : ViewFault::none;
    view_.placement(XNextRequest(d) - 1, fault);
    const bool moved = p.x != before.x || p.y != before.y || p.width != before.width || p.height != before.height;
    if (!report && !moved) return;
    const char* program = program_invocation_short_name;
    if (fault == ViewFault::notFullScreen)
        std::fprintf(stderr,
                     "%s: the window lies at %dx%d%+d%+d, not on its monitor %dx%d%+d%+d (a panel or the window "
                     "manager kept it from full screen); the figures are not valid\n",
                     program, p.width, p.height, p.x, p.y, monitor.width, monitor.height, monitor.x, monitor.y);
    else if (fault == ViewFault::offScreen && !p.redirected)
        std::fprintf(stderr,
                     "%s: the window lies at %dx%d%+d%+d, partly off the %dx%d screen, where the X server draws "
                     "nothing; the figures are not valid\n",
                     program, p.width, p.height, p.x, p.y, p.screenWidth, p.screenHeight);
}

// _NET_WM_STATE_HIDDEN (minimised, or on another desktop) or the iconic
// WM_STATE. A round trip: outside any span.
bool ProgramWindow::readHidden() {
    Display* d = xDisplay();
    viewPropertyChanged_ = false;
    bool hidden = false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, watched_, gNetWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) hidden = hidden || atoms[i] == gNetWmStateHidden;
    }
    if (data) XFree(data);
    data = nullptr;
    if (XGetWindowProperty(d, watched_, gWmState, 0, 2, False, gWmState, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == gWmState && format == 32 && count >= 1)
        hidden = hidden || reinterpret_cast<const unsigned long*>(data)[0] == IconicState;
    if (data) XFree(data);
    return hidden;
}

// The server tells a window's visibility only when it changes, and it was
// mapped before it was asked to: a window of one pixel mapped over it and
// taken away again makes it tell. A window covered there already stays
// unknown, and so counts as covered.
void ProgramWindow::probeVisibility() {
    Display* d = xDisplay();
    const WindowPlacement& p = placement_;
    const int x = std::min(std::max(p.x, 0), std::max(p.screenWidth - 1, 0));
    const int y = std::min(std::max(p.y, 0), std::max(p.screenHeight - 1, 0));
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, watched_, &attrs)) return;
    XSetWindowAttributes over{};
    over.override_redirect = True;
    const Window probe = XCreateWindow(d, attrs.root, x, y, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect, &over);
    XMapWindow(d, probe);
    XDestroyWindow(d, probe);
    XSync(d, False);
    Fl::check();
}

void ProgramWindow::beginTimedSpan() {
    Display* d = xDisplay();
    if (!d || watched_ == None || destroyed_) return;
    view_.beginSpan(XNextRequest(d));
}

support::ViewFault ProgramWindow::endTimedSpan() {
    using support::ViewFault;
    Display* d = xDisplay();
    if (!d || watched_ == None || destroyed_) return ViewFault::none;
    const unsigned long end = XNextRequest(d);
    view_.endSpan(end);
    // Every event the server made while drawing the span came before its
    // answer to the span's last request; without such an answer, a round
    // trip brings them.
    if (serialBefore(XLastKnownRequestProcessed(d), end - 1)) XSync(d, False);
    ViewTrack seen;
    auto readQueue = [&] {
        seen = view_;
        bool propertyChanged = false, configured = false;
        feedQueuedEvents(d, {watched_, watchedRoot_, &seen, &propertyChanged, &configured});
        viewPropertyChanged_ = viewPropertyChanged_ || propertyChanged;
        configured_ = configured_ || configured;
    };
    readQueue();
    // After the program's own panel went, a window manager takes its frame
    // down a moment later: that event is awaited, briefly.
    for (int wait = 0; seen.awaitingVisibility() && wait < 10; ++wait) {
        pollfd connection{ConnectionNumber(d), POLLIN, 0};
        poll(&connection, 1, 25);
        readQueue();
    }
    seen.settleAwaiting();
    ViewFault fault = seen.spanFault();
    // The window manager's state and the window's place, as they are now:
    // they held at the span's end.
    if (viewPropertyChanged_) {
        const bool hidden = readHidden();
        view_.hidden(XNextRequest(d) - 1, hidden);
        if (hidden && fault == ViewFault::none) fault = ViewFault::hidden;
    }
    if (configured_) {
        readPlacement(false);
        const bool offScreenCounts = !placement_.redirected;
        if (fault == ViewFault::none && !placement_.onScreen && offScreenCounts) fault = ViewFault::offScreen;
        if (fault == ViewFault::none && fullScreen_ && !placement_.coversMonitor) fault = ViewFault::notFullScreen;
    }
    if (fault != ViewFault::none) viewFaultSeen_ = true;
    return fault;
}

void ProgramWindow::waitUntilMapped() {
    waitForMap();
    if (maximised_) requestMaximised();
}

void ProgramWindow::waitForMap() {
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
    // The window FLTK shows may be a new one (full screen without a window
    // manager); what the server has said of it reaches the watch.
    watchView();
    if (watched_ == None) return;
    XSync(d, False);
    Fl::check();
    readPlacement(true);
    if (attrs.map_state == IsViewable && !placement_.redirected && !view_.visibilityKnown()) probeVisibility();
    if (viewPropertyChanged_) view_.hidden(XNextRequest(d) - 1, readHidden());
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

int runEndStatus(const char* program, const ws::MainWindow* window, int status) {
    if (const int sig = terminationSignal()) {
        std::fprintf(stderr, "%s: ended by signal %d\n", program, sig);
        return 128 + sig;
    }
    if (window && window->destroyed()) {
        std::fprintf(stderr, "%s: another program destroyed the window; the run ends\n", program);
        return 3;
    }
    // A window not on view explains the errors of requests made on it (a
    // read from a window that was unmapped), so it gives the status.
    const bool notShown = status == 4 || (status == 0 && window && window->viewFaultSeen());
    if (xErrorCount() > 0) {
        std::fprintf(stderr, "%s: the X server reported errors; the results may not be sound\n", program);
        if (!notShown) return 3;
    }
    return notShown ? 4 : status;
}

}  // namespace platform
