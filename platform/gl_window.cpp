/*
 * Wraps an FLTK OpenGL window whose frames come from the program alone, and tracks how it is
 * closed, destroyed and sent the Escape key. FLTK reaches the object through two static callbacks
 * that get it as their data pointer: a system handler that sees raw X events and the widget
 * callback for close requests. Both set flags that the owner polls, and call the close handler if
 * there is one. The window has to be shown before a context can be made, and once destroyed_ is
 * set the FLTK window is no longer taken down.
 */
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include "platform/gl_window.h"

#include <chrono>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/x.H>
#include <X11/keysym.h>

#include "platform/display.h"

namespace platform {

namespace {

// Draws nothing by itself: expose events neither clear nor swap, so only
// the program's frames reach the screen.
class PlainGlWindow : public Fl_Gl_Window {
public:
    PlainGlWindow(int x, int y, int w, int h, const char* caption) : Fl_Gl_Window(x, y, w, h, caption) {
        mode(FL_RGB8 | FL_DOUBLE | FL_DEPTH | FL_OPENGL3);
    }
    void draw() override {}
    void flush() override {}
};

}  // namespace

// A friend of GlWindow, so that plain function pointers, which FLTK's callbacks require, can reach
// its private flags.
struct GlWindowAccess {
    static int onSystemEvent(void* event, void* data) {
        auto* self = static_cast<GlWindow*>(data);
        const XEvent* e = static_cast<const XEvent*>(event);
        // shown() is tested first because fl_xid() and the flags only matter for a live window.
        // Index 0 asks for the unshifted keysym, so Escape is recognised whatever modifiers are
        // held.
        if ((e->type == KeyPress || e->type == KeyRelease) && self->win_->shown() &&
            XLookupKeysym(const_cast<XKeyEvent*>(&e->xkey), 0) == XK_Escape) {
            self->escapeHeld_ = e->type == KeyPress;
            // Latches the press: a press and release between two polls leaves escapeHeld_ false,
            // but the next escapeKeyState() still reports it.
            self->escapePressed_ = self->escapePressed_ || self->escapeHeld_;
            return 0;
        }
        if (e->type != DestroyNotify || !self->win_->shown() || e->xdestroywindow.window != fl_xid(self->win_))
            return 0;
        self->destroyed_ = true;
        self->closeRequested_ = true;
        if (self->closeHandler_) self->closeHandler_();
        // Nonzero tells FLTK that the event is dealt with; the zeros above let it go on with its
        // own handling.
        return 1;
    }

    static void onCallback(Fl_Widget*, void* data) {
        auto* self = static_cast<GlWindow*>(data);
        // FLTK also runs a window's callback for an Escape nobody handled; that must not count as
        // a close request.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        self->closeRequested_ = true;
        if (self->closeHandler_) self->closeHandler_();
    }
};

GlWindow::GlWindow(int x, int y, int width, int height, const char* caption)
    : win_(new PlainGlWindow(x, y, width, height, caption)) {
    // An FLTK group makes itself the current parent when constructed; without end() widgets
    // created later would become its children.
    win_->end();
    win_->callback(&GlWindowAccess::onCallback, this);
    Fl::add_system_handler(&GlWindowAccess::onSystemEvent, this);
}

GlWindow::~GlWindow() {
    // Goes first, so the DestroyNotify that hide() may cause is not taken for an outside
    // destruction, and no event reaches a dead object.
    Fl::remove_system_handler(&GlWindowAccess::onSystemEvent);
    if (destroyed_) return;  // FLTK cannot take down a window that is gone
    destroyContext();
    win_->hide();
    delete win_;
}

void GlWindow::show() {
    win_->show();
    XSetWindowAttributes attrs;
    // Asks the server to keep the contents and paint no background, since draw() and flush()
    // repaint nothing on an expose.
    attrs.backing_store = Always;
    attrs.background_pixmap = None;
    XChangeWindowAttributes(xDisplay(), fl_xid(win_), CWBackingStore | CWBackPixmap, &attrs);
}

// Runs the event loop in steps of at most 20 ms until the window is viewable, so callbacks may run
// meanwhile. After ten seconds it gives up silently and leaves the focus alone.
void GlWindow::waitUntilMapped() {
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

void GlWindow::setCaption(const char* caption) { win_->copy_label(caption); }
void GlWindow::setCursorHidden(bool hidden) { win_->cursor(hidden ? FL_CURSOR_NONE : FL_CURSOR_DEFAULT); }
Window GlWindow::xid() const { return fl_xid(win_); }
int GlWindow::width() const { return win_->w(); }
int GlWindow::height() const { return win_->h(); }
bool GlWindow::shown() const { return win_->shown(); }

bool GlWindow::makeFreshContext() {
    if (!win_->shown() || destroyed_) return false;
    // The second argument has FLTK destroy the old context; with none set, make_current() then
    // creates a new one.
    win_->context(nullptr, 1);
    win_->make_current();
    if (!win_->context()) return false;
    // epoxy reports 10 * major + minor, so 3.3 gives 33 and 3.2 gives 32, which fails. A context
    // that is too old stays until destroyContext() or the next attempt.
    return epoxy_gl_version() >= 33;
}

void GlWindow::destroyContext() {
    if (win_->context() && !destroyed_) win_->context(nullptr, 1);
}

void GlWindow::swapBuffers() { win_->swap_buffers(); }

// Bit 0 means pressed since the last call, 0x8000 means held now. If the window alone saw the key,
// a quick tap gives 1 and then 0; a key kept down gives 0x8001 and then 0x8000, negative as
// int16_t.
int16_t GlWindow::escapeKeyState() {
    int state = platform::escapeKeyState();
    if (escapePressed_) state |= 1;
    if (escapeHeld_) state |= 0x8000;
    escapePressed_ = false;
    return static_cast<int16_t>(state);
}

void GlWindow::onClose(std::function<void()> handler) { closeHandler_ = std::move(handler); }

}  // namespace platform
