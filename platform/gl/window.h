// The 3D programs' window on X: an FLTK OpenGL window whose GLX contexts
// the 3D layer makes and destroys, with the program window's close, destroy
// and Escape handling; the GL surface the device draws on there.
#pragma once
#include <memory>

#include "platform/gl/gl_surface.h"
#include "platform/x11/window.h"

class Fl_Gl_Window;

namespace platform {

class GlWindow : public ProgramWindow, public GlSurface {
public:
    // A window at (x, y) with the given size and caption, double-buffered
    // with a depth buffer, for OpenGL 3.3 core contexts.
    GlWindow(int x, int y, int width, int height, const char* caption);
    ~GlWindow() override;

    // Whether the display has a visual for such a window (false on an 8-bit
    // screen); asks the server without making any window.
    static bool visualAvailable();
    // Whether the X display offers GL devices: GLX, a visual for the GL
    // window, and (for a shown window) the colours GL draws; false with the
    // reason in error.
    static bool displayAvailable(std::string& error, const GlWindow* window);
    // Whether the display's GLX runs GLSL (1.3 and later).
    static bool displayHasShaders(bool& available);

    // Whether the shown window shows the colours GL draws: its visual is
    // TrueColor, or DirectColor with a linear colormap of the program's
    // (platform/x11/colormaps.h). FLTK chooses the visual; on Mesa it is
    // TrueColor wherever the screen offers one, DirectColor visuals being
    // listed after TrueColor ones of the same kind.
    bool showsTrueColours() const;

    bool systemAvailable(std::string& error) const override { return displayAvailable(error, this); }
    bool shadersAvailable(bool& available) const override { return displayHasShaders(available); }
    // Destroys the window's current GL context (if any) and makes a new one
    // current; false when no context of at least OpenGL 3.3 can be had.
    bool makeFreshContext() override;
    // Destroys the window's GL context, if it has one.
    void destroyContext() override;
    int drawableWidth() const override { return width(); }
    int drawableHeight() const override { return height(); }
    // Swap control where GLX has it; otherwise the synchronised interval
    // waits for the vertical blank (Present) before each swap.
    bool setUpPresentation(PresentInterval interval, bool& swapControl, std::string& error) override;
    void present() override;
    // True once a wait for the vertical blank failed (the window is gone or
    // the server stalls); later presents no longer wait.
    bool presentFailed() const override { return waitFailed_; }
    void swapBuffers();

    Fl_Gl_Window* flWindow();

private:
    struct Presenter;
    std::unique_ptr<Presenter> presenter_;
    bool waitFailed_ = false;
};

}  // namespace platform
