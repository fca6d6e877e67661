/*
 * Puts an OpenGL 3.3 core context on a Wayland window through EGL and tracks when its frames reach
 * the screen. The constructor makes the display, config and surface; makeFreshContext must then
 * succeed before anything is drawn or swapped. swapBuffers numbers each frame with clock_ and asks
 * for presentation feedback, whose events settle that number when the connection dispatches.
 * waitSettled dispatches until then.
 */
#include "platform/wayland/egl_window.h"

#include <cstdio>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include "platform/wayland/connection.h"
#include "platform/wayland/window_system.h"
#include "presentation-time-client-protocol.h"

namespace platform::wayland {

struct EglWindowEvents {
    // Runs once per feedback, as presented and discarded exclude each other and either is the last
    // event. Clearing proxy keeps the destructor from destroying it again, and the record goes
    // back for reuse.
    static void done(EglWindow::Feedback* f) {
        wp_presentation_feedback_destroy(f->proxy);
        f->proxy = nullptr;
        f->owner->freeFeedback_.push_back(f);
    }
    static void syncOutput(void*, struct wp_presentation_feedback*, wl_output*) {}
    static void presented(void* data, struct wp_presentation_feedback*, uint32_t secHi, uint32_t secLo, uint32_t nsec,
                          uint32_t refresh, uint32_t seqHi, uint32_t seqLo, uint32_t) {
        auto* f = static_cast<EglWindow::Feedback*>(data);
        // The protocol sends 64-bit values as two 32-bit halves: seqHi 1 and seqLo 2 make
        // 4294967298. Seconds are widened before the multiplication, so 5 s and 250 ns become
        // 5000000250.
        const uint64_t seconds = (uint64_t(secHi) << 32) | secLo;
        const uint64_t msc = (uint64_t(seqHi) << 32) | seqLo;
        f->owner->clock_.presented(f->frame, seconds * 1000000000ull + nsec, refresh, msc);
        done(f);
    }
    static void discarded(void* data, struct wp_presentation_feedback*) {
        auto* f = static_cast<EglWindow::Feedback*>(data);
        f->owner->clock_.discarded(f->frame);
        done(f);
    }
    static constexpr wp_presentation_feedback_listener listener{syncOutput, presented, discarded};
};

namespace {

// eglGetError also resets the error, so this must run right after the call that failed, before
// another EGL call replaces the code.
std::string eglErrorText(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

EGLDisplay waylandDisplay(wl_display* display) {
    // The extension forms of the platform calls: libepoxy hands out EGL
    // 1.5's core ones only while a context of 1.5 is current, and the
    // client extensions have them on every EGL that knows Wayland.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base") ||
        !(epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_wayland") ||
          epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_KHR_platform_wayland"))) {
        return EGL_NO_DISPLAY;
    }
    return eglGetPlatformDisplayEXT(EGL_PLATFORM_WAYLAND_EXT, display, nullptr);
}

// A query that fails leaves 0, which counts as a missing size or ability. Surface and renderable
// types are bit masks, so one bit is tested, not equality.
EglConfigSizes sizesOf(EGLDisplay display, EGLConfig config) {
    auto get = [&](EGLint attribute) {
        EGLint value = 0;
        eglGetConfigAttrib(display, config, attribute, &value);
        return value;
    };
    EglConfigSizes s;
    s.red = get(EGL_RED_SIZE);
    s.green = get(EGL_GREEN_SIZE);
    s.blue = get(EGL_BLUE_SIZE);
    s.alpha = get(EGL_ALPHA_SIZE);
    s.depth = get(EGL_DEPTH_SIZE);
    s.stencil = get(EGL_STENCIL_SIZE);
    s.samples = get(EGL_SAMPLES);
    s.rgbBuffer = get(EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER;
    s.window = (get(EGL_SURFACE_TYPE) & EGL_WINDOW_BIT) != 0;
    s.openGl = (get(EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) != 0;
    s.slow = get(EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG;
    return s;
}

}  // namespace

// Stops at the first failure with the reason in error_; what was made by then is left to the
// destructor.
EglWindow::EglWindow(WaylandWindow& window, int alpha) : window_(window) {
    Connection& c = window.connection();
    display_ = waylandDisplay(c.display());
    EGLint major = 0, minor = 0;
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
        error_ = eglErrorText("EGL has no display on the Wayland compositor");
        display_ = nullptr;
        return;
    }
    if (const char* v = eglQueryString(display_, EGL_VERSION)) eglVersion_ = v;
    if (const char* v = eglQueryString(display_, EGL_VENDOR)) eglVendor_ = v;
    // EGL starts out bound to OpenGL ES, so without this eglCreateContext would not make a desktop
    // context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = eglErrorText("EGL on the Wayland compositor offers no desktop OpenGL");
        return;
    }
    // The first call only counts, the second fills and may return fewer. sizes and configs stay in
    // the same order, so the chosen index fits both.
    EGLint count = 0;
    eglGetConfigs(display_, nullptr, 0, &count);
    std::vector<EGLConfig> configs(size_t(count > 0 ? count : 0));
    if (count > 0) eglGetConfigs(display_, configs.data(), count, &count);
    configs.resize(size_t(count > 0 ? count : 0));
    std::vector<EglConfigSizes> sizes;
    sizes.reserve(configs.size());
    for (EGLConfig config : configs) sizes.push_back(sizesOf(display_, config));
    const EglConfigWish wish{alpha, 16};
    const int chosen = chooseEglConfig(sizes, wish);
    if (chosen < 0) {
        error_ = "EGL has no config for an OpenGL window with exactly 8 bits a colour and " + std::to_string(alpha) +
                 " of alpha, no multisampling and a depth buffer";
        return;
    }
    config_ = sizes[size_t(chosen)];
    eglConfig_ = configs[size_t(chosen)];

    nativeWidth_ = window.width();
    nativeHeight_ = window.height();
    if (nativeWidth_ <= 0 || nativeHeight_ <= 0) {
        error_ = "the window has no size yet (the compositor has not configured it)";
        return;
    }
    native_ = wl_egl_window_create(window.surface(), nativeWidth_, nativeHeight_);
    if (!native_) {
        error_ = "no wayland-egl window on the surface";
        return;
    }
    const EGLint noAttributes[] = {EGL_NONE};
    surface_ = eglCreatePlatformWindowSurfaceEXT(display_, eglConfig_, native_, noAttributes);
    if (surface_ == EGL_NO_SURFACE) {
        surface_ = nullptr;
        error_ = eglErrorText("EGL made no window surface on the Wayland surface");
    }
}

// The native window goes after the EGL surface built on it. Feedback still awaited is dropped
// first, since its listener would write into this object. window_ must still be alive for the
// flush.
EglWindow::~EglWindow() {
    destroyContext();
    for (auto& f : feedback_) {
        if (f->proxy) wp_presentation_feedback_destroy(f->proxy);
    }
    if (display_) {
        if (surface_) eglDestroySurface(display_, surface_);
        eglTerminate(display_);
    }
    if (native_) wl_egl_window_destroy(native_);
    wl_display_flush(window_.connection().display());
}

// The old context goes first, and nothing is shared with the new one, so the program must make its
// GL objects again after each call.
bool EglWindow::makeFreshContext() {
    if (!ok()) return false;
    destroyContext();
    error_.clear();
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    context_ = eglCreateContext(display_, eglConfig_, EGL_NO_CONTEXT, attributes);
    if (context_ == EGL_NO_CONTEXT) {
        context_ = nullptr;
        error_ = eglErrorText("EGL made no OpenGL 3.3 core context");
        return false;
    }
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        // The text is taken before destroyContext, whose EGL calls would replace the error code.
        error_ = eglErrorText("the OpenGL context cannot be made current on the window");
        destroyContext();
        return false;
    }
    // libepoxy gives the version as ten times major plus minor, 33 for 3.3, and needs a current
    // context to ask.
    if (epoxy_gl_version() < 33) {
        error_ = "the OpenGL context is older than 3.3";
        destroyContext();
        return false;
    }
    // EGL starts every surface at interval 1; the one asked applies to
    // each context made.
    if (interval_ != 1 && !eglSwapInterval(display_, interval_)) {
        error_ = eglErrorText("EGL refused the swap interval");
        destroyContext();
        return false;
    }
    return true;
}

// Released first, because EGL puts off destroying a context that is still current. A second call
// does nothing.
void EglWindow::destroyContext() {
    if (!context_) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    context_ = nullptr;
}

bool EglWindow::setSwapInterval(int interval) {
    if (interval < 0) return false;
    // EGL sets the interval through the current context. Without one the value is only stored, and
    // makeFreshContext applies it; a refused value leaves interval_ unchanged.
    if (context_ && !eglSwapInterval(display_, interval)) return false;
    interval_ = interval;
    return true;
}

// The list grows only when no record is free, so three frames in flight need three records. Each
// is allocated on its own, which keeps the listener's pointer valid as the list grows.
EglWindow::Feedback* EglWindow::takeFeedback() {
    if (freeFeedback_.empty()) {
        feedback_.push_back(std::make_unique<Feedback>());
        feedback_.back()->owner = this;
        return feedback_.back().get();
    }
    Feedback* f = freeFeedback_.back();
    freeFeedback_.pop_back();
    return f;
}

uint64_t EglWindow::swapBuffers() {
    if (!ok()) {
        swapFailed_ = true;
        return 0;
    }
    // Follows the size the compositor gave, before the swap; the new size applies to buffers EGL
    // takes from then on.
    if (window_.width() != nativeWidth_ || window_.height() != nativeHeight_) {
        nativeWidth_ = window_.width();
        nativeHeight_ = window_.height();
        wl_egl_window_resize(native_, nativeWidth_, nativeHeight_, 0, 0);
    }
    uint64_t number = 0;
    Connection& c = window_.connection();
    if (wp_presentation* presentation = c.presentation()) {
        // The feedback asked for now belongs to the commit eglSwapBuffers
        // makes, which goes out on the same connection after it.
        Feedback* f = takeFeedback();
        number = clock_.committed();
        f->frame = number;
        f->proxy = wp_presentation_feedback(presentation, window_.surface());
        wp_presentation_feedback_add_listener(f->proxy, &EglWindowEvents::listener, f);
    }
    if (!eglSwapBuffers(display_, surface_)) swapFailed_ = true;
    lastFrame_ = number;
    return number;
}

// Frame 0 is what swapBuffers returns when no feedback was asked for, so there is nothing to wait
// for. Otherwise there is no time limit, but a signal or a failed connection ends the wait with
// false.
bool EglWindow::waitSettled(uint64_t frame) {
    if (frame == 0) return false;
    return window_.connection().dispatchUntil([&] { return clock_.settled(frame); }, -1);
}

bool EglWindow::swapFailed() const { return swapFailed_ || window_.connection().failed(); }

int EglWindow::width() const { return window_.width(); }
int EglWindow::height() const { return window_.height(); }

}  // namespace platform::wayland
