// The 3D programs' GL window on Wayland: an OpenGL 3.3 core context
// through EGL (libepoxy) on the compositor's display, drawing into a
// wayland-egl window on the surface of a shown WaylandWindow. The config
// has exactly 8 bits a colour channel (egl_config.h). Each swap asks the
// compositor for presentation feedback, which the window's FrameClock
// counts: the completion read of a timed run is the presentation (or the
// discard) of its last frame. Escape and close are the WaylandWindow's and
// its window system's, as for the 2D programs.
//
// The window owns the EGL display it initialises and terminates it when it
// goes: one EglWindow per connection at a time.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/egl_config.h"
#include "platform/wayland/frame_clock.h"

struct wl_egl_window;
struct wp_presentation_feedback;

namespace platform::wayland {

class WaylandWindow;

class EglWindow {
public:
    // On a WaylandWindow that was shown and mapped (its size is the one the
    // compositor configured). alpha: the alpha bits the config has exactly,
    // 0 or 8. ok() says whether the display, the config and the surface
    // were made; error() says why not, or why the last context could not
    // be made. No context is current yet.
    explicit EglWindow(WaylandWindow& window, int alpha = 0);
    ~EglWindow();
    EglWindow(const EglWindow&) = delete;
    EglWindow& operator=(const EglWindow&) = delete;

    bool ok() const { return surface_ != nullptr; }
    const std::string& error() const { return error_; }

    // Destroys the window's current context (if any) and makes a new
    // OpenGL 3.3 core one current on the surface, with the swap interval
    // set last; false, with the reason in error(), when none can be had.
    bool makeFreshContext();
    // Destroys the window's context, if it has one.
    void destroyContext();
    bool hasContext() const { return context_ != nullptr; }
    // 0: each swap is committed at once; 1: a swap first waits for the
    // compositor's frame callback of the one before (EGL's own pacing). Kept
    // for later contexts too; false when EGL refused it.
    bool setSwapInterval(int interval);
    int swapInterval() const { return interval_; }

    // Asks for presentation feedback, then swaps (EGL commits the surface
    // and sends): the frame's number in the clock, 0 when it goes uncounted
    // (the compositor has no wp_presentation). A window the compositor
    // configured to another size is drawn at that size from this frame on.
    uint64_t swapBuffers();
    // True once a swap failed or the connection to the compositor did
    // (Mesa's swaps report no lost connection themselves): the frames since
    // reached no one.
    bool swapFailed() const;
    // Handles events until frame's feedback came (presented or discarded);
    // false when the connection failed or the frame is not counted.
    bool waitSettled(uint64_t frame);
    // The same for the last frame swapped.
    bool waitLastSettled() { return waitSettled(lastFrame_); }

    int width() const;
    int height() const;
    WaylandWindow& window() const { return window_; }
    const FrameClock& clock() const { return clock_; }
    FrameClock& clock() { return clock_; }
    // The config's sizes and its place in the display's list.
    const EglConfigSizes& config() const { return config_; }
    // The EGL version and vendor, as the display gives them.
    const std::string& eglVersion() const { return eglVersion_; }
    const std::string& eglVendor() const { return eglVendor_; }

private:
    struct Feedback {
        EglWindow* owner = nullptr;
        struct wp_presentation_feedback* proxy = nullptr;
        uint64_t frame = 0;
    };
    WaylandWindow& window_;
    std::string error_;
    void* display_ = nullptr;  // EGLDisplay
    void* eglConfig_ = nullptr;
    void* surface_ = nullptr;  // EGLSurface
    void* context_ = nullptr;  // EGLContext
    wl_egl_window* native_ = nullptr;
    int nativeWidth_ = 0, nativeHeight_ = 0;
    int interval_ = 1;  // EGL's initial interval
    EglConfigSizes config_;
    std::string eglVersion_, eglVendor_;
    FrameClock clock_;
    uint64_t lastFrame_ = 0;
    bool swapFailed_ = false;
    // Every feedback object made, and those not waiting for the compositor:
    // the pool grows to the most ever outstanding at once, after which a
    // swap allocates nothing of ours.
    std::vector<std::unique_ptr<Feedback>> feedback_;
    std::vector<Feedback*> freeFeedback_;
    Feedback* takeFeedback();
    friend struct EglWindowEvents;
};

}  // namespace platform::wayland
