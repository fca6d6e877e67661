// Showing images in the main window: device bitmaps made from image blocks,
// the displays of the enlarged, loaded and rotated images, the repaint of
// the window, and the timed scroll test.
#pragma once
#include "rasterhold/state.h"

namespace rasterhold {

// Makes the device bitmap of the image; sets or clears flag. A bitmap that
// cannot be made is no error (the image is then drawn from its pixels).
void makeDeviceBitmap(RasterholdState& s, ImageSlot& image, bool& flag);
bool displayEnlarged(RasterholdState& s);
bool displayLoaded(RasterholdState& s);
bool displayBMP2(RasterholdState& s);
void repaint(RasterholdState& s);
bool scrollTest(RasterholdState& s);

}  // namespace rasterhold
