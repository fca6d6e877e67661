/*
 * Converts 24-bit pixel rows and does rectangle arithmetic, with plain functions that share no
 * state.
 */
#include "platform/wayland/picture_rows.h"

#include <algorithm>

namespace platform::wayland {

void expandRow(const uint8_t* bgr, uint32_t* xrgb, int count) {
    for (int i = 0; i < count; ++i, bgr += 3)
        xrgb[i] = uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16;
}

Rect unite(const Rect& a, const Rect& b) {
    // An empty rectangle's corner must not count, or a default one at (0, 0) would stretch the
    // result to the window's corner.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect clip(const Rect& a, int width, int height) {
    const int x0 = std::max(a.x, 0), y0 = std::max(a.y, 0);
    const int x1 = std::min(a.x + a.w, width), y1 = std::min(a.y + a.h, height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace platform::wayland
