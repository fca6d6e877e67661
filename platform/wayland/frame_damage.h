// What a frame must copy from the window's image into the buffer it goes
// out in, with no Wayland call: each buffer of a swapchain holds the image
// as it was at the frame it last carried, so bringing it up to date takes
// the boxes drawn into every frame since then (the whole image for a
// buffer never used, or older than the boxes kept).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::wayland {

// A rectangle with exclusive right and bottom; empty when it holds no pixel.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    void add(int l, int t, int r, int b) {
        if (empty()) {
            left = l, top = t, right = r, bottom = b;
            return;
        }
        if (l < left) left = l;
        if (t < top) top = t;
        if (r > right) right = r;
        if (b > bottom) bottom = b;
    }
    void add(const Box& b) {
        if (!b.empty()) add(b.left, b.top, b.right, b.bottom);
    }
    // The part of this box inside 0, 0, width, height.
    Box within(int width, int height) const;
    bool operator==(const Box&) const = default;
};

class FrameDamage {
public:
    // The boxes of this many frames are kept.
    static constexpr int kHistory = 16;

    explicit FrameDamage(int buffers) : held_(size_t(buffers > 0 ? buffers : 0), 0) {}

    // The next frame goes out in buffer `slot` with `drawn` new since the
    // frame before: the part of the width x height image to copy into that
    // buffer (all of it when `whole`). Records the frame.
    Box nextFrame(int slot, const Box& drawn, int width, int height, bool whole = false);
    // The buffers were made anew: none holds anything.
    void forgetBuffers();
    uint64_t frames() const { return frame_; }

private:
    uint64_t frame_ = 0;
    Box history_[kHistory];     // the box drawn into frame n at n % kHistory
    std::vector<uint64_t> held_;  // the frame each buffer holds, 0 for none
};

}  // namespace platform::wayland
