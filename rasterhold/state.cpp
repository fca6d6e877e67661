#include "rasterhold/state.h"

#include "platform/dialog_window.h"
#include "platform/display.h"
#include "platform/draw2d.h"
#include "platform/image_blit.h"
#include "platform/progress_panels.h"
#include "platform/window.h"

namespace rasterhold {

volatile std::sig_atomic_t interruptSignal = 0;

ImageSlot::ImageSlot() = default;
ImageSlot::~ImageSlot() = default;

void ImageSlot::releaseBitmap() { bitmap.reset(); }

void ImageSlot::release() {
    bitmap.reset();
    buffer.release();
}

RasterholdState::RasterholdState() = default;

RasterholdState::~RasterholdState() {
    if (logFile) std::fclose(logFile);
}

}  // namespace rasterhold
