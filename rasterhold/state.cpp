#include "rasterhold/state.h"

#include "platform/ui/dialog_window.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/image_blit.h"
#include "platform/ui/progress_panels.h"
#include "platform/x11/window.h"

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
