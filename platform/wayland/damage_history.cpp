/*
 * Keeps the damage of recent frames in a ring and joins the boxes a buffer missed into one box to
 * copy.
 */
#include "platform/wayland/damage_history.h"

#include <algorithm>

namespace platform::wayland {

void DamageBox::add(const DamageBox& other) {
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

bool DamageBox::covers(const DamageBox& other) const {
    if (other.empty()) return true;
    return !empty() && left <= other.left && top <= other.top && right >= other.right && bottom >= other.bottom;
}

DamageBox DamageBox::clippedTo(int width, int height) const {
    DamageBox out{std::max(left, 0), std::max(top, 0), std::min(right, width), std::min(bottom, height)};
    return out.empty() ? DamageBox{} : out;
}

uint64_t DamageHistory::committed(const DamageBox& damage) {
    ++latest_;
    // Frame 9 takes slot 1 and so overwrites frame 1.
    boxes_[latest_ % kDepth] = damage;
    return latest_;
}

DamageBox DamageHistory::missing(uint64_t held, int width, int height) const {
    if (held >= latest_) return {};
    // With latest_ 10, a buffer holding frame 2 still finds frames 3 to 10 in the ring; one
    // holding frame 1 needs frame 2, which frame 10 replaced, so it gets the whole area.
    if (latest_ - held > uint64_t(kDepth)) return DamageBox{0, 0, width, height}.clippedTo(width, height);
    DamageBox out;
    for (uint64_t frame = held + 1; frame <= latest_; ++frame) out.add(boxes_[frame % kDepth]);
    return out.clippedTo(width, height);
}

}  // namespace platform::wayland
