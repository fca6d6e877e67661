/*
 * Frees an image slot in two degrees: the device bitmap alone, or that bitmap and then its memory
 * block.
 */
#include "rasterhold/state.h"

namespace rasterhold {

ImageSlot::ImageSlot() = default;
ImageSlot::~ImageSlot() = default;

void ImageSlot::releaseBitmap() { bitmap.reset(); }

void ImageSlot::release() {
    bitmap.reset();
    buffer.release();
}

RasterholdState::RasterholdState() = default;

RasterholdState::~RasterholdState() = default;

}  // namespace rasterhold
