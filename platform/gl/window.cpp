#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include "platform/gl/window.h"

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>

#include "platform/x11/colormaps.h"

namespace platform {

namespace {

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

}  // namespace

GlWindow::GlWindow(int x, int y, int width, int height, const char* caption)
    : ProgramWindow(new PlainGlWindow(x, y, width, height, caption)) {}

GlWindow::~GlWindow() { destroyContext(); }

bool GlWindow::visualAvailable() { return Fl_Gl_Window::can_do(kMode) != 0; }

bool GlWindow::showsTrueColours() const { return shown() && showsPackedPixels(xid()); }

Fl_Gl_Window* GlWindow::flWindow() { return static_cast<Fl_Gl_Window*>(ProgramWindow::flWindow()); }

bool GlWindow::makeFreshContext() {
    Fl_Gl_Window* win = flWindow();
    if (!win->shown() || destroyed()) return false;
    win->context(nullptr, 1);
    win->make_current();
    if (!win->context()) return false;
    return epoxy_gl_version() >= 33;
}

void GlWindow::destroyContext() {
    Fl_Gl_Window* win = flWindow();
    if (win->context() && !destroyed()) win->context(nullptr, 1);
}

void GlWindow::swapBuffers() { flWindow()->swap_buffers(); }

}  // namespace platform
