/*
 * Works out, for each buffer, the box joining what was drawn since that buffer last went out.
 */
#include "platform/wayland/frame_damage.h"

#include <algorithm>

namespace platform::wayland {

Box Box::within(int width, int height) const {
    const Box b{std::max(left, 0), std::max(top, 0), std::min(right, width), std::min(bottom, height)};
    return b.empty() ? Box{} : b;
}

Box FrameDamage::nextFrame(int slot, const Box& drawn, int width, int height, bool whole) {
    const uint64_t frame = ++frame_;
    history_[frame % kHistory] = drawn.within(width, height);
    const Box all{0, 0, width, height};
    // An unknown slot gets the whole image, though the drawn box is already recorded for other
    // buffers.
    if (slot < 0 || size_t(slot) >= held_.size()) return all.within(width, height);
    const uint64_t held = held_[size_t(slot)];
    held_[size_t(slot)] = frame;
    // A gap of 16 frames still finds each box; at 17 the oldest has been overwritten.
    if (whole || held == 0 || frame - held > kHistory) return all.within(width, height);
    Box stale;
    for (uint64_t f = held + 1; f <= frame; ++f) stale.add(history_[f % kHistory]);
    return stale;
}

void FrameDamage::forgetBuffers() { std::fill(held_.begin(), held_.end(), 0); }

}  // namespace platform::wayland
