// The 3D programs' window: an FLTK OpenGL window whose contexts the 3D layer
// makes and destroys, with the program window's close, destroy and Escape
// handling.
#pragma once
#include "platform/x11/window.h"

class Fl_Gl_Window;

namespace platform {

class GlWindow : public ProgramWindow {
public:
    // A window at (x, y) with the given size and caption, double-buffered
    // with a depth buffer, for OpenGL 3.3 core contexts.
    GlWindow(int x, int y, int width, int height, const char* caption);
    ~GlWindow() override;

    // Whether the display has a visual for such a window (false on an 8-bit
    // screen); asks the server without making any window.
    static bool visualAvailable();

    // Whether the shown window shows the colours GL draws: its visual is
    // TrueColor, or DirectColor with a linear colormap of the program's
    // (platform/x11/colormaps.h). FLTK chooses the visual; on Mesa it is
    // TrueColor wherever the screen offers one, DirectColor visuals being
    // listed after TrueColor ones of the same kind.
    bool showsTrueColours() const;

    // Destroys the window's current GL context (if any) and makes a new one
    // current; false when no context of at least OpenGL 3.3 can be had.
    bool makeFreshContext();
    // Destroys the window's GL context, if it has one.
    void destroyContext();
    void swapBuffers();

    Fl_Gl_Window* flWindow();
};

}  // namespace platform
