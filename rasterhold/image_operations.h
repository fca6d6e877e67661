// The image operations: the two built-in pictures put into their slots at
// the start of a run, enlargement with blur and rotation by 90 degrees,
// each with its progress panel and Escape checks.
#pragma once
#include "rasterhold/state.h"

namespace rasterhold {

// Fills evenSlot with the 204 x 204 picture and oddSlot with the 288 x 288
// one, each with its device bitmap; false with errorText.
bool loadBuiltInImages(RasterholdState& s);
// Enlarges the current source (entry k - 2) into outputImage (entry k).
bool enlargeWithBlur(RasterholdState& s);
// Rotates the current source (the loaded image of entry k) into outputImage.
bool rotate90(RasterholdState& s);

// The picture of a BMP file image if it is a bottom-up 24-bit n x n one
// with its pixels in full; null otherwise.
const uint8_t* bmpPixels(const unsigned char* file, unsigned long size, int n);

}  // namespace rasterhold
