// The 3D device's surface on Wayland: an EGL window (OpenGL 3.3 core through
// libepoxy on wayland-egl) on a shown WaylandWindow. The compositor paces
// the synchronised interval through its frame callbacks (EGL's swap
// interval 1); the immediate one commits each frame at once and counts the
// frames the compositor discarded. Every frame asks for presentation
// feedback: the completion read of a timed span is the presentation (or
// discard) of its last frame.
#pragma once
#include <memory>

#include "platform/gl/gl_surface.h"

namespace platform::wayland {

class EglWindow;
class WaylandWindow;

class WaylandGlSurface final : public GlSurface {
public:
    // On a window that was shown and mapped; ok() says whether EGL's
    // display, config and surface were made, error() why not.
    explicit WaylandGlSurface(WaylandWindow& window);
    ~WaylandGlSurface() override;

    bool ok() const;
    const std::string& error() const;

    bool systemAvailable(std::string& error) const override;
    // Every context this surface makes is OpenGL 3.3 core, so GLSL 3.30.
    bool shadersAvailable(bool& available) const override {
        available = true;
        return true;
    }
    bool makeFreshContext() override;
    void destroyContext() override;
    int drawableWidth() const override;
    int drawableHeight() const override;
    // EGL's swap interval: 1 for One (the compositor's frame callbacks pace
    // the swaps), 0 for Immediate; swapControl is true.
    bool setUpPresentation(PresentInterval interval, bool& swapControl, std::string& error) override;
    // Swaps with presentation feedback asked for; a window the compositor
    // gave another size is drawn at that size from the next frame on.
    void present() override;
    bool presentFailed() const override;
    bool hasCompletionRead() const override { return true; }
    bool waitPresented() override;
    bool presentationCounts(PresentationCounts& counts) const override;

private:
    std::unique_ptr<EglWindow> egl_;
    int viewportWidth_ = 0, viewportHeight_ = 0;
};

}  // namespace platform::wayland
