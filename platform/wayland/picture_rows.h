// The pixel arithmetic of Wayland pictures (pictures.h): 24-bit rows to
// XRGB8888 and the rectangles of a window a drawing call changes. No
// Wayland call here.
#pragma once
#include <cstdint>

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

}  // namespace platform::wayland
