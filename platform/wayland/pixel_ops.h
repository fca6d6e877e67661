// The blits of the Wayland back end on pixels in memory (the XRGB8888
// buffers the compositor shows and the images of the off-screen and
// system-memory surfaces), drawn by pixman: colour fills, copies (also
// within one image), stretches through pixman's nearest-pixel transform,
// and single pixels. No Wayland call happens here. Every call takes
// rectangles that lie inside their images; the callers check them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/ws/blit_types.h"

namespace platform::wayland {

// 32-bit pixels 0x00RRGGBB, stride pixels a row.
struct PixelImage {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0;

    uint32_t& at(int x, int y) const { return pixels[size_t(y) * size_t(stride) + size_t(x)]; }
    bool contains(const BlitRect& r) const {
        return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.right > r.left &&
               r.bottom > r.top;
    }
};

void fillPixels(const PixelImage& image, const BlitRect& rect, uint32_t value);
// src of source to (x, y) of dest, at the same size; source may be dest.
void copyPixels(const PixelImage& dest, int x, int y, const PixelImage& source, const BlitRect& src);
// src of source onto destRect of dest, each destination pixel taking the
// source pixel its centre falls on (source is not dest).
void stretchPixels(const PixelImage& dest, const BlitRect& destRect, const PixelImage& source, const BlitRect& src);

// Colours as the drawing contexts take them (0x00BBGGRR) and as the
// buffers hold them (0x00RRGGBB): the same swap both ways.
constexpr uint32_t swapRedBlue(uint32_t c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace platform::wayland
