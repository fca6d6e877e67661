// The layout of an image block: a complete 24-bit BMP file image (file
// header, info header, bottom-up pixels) followed by zero bytes up to the
// block's page-rounded size.
#pragma once
#include <cstddef>
#include <cstdint>

#include "support/bmp_file.h"

namespace rasterhold {

constexpr uint32_t kPixelOffset = 54;
constexpr uint32_t kInfoHeaderOffset = 14;

// Writes the file header (offsets 0-13) and the info header (14-53) of an
// n x n 24-bit picture.
void writeBmpHeaders(uint8_t* block, int32_t n);
// Writes only the info header; the file header is left as it is.
void writeInfoHeader(uint8_t* block, int32_t n);

// Whether the first size bytes of a block hold the headers that
// writeBmpHeaders writes for an n x n picture: the image files are read
// back with the size their ladder entry gives, and a header that says
// anything else (changed, damaged or from another program) must not be
// drawn from.
bool headersMatch(const uint8_t* block, size_t size, int32_t n);

// The picture of a BMP file image if it is a bottom-up 24-bit n x n one
// with its pixels in full; null otherwise.
const uint8_t* bmpPixels(const unsigned char* file, unsigned long size, int n);

// Little-endian fields of a block.
using support::readU16;
using support::readU32;
using support::writeU16;
using support::writeU32;

// The info header's height and image-size fields, which the drawing of a
// part of an image changes.
void setDrawnHeight(uint8_t* block, int32_t n, int32_t height);

}  // namespace rasterhold
