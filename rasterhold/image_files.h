// Image blocks and their files: allocating the output block of the current
// ladder entry with its BMP headers, and writing and reading the whole
// block to and from its file in pieces, past the file cache.
#pragma once
#include "rasterhold/state.h"

namespace rasterhold {

// The output block of entry s.k, headers written; false with errorText.
bool makeImageBuffer(RasterholdState& s);
// Writes s.outputImage to the file named writeName; false with errorText.
bool saveImageFile(RasterholdState& s);
// Reads the file named readName into target (the entry's buffer size);
// false with errorText.
bool loadImageFile(RasterholdState& s, ImageBuffer& target);

// Waits until all drawing sent before it is done: the window's pictures'
// last frame shown where the display presents frames (Wayland), else a read
// of window pixel (2, 1).
void completionRead(RasterholdState& s);

}  // namespace rasterhold
