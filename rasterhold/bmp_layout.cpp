/*
 * Writes the 54 header bytes of an image block and checks blocks against that layout, either by
 * reading single fields or by rebuilding the headers and comparing them.
 */
#include "rasterhold/bmp_layout.h"

#include <cstring>

#include "rasterhold/size_ladder.h"
#include "support/bmp_file.h"

namespace rasterhold {

void writeInfoHeader(uint8_t* block, int32_t n) {
    support::BmpInfo info;
    info.width = info.height = n;
    // BMP rows are padded to four bytes, so leaving them unpadded is right only when n is a
    // multiple of 4, such as 204.
    info.imageBytes = static_cast<uint32_t>(n) * static_cast<uint32_t>(n) * 3u;  // rows unpadded
    support::writeBmpInfoHeader(block + kInfoHeaderOffset, info);
}

void writeBmpHeaders(uint8_t* block, int32_t n) {
    support::writeBmpFileHeader(block, bmpLength(n), kPixelOffset);
    writeInfoHeader(block, n);
}

// After a call with a height other than n, headersMatch refuses the block until the full height is
// set again.
void setDrawnHeight(uint8_t* block, int32_t n, int32_t height) {
    writeU32(block + kInfoHeaderOffset + 8, static_cast<uint32_t>(height));
    writeU32(block + kInfoHeaderOffset + 20, static_cast<uint32_t>(n) * static_cast<uint32_t>(height) * 3u);
}

const uint8_t* bmpPixels(const unsigned char* file, unsigned long size, int n) {
    if (size < 54 || file[0] != 'B' || file[1] != 'M') return nullptr;
    const uint32_t offset = readU32(file + 10);
    const int32_t width = static_cast<int32_t>(readU32(file + 18));
    const int32_t height = static_cast<int32_t>(readU32(file + 22));
    if (width != n || height != n || readU16(file + 28) != 24 || readU32(file + 30) != 0) return nullptr;
    // Testing offset first keeps the unsigned subtraction from wrapping. For n = 204, 124848 bytes
    // must follow the offset.
    if (offset > size || size - offset < static_cast<unsigned long>(n) * n * 3) return nullptr;
    return file + offset;
}

bool headersMatch(const uint8_t* block, size_t size, int32_t n) {
    if (size < kPixelOffset || n <= 0) return false;
    uint8_t expected[kPixelOffset];
    writeBmpHeaders(expected, n);
    return std::memcmp(block, expected, kPixelOffset) == 0 && size >= bmpLength(n);
}

}  // namespace rasterhold
