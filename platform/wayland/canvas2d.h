// The 2D drawing of the Wayland back end, as the window-system interface
// gives it: every context draws on the client (image_canvas.h), and the
// window's context shows what it drew by committing frames.
//
// The window context keeps one image of the window in memory; the
// programs draw on it incrementally and it keeps its content from frame to
// frame, as an X window does. No drawing call talks to the compositor.
// A frame is committed by:
//   - flush(): takes a free buffer of the window's swapchain, copies into it
//     what changed since that buffer last held the image, attaches, damages
//     and commits it with presentation feedback asked for, and sends; it
//     does not wait. When the compositor holds every buffer, or nothing was
//     drawn since the last frame, it commits nothing (the next frame carries
//     the drawing).
//   - getPixel(x, y), the completion read of a timed span: commits what was
//     drawn since the last frame (waiting for a free buffer if need be),
//     then waits until the compositor has presented or discarded the last
//     frame committed (its presentation feedback; on a compositor without
//     presentation feedback, the frame callback), and only then returns the
//     pixel, from the image. The time a span takes thus ends when its last
//     frame was on the screen (or replaced before it could be).
// bitBlt from the window context to itself copies within the image.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/wayland/image_canvas.h"
#include "platform/wayland/swapchain.h"

namespace platform::wayland {

class WaylandWindow;

class WaylandWindowContext final : public ImageDrawContext {
public:
    // Buffers in the window's swapchain: one on screen, one the compositor
    // may still read, one to draw the next frame into.
    static constexpr int kBuffers = 3;

    // A context over the window's drawing area at its current size; a later
    // size the compositor gives is taken up by the next frame. The image
    // is the context's own, so a window has one context (made once, as the
    // programs do) and outlives it.
    explicit WaylandWindowContext(WaylandWindow& window);
    ~WaylandWindowContext() override;

    Colour getPixel(int x, int y) override;
    void flush() override;

    // Frames committed, and the presentations the compositor reported.
    const FrameClock& clock() const { return chain_->clock(); }
    uint64_t framesCommitted() const { return commits_; }
    // Copy the whole image into every frame instead of what changed since
    // the buffer last held it (for the benchmark's comparison).
    void setWholeFrameCopies(bool whole) { wholeCopies_ = whole; }
    // Why frames cannot be committed, "" when they can.
    const std::string& error() const { return chain_->error(); }

private:
    // Commits the image as a frame: false when no buffer was free (and
    // wait was false) or the swapchain could not be made.
    bool commit(bool wait);
    // Follows the window to the size the compositor gave it.
    void followWindowSize();

    WaylandWindow& window_;
    std::unique_ptr<ShmSwapchain> chain_;
    bool wholeCopies_ = false;
    uint64_t commits_ = 0;
    uint64_t lastFrame_ = 0;  // the clock's number of the last frame committed
    FrameDamage frameCopies_{kBuffers};
};

class WaylandMemoryBitmap final : public MemoryBitmap {
public:
    // nullptr when the memory cannot be had or the size is not a size.
    static std::unique_ptr<WaylandMemoryBitmap> create(int width, int height);
    ImageDrawContext& dc() override { return dc_; }
    const ImageDrawContext& dc() const override { return dc_; }
    int width() const override { return dc_.width(); }
    int height() const override { return dc_.height(); }

private:
    WaylandMemoryBitmap(int width, int height) : dc_(width, height) {}
    ImageDrawContext dc_;
};

class WaylandCanvas2D final : public ws::Canvas2D {
public:
    // nullptr for a window of another back end.
    std::unique_ptr<DrawContext> windowContext(ws::MainWindow& window) override;
    std::unique_ptr<MemoryBitmap> memoryBitmap(int width, int height) override;
    std::unique_ptr<Palette> createPalette(const PaletteColour* entries, int count) override;
    // Pixels hold their colours: there is nothing to install.
    void realizePalette(Palette&, ws::MainWindow&) override {}
    bool textCellSize(int& width, int& height) override;
};

ws::Canvas2D& waylandCanvas2D();

}  // namespace platform::wayland
