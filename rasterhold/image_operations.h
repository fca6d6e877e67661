// The image operations: the two built-in pictures put into their slots at
// the start of a run, enlargement with blur and rotation by 90 degrees,
// each with its progress panel and Escape checks.
#pragma once
#include "rasterhold/bmp_layout.h"
#include "rasterhold/state.h"

namespace rasterhold {

// Fills evenSlot with the 204 x 204 picture and oddSlot with the 288 x 288
// one, each with its device bitmap; false with errorText.
bool loadBuiltInImages(RasterholdState& s);
// Enlarges the current source (entry k - 2) into outputImage (entry k).
bool enlargeWithBlur(RasterholdState& s);
// Rotates the current source (the loaded image of entry k) into outputImage.
bool rotate90(RasterholdState& s);

}  // namespace rasterhold
