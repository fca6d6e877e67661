// What the 3D device draws on: a window's GL surface, on X the GLX window
// (window.h), on Wayland an EGL window surface (platform/gl_wayland). The
// device makes its contexts on it, sets up how frames are paced and shows
// each frame through it; one virtual call a frame.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum class PresentInterval { Immediate, One };

// What a surface's compositor said of the frames shown on it, where it
// says anything (Wayland's presentation feedback).
struct PresentationCounts {
    uint64_t committed = 0;   // frames handed over
    uint64_t presented = 0;   // shown
    uint64_t discarded = 0;   // replaced by a later frame before they were shown
    uint64_t waiting = 0;     // feedback not yet come
    double refreshHz = 0;     // measured from the presentations, 0 before two
};

class GlSurface {
public:
    virtual ~GlSurface() = default;

    // Whether GL devices can be had on this surface's display; false with
    // the reason in error.
    virtual bool systemAvailable(std::string& error) const = 0;
    // Whether its contexts run GLSL 3.30 (shader model 3 and beyond); false
    // when the display could not be asked.
    virtual bool shadersAvailable(bool& available) const = 0;

    // Destroys the surface's current context (if any) and makes a new
    // OpenGL 3.3 core one current; false when none can be had.
    virtual bool makeFreshContext() = 0;
    virtual void destroyContext() = 0;
    // The size frames are drawn at.
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;

    // On the current context: paces the frames at the interval (Immediate:
    // each shown at once). swapControl says whether the display paces them
    // itself; false with the reason in error when One cannot be had.
    virtual bool setUpPresentation(PresentInterval interval, bool& swapControl, std::string& error) = 0;
    // Shows the frame drawn.
    virtual void present() = 0;
    // True once showing a frame failed (the window or its server is gone).
    virtual bool presentFailed() const = 0;

    // Whether the last frame presented must be waited for before a timed
    // span ends (its presentation is the span's completion read), and the
    // wait itself: false when it cannot be had.
    virtual bool hasCompletionRead() const { return false; }
    virtual bool waitPresented() { return true; }
    // What the compositor said of the frames so far; false where it says
    // nothing.
    virtual bool presentationCounts(PresentationCounts&) const { return false; }
};

}  // namespace platform
