// The pixel work of the image benchmark, on 24-bit pixel arrays (stored
// rows of blue, green, red bytes, no row padding): enlargement to twice the
// width and height with half-sum blur, and rotation by 90 degrees into a
// second array. Both call a check after each unit of work (a source row,
// and a pixel of the enlargement's last row), which may stop them.
#pragma once
#include <cstdint>

namespace rasterhold {

// Called after each unit; returning false stops the operation.
using UnitCheck = bool (*)(void* ctx);

// Channel half-sum: each value halved (truncating) before adding.
constexpr uint8_t halfSum(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a >> 1) + (b >> 1)); }

// src holds n x n pixels, out receives 2n x 2n (n >= 2). Source rows are
// visited 0 .. n - 2 (check after each), then the last row pixel by pixel
// (check after each of the first n - 1), then the corner. False when a
// check stopped it.
bool enlargePixels(const uint8_t* src, uint8_t* out, int n, UnitCheck check, void* ctx);

// out(i, n - 1 - x) = src(x, i): each source row i, read four pixels at a
// time, becomes output column i, from the last stored row down. n is a
// multiple of 4. Check after each source row.
bool rotatePixels(const uint8_t* src, uint8_t* out, int n, UnitCheck check, void* ctx);

}  // namespace rasterhold
