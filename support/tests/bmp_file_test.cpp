#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/bmp_file.h"
#include "support/tests/file_size_limit.h"

namespace support {
namespace {

using Bytes = std::vector<uint8_t>;

// A 3 x 2 picture at 24 bits: rows of 9 bytes padded to 12, bottom row
// first, written out by hand.
TEST(BmpFile, A24BitFileByteForByte) {
    BmpInfo info;
    info.width = 3;
    info.height = 2;
    info.imageBytes = 24;
    info.pixelsPerMetre = 2835;
    const uint32_t top[3] = {0xFF0000, 0x00FF00, 0x0000FF}, bottom[3] = {0x102030, 0x405060, 0x708090};
    const Bytes file = bmpFile(info, {}, [&](int y, uint8_t* row) {
        for (int x = 0; x < 3; ++x) storeBmpPixel(row, x, 24, y == 0 ? top[x] : bottom[x]);
    });
    const Bytes expected = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                          // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,  // size .. image bytes
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,              // resolution, colours
        0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0,           // bottom row, blue first
        0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0,                             // top row
    };
    EXPECT_EQ(file, expected);
}

// An 8-bit top-down picture with a table of three colours: the table in
// front of the pixels, rows in the order given, the offsets counting it.
TEST(BmpFile, TableTopDownRowsAndWherePixelsStart) {
    BmpInfo info;
    info.width = 5;
    info.height = -2;
    info.bitCount = 8;
    info.coloursUsed = 3;
    const Bytes file = bmpFile(info, {0x112233, 0xFFFFFF, 0xAB000001}, [](int y, uint8_t* row) {
        for (int x = 0; x < 5; ++x) storeBmpPixel(row, x, 8, static_cast<uint32_t>(y * 10 + x));
    });
    ASSERT_EQ(file.size(), 54u + 12 + 2 * 8);
    EXPECT_EQ(readU32(&file[10]), 66u);
    EXPECT_EQ(static_cast<int32_t>(readU32(&file[22])), -2);
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 66),
              (Bytes{0x33, 0x22, 0x11, 0, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0}))
        << "entries blue, green, red, then a zero byte";
    EXPECT_EQ(Bytes(file.begin() + 66, file.end()), (Bytes{0, 1, 2, 3, 4, 0, 0, 0, 10, 11, 12, 13, 14, 0, 0, 0}));

    // The same bitmap packed, and its file made again from the packed form.
    const Bytes packed(file.begin() + 14, file.end());
    EXPECT_EQ(bmpPixelOffset(packed.data(), packed.size()), 66u);
    EXPECT_EQ(bmpFileOf(packed.data(), packed.size()), file);
}

TEST(BmpFile, PixelOffsetOfPackedBitmaps) {
    struct Case {
        uint32_t headerBytes;
        uint16_t bits;
        uint32_t coloursUsed;
        uint32_t offset;
    };
    const Case cases[] = {
        {40, 8, 0, 14 + 40 + 1024},  // no count: all 256 entries
        {40, 4, 0, 14 + 40 + 64},
        {40, 1, 2, 14 + 40 + 8},
        {40, 24, 5, 54},             // above 8 bits a count names no table in front
        {124, 8, 16, 14 + 124 + 64}, // a larger header
    };
    for (const Case& c : cases) {
        Bytes packed(40, 0);
        BmpInfo info;
        info.headerBytes = c.headerBytes;
        info.bitCount = c.bits;
        info.coloursUsed = c.coloursUsed;
        writeBmpInfoHeader(packed.data(), info);
        EXPECT_EQ(bmpPixelOffset(packed.data(), packed.size()), c.offset) << c.bits << " bits, " << c.coloursUsed;
    }
    const Bytes tooShort(39, 0);
    EXPECT_EQ(bmpPixelOffset(tooShort.data(), tooShort.size()), 0u);
    EXPECT_TRUE(bmpFileOf(tooShort.data(), tooShort.size()).empty());
}

TEST(BmpFile, RowStridesAndPixelsBelowOneByte) {
    struct Stride {
        int width, bits;
        uint32_t bytes;
    };
    for (const Stride& s : {Stride{1, 24, 4}, Stride{3, 24, 12}, Stride{4, 24, 12}, Stride{5, 1, 4}, Stride{33, 1, 8},
                            Stride{9, 4, 8}, Stride{3, 16, 8}, Stride{2, 32, 8}, Stride{0, 24, 0}})
        EXPECT_EQ(bmpRowStride(s.width, s.bits), s.bytes) << s.width << " x " << s.bits << " bits";

    // Packed from the high bit, or-ed into the zeroed row.
    uint8_t row[4] = {};
    for (int x = 0; x < 10; ++x) storeBmpPixel(row, x, 1, x % 3 == 0);
    EXPECT_EQ(row[0], 0b10010010);
    EXPECT_EQ(row[1], 0b01000000);
    uint8_t nibbles[2] = {};
    storeBmpPixel(nibbles, 0, 4, 0xA);
    storeBmpPixel(nibbles, 1, 4, 0x5);
    storeBmpPixel(nibbles, 3, 4, 0xF);
    EXPECT_EQ(nibbles[0], 0xA5);
    EXPECT_EQ(nibbles[1], 0x0F);
    uint8_t words[8] = {};
    storeBmpPixel(words, 1, 16, 0xBEEF);
    storeBmpPixel(words, 1, 32, 0x01020304);
    EXPECT_EQ(Bytes(words, words + 8), (Bytes{0, 0, 0xEF, 0xBE, 4, 3, 2, 1}));
}

TEST(BmpFile, WholeFileWriterKeepsTheReasonOfAFailure) {
    char dir[] = "/tmp/bmp_file_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/p.bmp";
    const Bytes bytes(5000, 0x5A);
    ASSERT_TRUE(writeFileBytes(path, bytes));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), bytes);

    errno = 0;
    EXPECT_FALSE(writeFileBytes(std::string(dir) + "/missing/p.bmp", bytes));
    EXPECT_EQ(errno, ENOENT);
    {
        const tests::FileSizeLimit limit(100);
        errno = 0;
        EXPECT_FALSE(writeFileBytes(path, bytes)) << "a disk that fills during the write";
        EXPECT_EQ(errno, EFBIG);
    }
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace
}  // namespace support
