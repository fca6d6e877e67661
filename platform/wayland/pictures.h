// 24-bit pictures on a Wayland window (ws/pictures.h). The window's
// contents are kept in memory as XRGB8888 (what the program last drew
// where), and every drawing call is one frame: the part it changed (with
// what the buffer missed since it was last shown) is copied into a free
// wl_shm buffer of the window's swapchain, which is committed once the
// compositor has called the previous frame back. Each drawing call is so
// one frame the compositor shows, paced by it as a Wayland application's
// frames are; a frame drawn faster than the output shows them waits for it.
//
// A scroll is so a frame re-drawn and committed a step, as an image
// program's toolkit redraws its view into its buffer. The other way, one
// buffer holding the whole picture and wp_viewporter's source rectangle
// moved a step, reads the same steps a second (the compositor paces both)
// and costs the program a tenth of the time (bench/picture_scroll_bench),
// but it cannot move where the picture lands in the window, nor keep what
// the window shows around it, and compositors need not offer wp_viewporter.
//
// A picture the display holds is the picture expanded once to XRGB8888
// top-down in this process's memory (the compositor reads the buffers it
// is shown from, not the picture); copying from it is a row copy, drawing
// from pixels expands each 24-bit row on the way.
//
// The completion read is the compositor's word on the last frame
// committed: presented or discarded (wp_presentation), or, where the
// compositor offers no presentation feedback, its frame callback.
#pragma once
#include <cstdint>

#include <functional>
#include <memory>
#include <vector>

#include "platform/wayland/picture_rows.h"
#include "platform/ws/pictures.h"

namespace platform::wayland {

// What the window's frames have been: committed, presented, discarded by
// the compositor, and the refresh measured from the presentations (0 when
// not known), for the run's record.
struct FrameCounts {
    uint64_t committed = 0, presented = 0, discarded = 0;
    double refreshHz = 0;
};

class ShmSwapchain;
class WaylandWindow;
class WaylandPictureDisplay;

// The pictures of one WaylandWindow.
class WaylandWindowPictures final : public ws::WindowPictures {
public:
    WaylandWindowPictures(WaylandPictureDisplay& display, WaylandWindow& window, std::function<void()> repaint);
    ~WaylandWindowPictures() override;

    std::unique_ptr<DevicePicture> makePicture(const uint8_t* pixels, int width, int height) override;
    bool draw(int destX, int destY, int w, int h, const uint8_t* bits, int rowPixels, int srcX) override;
    // wl_shm: the compositor maps the buffers' memory.
    bool sharedMemory() const override { return true; }
    bool awaitShown() override;

    // Copies w x h of a top-down XRGB8888 picture (stride pictureWidth)
    // from (srcX, srcY) to (destX, destY) of the window, and shows it.
    void copyPicture(const uint32_t* picture, int pictureWidth, int pictureHeight, int destX, int destY, int w,
                     int h, int srcX, int srcY);

    FrameCounts counts() const;
    // The window as last drawn (0x00RRGGBB), 0 outside it.
    uint32_t pixel(int x, int y) const;

private:
    static constexpr int kBuffers = 3;
    WaylandPictureDisplay& display_;
    WaylandWindow& window_;
    std::function<void()> repaint_;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> contents_;  // the window as drawn, width_ a row
    std::unique_ptr<ShmSwapchain> chain_;
    Rect stale_[kBuffers];  // per buffer: what changed since it was last drawn
    uint64_t lastFrame_ = 0;
    FrameCounts chainCounts_;  // of swapchains replaced after a resize

    // The contents and the swapchain at the window's size: made again,
    // keeping what was drawn, when the compositor changed that size. False
    // when no buffer can be had.
    bool fitWindow();
    // Commits rect (already in contents_) as the next frame.
    bool show(const Rect& rect);
    // After a wait for the compositor: false, after the display's onLost,
    // when the connection failed.
    bool connected();
};

// The pictures of Wayland windows (WaylandWindow); other windows get none.
class WaylandPictureDisplay final : public ws::PictureDisplay {
public:
    std::unique_ptr<ws::WindowPictures> picturesFor(ws::MainWindow& window, std::function<void()> repaint) override;
    // The frames of every window's pictures so far, the ones gone included.
    FrameCounts frameCounts() const;
    // Runs when a drawing call finds the connection to the compositor
    // failed (nothing can be shown any more); none: the calls draw nothing.
    std::function<void()> onLost;

private:
    friend class WaylandWindowPictures;
    FrameCounts done_;                            // of pictures gone
    const WaylandWindowPictures* live_ = nullptr;
};

}  // namespace platform::wayland
