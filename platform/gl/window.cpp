/*
 * Gives the 3D programs an FLTK window whose GL context is made and destroyed on request and whose
 * frames reach the screen only through explicit swaps. A context should be current before
 * setUpPresentation, which picks GLX swap control or, for the synchronised interval without it, a
 * wait of its own; present then waits for the blank the pacer names before it swaps. A failed wait
 * is remembered, and later frames swap at once until presentation is set up again. The epoxy
 * headers come first because they must precede other GL headers.
 */
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include "platform/gl/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>

#include <ctime>

#include "platform/gl/swap_pacing.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/vblank.h"

namespace platform {

namespace {

// Used both to ask for a visual and to make the window, so the answer holds for the window made.
constexpr int kMode = FL_RGB8 | FL_DOUBLE | FL_DEPTH | FL_OPENGL3;

// Draws nothing by itself: expose events neither clear nor swap, so only
// the program's frames reach the screen.
class PlainGlWindow : public Fl_Gl_Window {
public:
    PlainGlWindow(int x, int y, int w, int h, const char* caption) : Fl_Gl_Window(x, y, w, h, caption) {
        mode(kMode);
    }
    void draw() override {}
    void flush() override {}
};

// A clock that changes of the system time do not set back. Seconds are widened before multiplying:
// 2 s and 5000000 ns give 2005000.
uint64_t monotonicMicros() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

}  // namespace

// The synchronised interval's own wait, where GLX has no swap control.
struct GlWindow::Presenter {
    // Null when no wait is needed; present then swaps directly.
    std::unique_ptr<VerticalBlank> vblank;
    SwapPacer pacer{1e6 / 60};
};

GlWindow::GlWindow(int x, int y, int width, int height, const char* caption)
    : ProgramWindow(new PlainGlWindow(x, y, width, height, caption)) {}

GlWindow::~GlWindow() { destroyContext(); }

bool GlWindow::visualAvailable() { return Fl_Gl_Window::can_do(kMode) != 0; }

bool GlWindow::displayAvailable(std::string& error, const GlWindow* window) {
    Display* d = xDisplay();
    int errorBase = 0, eventBase = 0;
    if (!d || !glXQueryExtension(d, &errorBase, &eventBase)) {
        error = "the X display has no GLX extension";
        return false;
    }
    if (!visualAvailable()) {
        error = "the X display has no visual for a double-buffered OpenGL window with 8 bits a colour "
                "(an 8-bit screen?)";
        return false;
    }
    // Only a shown window has a visual to examine; with a null window just the display is checked.
    if (window && window->shown() && !window->showsTrueColours()) {
        error = "the GL window's visual is neither TrueColor nor DirectColor with a colormap of its own holding a "
                "linear ramp, so its colours would be wrong";
        return false;
    }
    return true;
}

bool GlWindow::displayHasShaders(bool& available) {
    int major = 0, minor = 0;
    // On failure available is left unset, so callers must look at the result first.
    if (!glXQueryVersion(xDisplay(), &major, &minor)) return false;
    // Every OpenGL 3.3 core context runs GLSL 3.30, beyond shader model 3.0.
    available = major > 1 || (major == 1 && minor >= 3);
    return true;
}

bool GlWindow::showsTrueColours() const { return shown() && showsPackedPixels(xid()); }

Fl_Gl_Window* GlWindow::flWindow() { return static_cast<Fl_Gl_Window*>(ProgramWindow::flWindow()); }

bool GlWindow::makeFreshContext() {
    Fl_Gl_Window* win = flWindow();
    if (!win->shown() || destroyed()) return false;
    // Setting a null context makes FLTK delete the old one, and make_current then creates another
    // because there is none.
    win->context(nullptr, 1);
    win->make_current();
    if (!win->context()) return false;
    // epoxy reads the version from the current context, so this must follow make_current; 33 means
    // 3.3.
    return epoxy_gl_version() >= 33;
}

void GlWindow::destroyContext() {
    presenter_.reset();
    Fl_Gl_Window* win = flWindow();
    if (win->context() && !destroyed()) win->context(nullptr, 1);
}

void GlWindow::swapBuffers() { flWindow()->swap_buffers(); }

bool GlWindow::setUpPresentation(PresentInterval interval, bool& swapControl, std::string& error) {
    // A new presenter drops any earlier wait, and clearing the flag lets waiting start again.
    presenter_ = std::make_unique<Presenter>();
    waitFailed_ = false;
    swapControl = false;
    Display* d = xDisplay();
    const int screen = xScreen();
    const GLXDrawable drawable = xid();
    if (epoxy_has_glx_extension(d, screen, "GLX_EXT_swap_control")) {
        glXSwapIntervalEXT(d, drawable, interval == PresentInterval::One ? 1 : 0);
        swapControl = true;
    } else if (epoxy_has_glx_extension(d, screen, "GLX_MESA_swap_control")) {
        glXSwapIntervalMESA(interval == PresentInterval::One ? 1 : 0);
        swapControl = true;
    } else if (epoxy_has_glx_extension(d, screen, "GLX_SGI_swap_control") && interval == PresentInterval::One) {
        // The SGI call accepts no interval of 0, so this branch serves only the synchronised case.
        glXSwapIntervalSGI(1);
        swapControl = true;
    }
    if (interval == PresentInterval::One && !swapControl) {
        presenter_->vblank = VerticalBlank::create(xid());
        if (!presenter_->vblank) {
            error = "no way to wait for the vertical blank (neither GLX swap control nor Present)";
            return false;
        }
        const int hz = screenFacts().refreshHz;
        // A rate of 75 Hz gives about 13333 microseconds; an unknown rate falls back to 60 Hz.
        presenter_->pacer = SwapPacer(hz > 0 ? 1e6 / hz : 1e6 / 60);
    }
    return true;
}

void GlWindow::present() {
    if (presenter_ && presenter_->vblank && !waitFailed_) {
        VerticalBlank& vblank = *presenter_->vblank;
        // Taken before the wait, so the pacer learns when the frame was ready and not when the
        // blank came.
        const uint64_t now = monotonicMicros();
        const uint64_t target = presenter_->pacer.target(now);
        // A target of 0 stands for the next blank, whatever its count.
        if (target ? vblank.waitForMsc(target) : vblank.wait()) {
            presenter_->pacer.completed(vblank.lastMsc(), vblank.lastUst(), now);
        } else {
            // A lost window or a stalled server: the frames after it are
            // not waited for again, and the caller hears of it.
            presenter_->pacer.reset();
            waitFailed_ = true;
        }
    }
    // Reached after a failed wait too, so that frame is still swapped.
    swapBuffers();
}

}  // namespace platform
