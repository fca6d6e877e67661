// What each buffer of a swapchain lacks of the picture on the screen, as
// arithmetic only. A program that draws into the screen as one surface (as
// the blit tests do) keeps drawing where it left off, but a swapchain hands
// it a buffer that last held an older frame: that buffer must first get
// what the frames since then changed. Each committed frame's damage is kept
// as one box; a buffer that holds frame n lacks the union of the damage of
// frames n + 1 to the latest, or everything once those are forgotten.
#pragma once
#include <cstdint>

namespace platform::wayland {

// A rectangle, right and bottom exclusive; empty when it has no area.
struct DamageBox {
    int left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    // Grows to hold other too (the bounding box of both).
    void add(const DamageBox& other);
    // Every pixel of other lies inside this box (an empty other always does).
    bool covers(const DamageBox& other) const;
    // Cut to 0, 0, width, height.
    DamageBox clippedTo(int width, int height) const;
};

class DamageHistory {
public:
    // Frames remembered: a buffer older than this gets everything.
    static constexpr int kDepth = 8;

    // A frame with this damage was committed: its number (1, 2, ...). The
    // buffers all start out holding frame 0.
    uint64_t committed(const DamageBox& damage);
    uint64_t latest() const { return latest_; }
    // What a buffer holding frame `held` lacks of the latest frame, within
    // width x height: empty when it holds the latest.
    DamageBox missing(uint64_t held, int width, int height) const;

private:
    DamageBox boxes_[kDepth];  // frame n at n % kDepth
    uint64_t latest_ = 0;
};

}  // namespace platform::wayland
