#include "platform/wayland/pixel_ops.h"

#include <pixman.h>

#include <cstring>

namespace platform::wayland {

namespace {

// A pixman image over our pixels (no copy, no allocation of the pixels).
pixman_image_t* wrap(const PixelImage& image) {
    return pixman_image_create_bits(PIXMAN_x8r8g8b8, image.width, image.height, image.pixels, image.stride * 4);
}

}  // namespace

void fillPixels(const PixelImage& image, const BlitRect& rect, uint32_t value) {
    pixman_fill(image.pixels, image.stride, 32, rect.left, rect.top, rect.width(), rect.height(), value);
}

void copyPixels(const PixelImage& dest, int x, int y, const PixelImage& source, const BlitRect& src) {
    if (dest.pixels == source.pixels) {
        // Within one image the rows may overlap: each row is moved, in the
        // order that reads every source row before it is overwritten.
        const size_t bytes = size_t(src.width()) * 4;
        const bool upwards = y <= src.top;
        for (int i = 0; i < src.height(); ++i) {
            const int row = upwards ? i : src.height() - 1 - i;
            std::memmove(&dest.at(x, y + row), &source.at(src.left, src.top + row), bytes);
        }
        return;
    }
    pixman_blt(source.pixels, dest.pixels, source.stride, dest.stride, 32, 32, src.left, src.top, x, y,
               src.width(), src.height());
}

void stretchPixels(const PixelImage& dest, const BlitRect& destRect, const PixelImage& source, const BlitRect& src) {
    pixman_image_t* from = wrap(source);
    pixman_image_t* to = wrap(dest);
    // The transform maps destination pixels to source pixels, as XRender's
    // does: scale by source over destination, then move to src's corner.
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_int_to_fixed(src.width()) / destRect.width(),
                                pixman_int_to_fixed(src.height()) / destRect.height());
    pixman_transform_translate(&t, nullptr, pixman_int_to_fixed(src.left), pixman_int_to_fixed(src.top));
    pixman_image_set_transform(from, &t);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, destRect.left, destRect.top,
                             destRect.width(), destRect.height());
    pixman_image_unref(from);
    pixman_image_unref(to);
}

}  // namespace platform::wayland
