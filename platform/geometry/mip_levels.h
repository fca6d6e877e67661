// The smaller copies of a texture's picture that sampling between its
// levels reads, made on the processor: each level half the size of the one
// above (a side of 1 stays 1) down to 1 x 1, each texel the rounded mean of
// the texels of the level above it covers. A GL makes the same box filter
// with a blit of its own, which on a software renderer costs a shader
// build per context and several milliseconds a level.
#pragma once
#include <cstdint>

#include "platform/geometry/picture.h"

namespace platform {

// The levels of a width x height picture, the picture itself included:
// 1 + floor(log2(max(width, height))); 0 for an empty one.
int mipLevelCount(int width, int height);

// The level below a width x height picture of channels bytes a pixel, rows
// from the top with no padding: max(1, width / 2) by max(1, height / 2).
// Where a side is odd, the last texel of each row or column takes one more
// source texel, so every source texel counts.
Picture halvedPicture(int width, int height, int channels, const uint8_t* pixels);

}  // namespace platform
