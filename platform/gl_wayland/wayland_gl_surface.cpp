/*
 * Carries the 3D device's surface calls to an EGL window, which owns the context, the swaps and
 * the frame clock. The one state kept here is the size the GL viewport was last set for.
 * makeFreshContext() records that size and present() compares it with the window's after each
 * swap, so a context has to be made before the first frame is presented.
 */
#include "platform/gl_wayland/wayland_gl_surface.h"

#include <epoxy/gl.h>

#include "platform/wayland/egl_window.h"
#include "platform/wayland/window_system.h"

namespace platform::wayland {

WaylandGlSurface::WaylandGlSurface(WaylandWindow& window) : egl_(std::make_unique<EglWindow>(window)) {}

// Defaulted here and not in the header, where EglWindow is only declared: unique_ptr needs the
// complete type to delete it.
WaylandGlSurface::~WaylandGlSurface() = default;

bool WaylandGlSurface::ok() const { return egl_->ok(); }
const std::string& WaylandGlSurface::error() const { return egl_->error(); }

// The error text is written on failure only; on success the caller's string keeps what it held.
bool WaylandGlSurface::systemAvailable(std::string& error) const {
    if (egl_->ok()) return true;
    error = "no EGL window surface on the compositor's display: " + egl_->error();
    return false;
}

bool WaylandGlSurface::makeFreshContext() {
    if (!egl_->makeFreshContext()) return false;
    // Starts the comparison in present() from the new context's size, so only a later resize
    // triggers glViewport.
    viewportWidth_ = egl_->width();
    viewportHeight_ = egl_->height();
    return true;
}

void WaylandGlSurface::destroyContext() { egl_->destroyContext(); }

int WaylandGlSurface::drawableWidth() const { return egl_->width(); }
int WaylandGlSurface::drawableHeight() const { return egl_->height(); }

bool WaylandGlSurface::setUpPresentation(PresentInterval interval, bool& swapControl, std::string& error) {
    // Set before the interval is tried, so it is true even when EGL refuses and false is returned.
    swapControl = true;
    if (egl_->setSwapInterval(interval == PresentInterval::One ? 1 : 0)) return true;
    error = interval == PresentInterval::One ? "EGL refused swap interval 1 (pacing by the compositor)"
                                             : "EGL refused swap interval 0";
    return false;
}

void WaylandGlSurface::present() {
    egl_->swapBuffers();
    // The device set the viewport for the size its context was made at.
    if (egl_->width() != viewportWidth_ || egl_->height() != viewportHeight_) {
        // Remembering the new size makes this run once per resize: going from 800x600 to 1024x768
        // sets the viewport after one swap, and the next present() finds both sizes equal.
        viewportWidth_ = egl_->width();
        viewportHeight_ = egl_->height();
        glViewport(0, 0, viewportWidth_, viewportHeight_);
    }
}

bool WaylandGlSurface::presentFailed() const { return egl_->swapFailed(); }

bool WaylandGlSurface::waitPresented() { return egl_->waitLastSettled(); }

bool WaylandGlSurface::presentationCounts(PresentationCounts& counts) const {
    const FrameClock& clock = egl_->clock();
    counts.committed = clock.committedCount();
    counts.presented = clock.presentedCount();
    counts.discarded = clock.discardedCount();
    counts.waiting = clock.waitingCount();
    counts.refreshHz = clock.refreshHz();
    return true;
}

}  // namespace platform::wayland
