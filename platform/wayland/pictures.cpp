/*
 * Keeps a window's pixels in memory and turns drawing calls into frames on its swapchain. Drawing
 * from a held picture and from raw 24-bit rows takes the same path: fitWindow matches contents_
 * and the swapchain to the window, the clipped rectangle is written into contents_, and show
 * copies from there into a buffer and presents it. The pixels must therefore be in contents_
 * before show runs. The display object adds up frame counts, including those of destroyed objects.
 */
#include "platform/wayland/pictures.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/wayland/swapchain.h"
#include "platform/wayland/window_system.h"

namespace platform::wayland {

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

}  // namespace

WaylandWindowPictures::WaylandWindowPictures(WaylandPictureDisplay& display, WaylandWindow& window,
                                             std::function<void()> repaint)
    : display_(display), window_(window), repaint_(std::move(repaint)) {
    display_.live_ = this;
}

// Adds this object's totals to done_, so that frameCounts still has them afterwards. live_ is
// cleared only while it points here, since a later constructor may have put its own object there.
WaylandWindowPictures::~WaylandWindowPictures() {
    const FrameCounts mine = counts();
    display_.done_.committed += mine.committed;
    display_.done_.presented += mine.presented;
    display_.done_.discarded += mine.discarded;
    if (mine.refreshHz > 0) display_.done_.refreshHz = mine.refreshHz;
    if (display_.live_ == this) display_.live_ = nullptr;
}

FrameCounts WaylandWindowPictures::counts() const {
    FrameCounts c = chainCounts_;
    if (chain_) {
        const FrameClock& clock = chain_->clock();
        c.committed += clock.committedCount();
        c.presented += clock.presentedCount();
        c.discarded += clock.discardedCount();
        if (clock.refreshHz() > 0) c.refreshHz = clock.refreshHz();
    }
    return c;
}

uint32_t WaylandWindowPictures::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return contents_[size_t(y) * size_t(width_) + size_t(x)];
}

namespace {

class WaylandPicture final : public DevicePicture {
public:
    WaylandPicture(WaylandWindowPictures& owner, std::unique_ptr<uint32_t[]> pixels, int width, int height)
        : owner_(owner), pixels_(std::move(pixels)), width_(width), height_(height) {}
    void copyTo(int destX, int destY, int w, int h, int srcX, int srcY) const override {
        owner_.copyPicture(pixels_.get(), width_, height_, destX, destY, w, h, srcX, srcY);
    }
    int width() const override { return width_; }
    int height() const override { return height_; }

private:
    // A plain reference that copyTo draws through, so the picture must not be used once its
    // WaylandWindowPictures is gone.
    WaylandWindowPictures& owner_;
    std::unique_ptr<uint32_t[]> pixels_;
    int width_, height_;
};

}  // namespace

std::unique_ptr<DevicePicture> WaylandWindowPictures::makePicture(const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    std::unique_ptr<uint32_t[]> held(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
    if (!held) return nullptr;
    // Stored bottom-up, held top-down.
    const size_t stride = size_t(width) * 3;
    for (int row = 0; row < height; ++row)
        expandRow(pixels + size_t(height - 1 - row) * stride, held.get() + size_t(row) * size_t(width), width);
    return std::make_unique<WaylandPicture>(*this, std::move(held), width, height);
}

void WaylandWindowPictures::copyPicture(const uint32_t* picture, int pictureWidth, int pictureHeight, int destX,
                                        int destY, int w, int h, int srcX, int srcY) {
    if (!fitWindow()) return;
    // What of the source exists, then what of that lands in the window.
    const Rect from = clip({srcX, srcY, w, h}, pictureWidth, pictureHeight);
    if (from.empty()) return;
    const Rect to = clip({destX + from.x - srcX, destY + from.y - srcY, from.w, from.h}, width_, height_);
    if (to.empty()) return;
    // How much the window's left and top edges cut off, to be skipped in the source too. With srcX
    // -3, destX -5, w 20 and a picture 10 wide, from.x is 0 and would land at -2, so to.x is 0, dx
    // is 2 and the copy starts at picture column 2.
    const int dx = to.x - (destX + from.x - srcX), dy = to.y - (destY + from.y - srcY);
    for (int row = 0; row < to.h; ++row) {
        const uint32_t* src = picture + size_t(from.y + dy + row) * size_t(pictureWidth) + size_t(from.x + dx);
        std::memcpy(&contents_[size_t(to.y + row) * size_t(width_) + size_t(to.x)], src, size_t(to.w) * 4);
    }
    show(to);
}

bool WaylandWindowPictures::draw(int destX, int destY, int w, int h, const uint8_t* bits, int rowPixels, int srcX) {
    if (!bits || w <= 0 || h <= 0 || rowPixels <= 0 || !fitWindow()) return false;
    const Rect to = clip({destX, destY, w, h}, width_, height_);
    if (to.empty()) return true;
    // Window row destY + r shows stored row h - 1 - r.
    const size_t stride = size_t(rowPixels) * 3;
    // Columns cut off at the window's left edge are skipped in the source: destX -5 and srcX 10
    // give to.x 0 and column 15.
    const int column = srcX + (to.x - destX);
    const int width = std::min(to.w, rowPixels - column);
    if (column < 0 || width <= 0) return false;
    for (int row = to.y; row < to.y + to.h; ++row) {
        // The row is counted from the unclipped top: with h 10 and destY -2, window row 0 reads
        // stored row 7, the third from the picture's top.
        const uint8_t* src = bits + size_t(h - 1 - (row - destY)) * stride + size_t(column) * 3;
        expandRow(src, &contents_[size_t(row) * size_t(width_) + size_t(to.x)], width);
    }
    return show(to);
}

bool WaylandWindowPictures::fitWindow() {
    const int w = window_.width(), h = window_.height();
    // At an unchanged size a swapchain that failed is not made again, so drawing keeps failing
    // until the window's size changes.
    if (chain_ && w == width_ && h == height_) return chain_->ok();
    if (w <= 0 || h <= 0) return false;
    std::vector<uint32_t> resized(size_t(w) * size_t(h), kWhite);
    // Copied row by row because the strides differ; width_ and height_ must still hold the old
    // size here.
    for (int row = 0; row < std::min(h, height_); ++row)
        std::memcpy(&resized[size_t(row) * size_t(w)], &contents_[size_t(row) * size_t(width_)],
                    size_t(std::min(w, width_)) * 4);
    contents_.swap(resized);
    const bool resizing = chain_ != nullptr;
    if (chain_) {
        chainCounts_ = counts();
        chain_->waitSettled(lastFrame_);
    }
    // Size and swapchain are replaced before repaint_ runs: a drawing call made from it enters
    // fitWindow again and must find them matching the window, or it would rebuild and repaint once
    // more.
    width_ = w;
    height_ = h;
    chain_ = std::make_unique<ShmSwapchain>(window_.connection(), window_.surface(), w, h, kBuffers);
    lastFrame_ = 0;
    // The new buffers hold nothing of the window yet, so each is filled whole when first used.
    for (Rect& r : stale_) r = {0, 0, w, h};
    if (!chain_->ok()) return false;
    // The program draws its window again at the new size.
    if (resizing && repaint_) repaint_();
    return true;
}

bool WaylandWindowPictures::connected() {
    if (!window_.connection().failed()) return true;
    if (display_.onLost) display_.onLost();
    return false;
}

bool WaylandWindowPictures::show(const Rect& rect) {
    // One frame per output refresh: the next waits for the compositor to
    // call the last one back.
    if (chain_->framePending() && !chain_->waitForFrame()) return connected();
    const ShmSwapchain::Frame frame = chain_->acquire(true);
    if (!frame.pixels) {
        connected();
        return false;
    }
    const Rect copy = unite(stale_[frame.slot], rect);
    for (int row = copy.y; row < copy.y + copy.h; ++row) {
        const size_t at = size_t(row) * size_t(width_) + size_t(copy.x);
        std::memcpy(frame.pixels + at, &contents_[at], size_t(copy.w) * 4);
    }
    // The other buffers now lack rect too. If slot 0 was current, slot 1 then takes a change at x
    // 20, w 10, and slot 0 comes back for one at x 40, w 10, slot 0 gets x 20 to 49; the columns
    // between are copied again from contents_, which does no harm.
    for (int i = 0; i < kBuffers; ++i) stale_[i] = i == frame.slot ? Rect{} : unite(stale_[i], rect);
    lastFrame_ = chain_->present(frame, true);
    return connected();
}

bool WaylandWindowPictures::awaitShown() {
    if (!chain_) return true;  // nothing drawn: nothing to wait for
    // lastFrame_ is 0 until the current swapchain has presented something, so after a resize there
    // may be no frame to settle.
    if (lastFrame_ != 0) chain_->waitSettled(lastFrame_);
    else if (chain_->framePending()) chain_->waitForFrame();
    connected();
    return true;
}

// kBuffers: one on the output, one committed to replace it, one to draw in.

std::unique_ptr<ws::WindowPictures> WaylandPictureDisplay::picturesFor(ws::MainWindow& window,
                                                                        std::function<void()> repaint) {
    auto* wayland = dynamic_cast<WaylandWindow*>(&window);
    if (!wayland) return nullptr;
    return std::make_unique<WaylandWindowPictures>(*this, *wayland, std::move(repaint));
}

// Works on a copy of done_, which changes only when a window's pictures are destroyed, so repeated
// calls add nothing twice.
FrameCounts WaylandPictureDisplay::frameCounts() const {
    FrameCounts c = done_;
    if (live_) {
        const FrameCounts mine = live_->counts();
        c.committed += mine.committed;
        c.presented += mine.presented;
        c.discarded += mine.discarded;
        if (mine.refreshHz > 0) c.refreshHz = mine.refreshHz;
    }
    return c;
}

}  // namespace platform::wayland
