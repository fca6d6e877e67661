#include "rasterhold/bmp_layout.h"

#include <cstring>

#include "rasterhold/size_ladder.h"

namespace rasterhold {

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void writeU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
void writeU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void writeInfoHeader(uint8_t* block, int32_t n) {
    uint8_t* h = block + kInfoHeaderOffset;
    std::memset(h, 0, 40);
    writeU32(h, 40);
    writeU32(h + 4, static_cast<uint32_t>(n));
    writeU32(h + 8, static_cast<uint32_t>(n));
    writeU16(h + 12, 1);
    writeU16(h + 14, 24);
    writeU32(h + 16, 0);
    writeU32(h + 20, static_cast<uint32_t>(n) * static_cast<uint32_t>(n) * 3u);
}

void writeBmpHeaders(uint8_t* block, int32_t n) {
    block[0] = 'B';
    block[1] = 'M';
    writeU32(block + 2, bmpLength(n));
    writeU16(block + 6, 0);
    writeU16(block + 8, 0);
    writeU32(block + 10, kPixelOffset);
    writeInfoHeader(block, n);
}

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
