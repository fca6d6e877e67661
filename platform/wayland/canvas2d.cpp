/*
 * Draws a window's content into an image in memory and copies the changed part into a
 * shared-memory buffer for each frame. Both flush and getPixel go through commit, which first
 * matches the swapchain to the window's size. A flush does not wait for a free buffer, while
 * getPixel does, and then waits for the last frame to settle before it reads the image.
 */
#include "platform/wayland/canvas2d.h"

#include <cstring>

#include "platform/wayland/window_system.h"

namespace platform::wayland {

WaylandWindowContext::WaylandWindowContext(WaylandWindow& window)
    : ImageDrawContext(window.width(), window.height()),
      window_(window),
      chain_(std::make_unique<ShmSwapchain>(window.connection(), window.surface(), width(), height(), kBuffers)) {}

WaylandWindowContext::~WaylandWindowContext() = default;

void WaylandWindowContext::followWindowSize() {
    const int w = window_.width(), h = window_.height();
    if (w == chain_->width() && h == chain_->height()) return;
    // If the image cannot be resized, the old chain stays and the next commit tries again.
    if ((w != width() || h != height()) && !resize(w, h)) return;
    // The old chain is destroyed before its successor is built on the same surface; assignment
    // alone would build the new one first.
    chain_.reset();
    chain_ = std::make_unique<ShmSwapchain>(window_.connection(), window_.surface(), width(), height(), kBuffers);
    // The copy history and the frame number belong to the old chain's buffers and clock, so
    // neither may carry over.
    frameCopies_.forgetBuffers();
    lastFrame_ = 0;
}

bool WaylandWindowContext::commit(bool wait) {
    followWindowSize();
    if (!chain_->ok() || width() == 0) return false;
    ShmSwapchain::Frame frame = chain_->acquire(false);
    if (!frame.pixels) {
        // Releases the compositor has sent may wait unread.
        window_.connection().dispatchPending();
        frame = chain_->acquire(wait);
    }
    // Returning before takeDamage leaves the damage in place for a later commit.
    if (!frame.pixels) return false;
    const Box copy = frameCopies_.nextFrame(frame.slot, takeDamage(), width(), height(), wholeCopies_);
    finishDrawing();
    const size_t stride = size_t(width());
    const size_t bytes = size_t(copy.right - copy.left) * 4;
    for (int y = copy.top; y < copy.bottom; ++y) {
        // The image and the buffer share one stride in pixels, so one offset serves both. With
        // width 800, a box from column 10 to 20 on row 2 starts at 1610 and copies 40 bytes.
        const size_t at = size_t(y) * stride + size_t(copy.left);
        std::memcpy(frame.pixels + at, pixels() + at, bytes);
    }
    ++commits_;
    // Without presentation feedback the frame callback says when the frame
    // was used.
    lastFrame_ = chain_->present(frame, window_.connection().presentation() == nullptr);
    return true;
}

void WaylandWindowContext::flush() {
    if (drawnSinceTaken()) commit(false);
}

Colour WaylandWindowContext::getPixel(int x, int y) {
    if (drawnSinceTaken()) commit(true);
    // The commit's result is not checked: after a failure this waits on the frame before it, if
    // there was one. The pixel comes from the image either way.
    if (lastFrame_ != 0) {
        if (!chain_->clock().settled(lastFrame_)) chain_->waitSettled(lastFrame_);
    } else if (chain_->framePending()) {
        chain_->waitForFrame();
    } else if (window_.connection().presentation()) {
        // The frame went uncounted (the compositor left more feedback
        // unanswered than the swapchain keeps): every frame before it settled.
        window_.connection().dispatchUntil([&] { return chain_->clock().waitingCount() == 0; }, -1);
    }
    return ImageDrawContext::getPixel(x, y);
}

std::unique_ptr<WaylandMemoryBitmap> WaylandMemoryBitmap::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<WaylandMemoryBitmap> b(new WaylandMemoryBitmap(width, height));
    if (!b->dc_.ok() || b->dc_.width() != width) return nullptr;
    return b;
}

std::unique_ptr<DrawContext> WaylandCanvas2D::windowContext(ws::MainWindow& window) {
    auto* w = dynamic_cast<WaylandWindow*>(&window);
    if (!w) return nullptr;
    return std::make_unique<WaylandWindowContext>(*w);
}

std::unique_ptr<MemoryBitmap> WaylandCanvas2D::memoryBitmap(int width, int height) {
    return WaylandMemoryBitmap::create(width, height);
}

std::unique_ptr<Palette> WaylandCanvas2D::createPalette(const PaletteColour* entries, int count) {
    return std::make_unique<XrgbPalette>(entries, count);
}

bool WaylandCanvas2D::textCellSize(int& width, int& height) {
    int ascent = 0;
    return textCell(width, height, ascent);
}

ws::Canvas2D& waylandCanvas2D() {
    static WaylandCanvas2D canvas;
    return canvas;
}

ws::Canvas2D& WaylandWindowSystem::canvas2d() { return waylandCanvas2D(); }

}  // namespace platform::wayland
