/*
 * Builds BMP images in memory byte by byte, independent of the machine's byte order, and writes
 * finished bytes to disk. bmpPackedBitmap lays out header, table and rows, calling the caller's
 * fill for each row; bmpFile puts a file header in front of that, while bmpFileOf does so for an
 * existing packed bitmap, whose pixel offset it has to read back from the header.
 */
#include "support/bmp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace support {

void writeU16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void writeU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t readU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

uint32_t readU32(const uint8_t* at) {
    // Each byte is widened to unsigned before the shift; a plain int could not hold a high byte of
    // 0x80 or more shifted by 24.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint32_t bmpRowStride(int32_t width, int bitCount) {
    // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, 16 bytes. The product is formed in 64 bits so that a wide row does not overflow.
    return static_cast<uint32_t>((static_cast<uint64_t>(width) * static_cast<uint64_t>(bitCount) + 31) / 32 * 4);
}

void writeBmpFileHeader(uint8_t* at, uint32_t fileBytes, uint32_t pixelOffset) {
    at[0] = 'B';
    at[1] = 'M';
    writeU32(at + 2, fileBytes);
    writeU32(at + 6, 0);  // the two reserved words
    writeU32(at + 10, pixelOffset);
}

void writeBmpInfoHeader(uint8_t* at, const BmpInfo& info) {
    std::memset(at, 0, kBmpInfoHeaderBytes);
    writeU32(at, info.headerBytes);
    writeU32(at + 4, static_cast<uint32_t>(info.width));
    writeU32(at + 8, static_cast<uint32_t>(info.height));
    writeU16(at + 12, 1);  // planes
    writeU16(at + 14, info.bitCount);
    writeU32(at + 16, info.compression);
    writeU32(at + 20, info.imageBytes);
    writeU32(at + 24, static_cast<uint32_t>(info.pixelsPerMetre));
    writeU32(at + 28, static_cast<uint32_t>(info.pixelsPerMetre));
    writeU32(at + 32, info.coloursUsed);
    // at + 36, the important colours: 0, all of them
}

void storeBmpPixel(uint8_t* row, int x, int bitCount, uint32_t value) {
    if (bitCount <= 8) {
        const int bit = x * bitCount;
        // At 4 bits, pixel 2 starts at bit 8 and shifts by 4 into the high half of byte 1, and
        // pixel 3 shifts by 0 into the low half. A value wider than bitCount would spill into its
        // neighbours.
        row[bit / 8] |= static_cast<uint8_t>(value << (8 - bitCount - bit % 8));
        return;
    }
    uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(bitCount / 8);
    // Low byte first, so 0x112233 is stored as 33 22 11.
    for (int i = 0; i < bitCount / 8; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> bmpPackedBitmap(const BmpInfo& info, const std::vector<uint32_t>& table, const BmpRowFill& fill) {
    const size_t stride = bmpRowStride(info.width, info.bitCount);
    const int rows = info.height < 0 ? -info.height : info.height;
    const size_t tableAt = kBmpInfoHeaderBytes, pixelsAt = tableAt + 4 * table.size();
    // The zero fill is what storeBmpPixel's or-ing relies on, and it also clears the padding at
    // the row ends.
    std::vector<uint8_t> out(pixelsAt + stride * static_cast<size_t>(rows), 0);
    writeBmpInfoHeader(out.data(), info);
    // The mask keeps the fourth byte of each entry 0 whatever the caller left there.
    for (size_t i = 0; i < table.size(); ++i) writeU32(&out[tableAt + 4 * i], table[i] & 0xFFFFFFu);
    for (int y = 0; y < rows; ++y) {
        // With three rows stored bottom-up, picture row 0 lands in stored row 2.
        const int stored = info.height < 0 ? y : rows - 1 - y;
        fill(y, out.data() + pixelsAt + stride * static_cast<size_t>(stored));
    }
    return out;
}

uint32_t bmpPixelOffset(const uint8_t* packed, size_t size) {
    if (size < kBmpInfoHeaderBytes) return 0;
    const uint32_t headerBytes = readU32(packed);
    const uint16_t bitCount = readU16(packed + 14);
    uint32_t colours = readU32(packed + 32);
    // A 4-bit bitmap that counts 0 colours has 16 entries, so with a 40-byte header its pixels
    // start at 14 + 40 + 64 = 118.
    if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
    // Above 8 bits a colour count adds nothing to the offset.
    if (bitCount > 8) colours = 0;
    return kBmpFileHeaderBytes + headerBytes + colours * 4;
}

std::vector<uint8_t> bmpFileOf(const uint8_t* packed, size_t size) {
    if (size < kBmpInfoHeaderBytes) return {};
    std::vector<uint8_t> file(kBmpFileHeaderBytes + size);
    writeBmpFileHeader(file.data(), static_cast<uint32_t>(file.size()), bmpPixelOffset(packed, size));
    std::memcpy(file.data() + kBmpFileHeaderBytes, packed, size);
    return file;
}

std::vector<uint8_t> bmpFile(const BmpInfo& info, const std::vector<uint32_t>& table, const BmpRowFill& fill) {
    const std::vector<uint8_t> packed = bmpPackedBitmap(info, table, fill);
    std::vector<uint8_t> file(kBmpFileHeaderBytes + packed.size());
    writeBmpFileHeader(file.data(), static_cast<uint32_t>(file.size()),
                       kBmpFileHeaderBytes + kBmpInfoHeaderBytes + static_cast<uint32_t>(4 * table.size()));
    std::memcpy(file.data() + kBmpFileHeaderBytes, packed.data(), packed.size());
    return file;
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    // errno of the first failure is the reason; fclose may change it.
    int error = 0;
    // The flush pushes buffered bytes out here, so a failed write is noticed while its errno is
    // fresh.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fflush(out) != 0) error = errno;
    // The close runs after a failed write too, so the stream is released on both paths.
    if (std::fclose(out) != 0 && error == 0) error = errno;
    errno = error;
    return error == 0;
}

}  // namespace support
