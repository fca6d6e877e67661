// The 3D programs' window: an FLTK OpenGL window whose contexts the 3D layer
// makes and destroys, with the same close and destroy handling as the 2D
// programs' window.
#pragma once
#include <cstdint>
#include <functional>

#include <X11/Xlib.h>

class Fl_Gl_Window;

namespace platform {

class GlWindow {
public:
    // A window at (x, y) with the given size and caption, double-buffered
    // with a depth buffer, for OpenGL 3.3 core contexts.
    GlWindow(int x, int y, int width, int height, const char* caption);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    void show();
    // Waits until the window is on screen, then gives it the input focus.
    void waitUntilMapped();
    void setCaption(const char* caption);
    void setCursorHidden(bool hidden);
    Window xid() const;
    int width() const;
    int height() const;
    bool shown() const;

    // Destroys the window's current GL context (if any) and makes a new one
    // current; false when no context of at least OpenGL 3.3 can be had.
    bool makeFreshContext();
    // Destroys the window's GL context, if it has one.
    void destroyContext();
    void swapBuffers();

    // The Escape key as platform::escapeKeyState() reports it, including
    // presses and releases that reached this window through the event loop
    // (which takes them from the queue before the state is polled).
    int16_t escapeKeyState();

    void onClose(std::function<void()> handler);
    bool closeRequested() const { return closeRequested_; }
    bool destroyed() const { return destroyed_; }

    Fl_Gl_Window* flWindow() { return win_; }

private:
    Fl_Gl_Window* win_;
    std::function<void()> closeHandler_;
    bool closeRequested_ = false;
    bool destroyed_ = false;
    bool escapeHeld_ = false;
    bool escapePressed_ = false;
    friend struct GlWindowAccess;
};

}  // namespace platform
