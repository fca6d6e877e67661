// 24-bit pictures on a Wayland window (ws/pictures.h). The window's
// contents are kept in memory as XRGB8888 (what the program last drew
// where), and every drawing call is one frame: the part it changed (with
// what the buffer missed since it was last shown) is copied into a free
// wl_shm buffer of the window's swapchain, which is committed once the
// compositor has called the previous frame back. Each drawing call is so
// one frame the compositor shows, paced by it as a Wayland application's
// frames are; a frame drawn faster than the output shows them waits for it.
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

#include "platform/ws/pictures.h"

namespace platform::wayland {

// Expands count pixels of blue, green, red bytes to 0x00RRGGBB.
void expandRow(const uint8_t* bgr, uint32_t* xrgb, int count);

// A rectangle of the window, clipped; empty when w or h is 0.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};
// The smallest rectangle holding both (either may be empty).
Rect unite(const Rect& a, const Rect& b);
// a inside a width x height window.
Rect clip(const Rect& a, int width, int height);

// What the window's frames have been: committed, presented, discarded by
// the compositor, and the refresh measured from the presentations (0 when
// not known), for the run's record.
struct FrameCounts {
    uint64_t committed = 0, presented = 0, discarded = 0;
    double refreshHz = 0;
};

// The pictures of Wayland windows (WaylandWindow); other windows get none.
class WaylandPictureDisplay final : public ws::PictureDisplay {
public:
    std::unique_ptr<ws::WindowPictures> picturesFor(ws::MainWindow& window, std::function<void()> repaint) override;
    // The frames of every window's pictures so far, the ones gone included.
    FrameCounts frameCounts() const;

private:
    friend class WaylandWindowPictures;
    FrameCounts done_;                            // of pictures gone
    const class WaylandWindowPictures* live_ = nullptr;
};

}  // namespace platform::wayland
