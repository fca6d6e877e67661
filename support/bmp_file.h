// BMP file images as the programs, their picture generators and their tests
// write them: the 14-byte file header, the 40-byte info header, the colour
// table and the rows, stored bottom row first unless the height is
// negative, each row padded to a multiple of four bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace support {

constexpr uint32_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpInfoHeaderBytes = 40;

// Little-endian fields.
void writeU16(uint8_t* at, uint16_t v);
void writeU32(uint8_t* at, uint32_t v);
uint16_t readU16(const uint8_t* at);
uint32_t readU32(const uint8_t* at);

// What the info header says. imageBytes is written as given: a file's own
// layout may keep rows unpadded, or leave the field 0.
struct BmpInfo {
    int32_t width = 0;
    int32_t height = 0;  // positive: rows stored bottom-up; negative: top-down
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t imageBytes = 0;
    int32_t pixelsPerMetre = 0;  // both resolution fields
    uint32_t coloursUsed = 0;
    uint32_t headerBytes = kBmpInfoHeaderBytes;  // the header's size field
};

// Bytes of one stored row of `width` pixels: padded to a multiple of four.
uint32_t bmpRowStride(int32_t width, int bitCount);

// Writes the 14 bytes of the file header ("BM", the file's size, the pixel
// offset) at `at`.
void writeBmpFileHeader(uint8_t* at, uint32_t fileBytes, uint32_t pixelOffset);
// Writes the 40 bytes of the info header at `at`.
void writeBmpInfoHeader(uint8_t* at, const BmpInfo& info);

// Stores the value of pixel x in a row: 24 bits a 0xRRGGBB colour (stored
// blue, green, red), 16 and 32 bits the word little-endian, 1 to 8 bits a
// table index packed from the high bit (or-ed into the row, which starts
// zeroed).
void storeBmpPixel(uint8_t* row, int x, int bitCount, uint32_t value);

// Fills one stored row: y is the picture's row counted from the top, row
// its bmpRowStride bytes, zeroed.
using BmpRowFill = std::function<void(int y, uint8_t* row)>;

// A packed bitmap (the form a program embeds): the info header, the colour
// table (0x00RRGGBB entries, stored blue, green, red, 0) and the rows.
std::vector<uint8_t> bmpPackedBitmap(const BmpInfo& info, const std::vector<uint32_t>& table, const BmpRowFill& fill);

// Where the pixels of a packed bitmap start, counted from the start of a
// file that holds it behind the file header: the header's own size plus its
// colour table (the entries it counts, or all 2^bits of them when it counts
// none at 8 bits or fewer). 0 when `size` is too short for an info header.
uint32_t bmpPixelOffset(const uint8_t* packed, size_t size);

// The file image of a packed bitmap: the file header in front of it.
std::vector<uint8_t> bmpFileOf(const uint8_t* packed, size_t size);

// A whole file image: the file header, then bmpPackedBitmap.
std::vector<uint8_t> bmpFile(const BmpInfo& info, const std::vector<uint32_t>& table, const BmpRowFill& fill);

// Writes bytes as the whole of the file at path (made or truncated). False
// with errno holding the first failure's reason.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace support
