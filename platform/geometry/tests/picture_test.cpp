// Picture files: BMP kinds made here byte by byte, PNG and JPEG files made
// by libpng's and libjpeg's own writers decode to the pixels they hold;
// damaged, short and oversized files are refused with a reason; the inputs
// that once broke the decoder under the sanitizers are refused or decoded
// cleanly.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/geometry/picture.h"
#include "support/bmp_file.h"

namespace platform {
namespace {

using Bytes = std::vector<uint8_t>;
// Expected colours are 0xRRGGBBAA.
using Colours = std::function<uint32_t(int x, int y)>;

// The arguments are not masked, so each has to stay within 0 to 255; 256 for green would set the
// lowest bit of red. rgba(0, 255, 0, 0x40) gives 0x00FF0040.
uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r << 24 | g << 16 | b << 8 | a; }

// Low byte first, as BMP stores its numbers. Just the low 16 bits of v are kept, and both bytes
// must already lie inside b, because nothing here grows it.
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
// Overwrites four bytes in place, lowest first, so a test can change one header field of a
// finished file and leave its length alone: 16385 is written as 01 40 00 00.
void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// Every pixel of p against colours, within tolerance a channel; channel 4
// only where p has it.
void expectPixels(const Picture& p, int width, int height, int channels, const Colours& colours, int tolerance,
                  const std::string& name) {
    // A failed ASSERT returns from this helper but not from the test that called it, so the caller
    // goes on to its next case.
    ASSERT_EQ(p.width, width) << name;
    ASSERT_EQ(p.height, height) << name;
    ASSERT_EQ(p.channels, channels) << name;
    // The loops below index the buffer by width, height and channels, so its size has to be proved
    // first.
    ASSERT_EQ(p.pixels.size(), static_cast<size_t>(width) * height * channels) << name;
    // Counts the channels that differ. It grows only on a mismatch, since && skips wrong++
    // otherwise, and after five reports the rest of the picture stays silent; the test has failed
    // by then.
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t want = colours(x, y);
            const uint8_t* got = &p.pixels[(static_cast<size_t>(y) * width + x) * channels];
            for (int c = 0; c < channels; ++c) {
                // Channel 0 is the top byte and channel 3 the lowest: shifts of 24, 16, 8 and 0.
                // With three channels the loop ends before the alpha byte, so colours may hold any
                // alpha there.
                const int expected = (want >> (24 - 8 * c)) & 0xFF;
                if (std::abs(got[c] - expected) > tolerance && wrong++ < 5)
                    ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") channel " << c << " is "
                                  << int(got[c]) << ", not " << expected;
            }
        }
}

// A BMP file: headerSize of 12 (core) or 40 and more, rows bottom-up unless
// topDown, value(x, y) the pixel's stored value (a table index, 0xRRGGBB
// for 24 bits, the 16- or 32-bit word), masks written where compression
// 3 wants them, table entries 0xRRGGBB.
struct BmpShape {
    uint32_t headerSize = 40;
    int width = 5, height = 3;
    bool topDown = false;
    int bits = 24;
    // 0 stores pixels plainly, 3 has the decoder take the channels from masks.
    uint32_t compression = 0;
    // At most three with a 40-byte header, since makeBmp sets aside 12 bytes for them there. A
    // longer header has room for the fourth, the alpha mask.
    std::vector<uint32_t> masks;
    std::vector<uint32_t> table;
    // Has no default, and makeBmp calls it for every pixel, so each shape must set it; an empty
    // std::function throws when called.
    std::function<uint32_t(int x, int y)> value;
};

// Works out the whole layout first, allocates the file as zeros and then fills it by offset. Row
// padding and the fourth byte of table entries are never written and so stay 0.
Bytes makeBmp(const BmpShape& s) {
    const bool core = s.headerSize == 12;
    // After a 40-byte header the masks take 12 bytes of their own. In a longer header they lie
    // within the header, so they add nothing to the offset of the pixels.
    const size_t masksBytes = s.compression == 3 && s.headerSize == 40 ? 12 : 0;
    // A core header's table has entries of three bytes; the other headers pad each entry to four.
    const size_t entry = core ? 3 : 4;
    // The pixels start after the 14-byte file header, the info header, any masks and the table.
    // Four colours at 8 bits give 14 + 40 + 16 = 70, or 14 + 12 + 12 = 38 with a core header.
    const size_t offset = 14 + s.headerSize + masksBytes + s.table.size() * entry;
    // Rows are padded to a multiple of four bytes. Five pixels of 24 bits are 120 bits, and (120 +
    // 31) / 32 * 4 gives 16 bytes, of which 15 are used.
    const size_t stride = (static_cast<size_t>(s.width) * s.bits + 31) / 32 * 4;
    Bytes b(offset + stride * s.height, 0);
    support::writeBmpFileHeader(b.data(), static_cast<uint32_t>(b.size()), static_cast<uint32_t>(offset));
    if (core) {
        put32(b, 14, s.headerSize);
        put16(b, 18, s.width);
        put16(b, 20, s.topDown ? -s.height : s.height);
        put16(b, 22, 1);
        put16(b, 24, s.bits);
    } else {
        support::BmpInfo info;
        info.headerBytes = s.headerSize;
        info.width = s.width;
        // A negative height is how BMP says that the first stored row is the top one; the row
        // order below has to agree with it.
        info.height = s.topDown ? -s.height : s.height;
        info.bitCount = static_cast<uint16_t>(s.bits);
        info.compression = s.compression;
        info.coloursUsed = static_cast<uint32_t>(s.table.size());
        support::writeBmpInfoHeader(&b[14], info);
        // 54 is 14 + 40: the first byte after a 40-byte header, or the place of the mask fields
        // inside a longer one. One loop therefore serves both layouts.
        for (size_t i = 0; i < s.masks.size(); ++i) put32(b, 54 + 4 * i, s.masks[i]);
    }
    for (size_t i = 0; i < s.table.size(); ++i) {
        const size_t at = 14 + s.headerSize + masksBytes + i * entry;
        // Table entries are stored blue, green, red, so 0xFF0000 becomes the bytes 00 00 FF.
        b[at] = s.table[i] & 0xFF;
        b[at + 1] = (s.table[i] >> 8) & 0xFF;
        b[at + 2] = (s.table[i] >> 16) & 0xFF;
    }
    for (int y = 0; y < s.height; ++y) {
        // Bottom-up files hold the last row first: with a height of 3, row 0 goes to stored row 2.
        // value still gets y counted from the top, so the expected colours are the same for both
        // orders.
        uint8_t* row = &b[offset + (s.topDown ? y : s.height - 1 - y) * stride];
        for (int x = 0; x < s.width; ++x) support::storeBmpPixel(row, x, s.bits, s.value(x, y));
    }
    return b;
}

// The 24-bit picture most cases use: red rising left to right, green down.
uint32_t ramp(int x, int y) { return static_cast<uint32_t>(x * 20) << 16 | static_cast<uint32_t>(y * 10) << 8 | 7; }
// Moves 0xRRGGBB up a byte to make room for alpha. Red is x * 20 and green y * 10, so the colours
// are exact up to x = 12 and y = 25; beyond that a channel runs into the next. The pictures that
// must decode stay within 9 x 9.
uint32_t rampAlpha(int x, int y, uint32_t a) { return ramp(x, y) << 8 | a; }
uint32_t rampColour(int x, int y) { return rampAlpha(x, y, 255); }

// Keeps BmpShape's defaults of a 40-byte header, 24 bits and bottom-up rows, so the fields stand
// at fixed offsets that the refusal cases overwrite: file size 2, pixel offset 10, header size 14,
// width 18, height 22, bits a pixel 28, compression 30.
Bytes rampBmp(int width, int height) {
    BmpShape s;
    s.width = width;
    s.height = height;
    s.value = ramp;
    return makeBmp(s);
}

bool decode(const Bytes& b, Picture& p, std::string& why, int channels = 4) {
    return decodePicture(b.data(), b.size(), channels, p, why);
}

TEST(Picture, BmpKindsDecodeToTheirPixels) {
    const std::vector<uint32_t> four = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    std::vector<uint32_t> sixteen;
    for (uint32_t i = 0; i < 16; ++i) sixteen.push_back(i * 0x101010);
    // Turns a 0xRRGGBB table entry into the expected opaque colour.
    const auto tableColour = [](const std::vector<uint32_t>& t, uint32_t i) { return t[i] << 8 | 0xFF; };
    // Widens 5 bits to 8, rounded to nearest by adding half the divisor: 7 gives (1785 + 15) / 31
    // = 58, where plain division would give 57. The cases allow no tolerance, so the decoder has
    // to round in the same way.
    const auto five = [](uint32_t v) { return (v * 255 + 15) / 31; };
    // The same for 6 bits: 13 gives (3315 + 31) / 63 = 53.
    const auto six = [](uint32_t v) { return (v * 255 + 31) / 63; };
    struct Case {
        const char* name;
        BmpShape shape;
        Colours colours;
    };
    std::vector<Case> cases;
    {
        // push_back copies the shape, so s can be altered and pushed again as the next case
        // without touching the ones already listed.
        BmpShape s;
        s.value = ramp;
        cases.push_back({"24 bits, bottom-up", s, rampColour});
        s.topDown = true;
        cases.push_back({"24 bits, top-down", s, rampColour});
        s.topDown = false;
        s.headerSize = 12;
        cases.push_back({"24 bits, core header", s, rampColour});
    }
    {
        BmpShape s;
        s.bits = 8;
        s.table = four;
        s.value = [](int x, int y) { return static_cast<uint32_t>(x + y) % 4; };
        // The lambda holds four and tableColour by reference. Both are declared at the top of the
        // test and outlive the loop at its end, which is where the colours are asked for.
        cases.push_back({"8 bits through a table", s, [&](int x, int y) { return tableColour(four, (x + y) % 4); }});
        s.headerSize = 12;
        cases.push_back({"8 bits, core header", s, [&](int x, int y) { return tableColour(four, (x + y) % 4); }});
    }
    {
        BmpShape s;
        s.bits = 4;
        // Seven pixels of 4 bits end in the middle of a byte, so the last column has a byte to
        // itself with half of it unused.
        s.width = 7;
        s.table = sixteen;
        s.value = [](int x, int y) { return static_cast<uint32_t>(x * 3 + y) % 16; };
        cases.push_back(
            {"4 bits, odd width", s, [&](int x, int y) { return tableColour(sixteen, (x * 3 + y) % 16); }});
    }
    {
        BmpShape s;
        s.bits = 1;
        // Eleven pixels of 1 bit fill one byte and three bits of the next, which checks the step
        // from byte to byte.
        s.width = 11;
        s.table = {0x000000, 0xFFFFFF};
        s.value = [](int x, int y) { return static_cast<uint32_t>(x + y) % 2; };
        // 0xFF is black with full alpha, as the colours are 0xRRGGBBAA.
        cases.push_back({"1 bit across bytes", s, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFFu; }});
    }
    {
        BmpShape s;
        s.bits = 16;
        // Without masks, 16 bits mean red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4.
        // Blue is fixed at 31, the largest value, and has to come out as 255.
        s.value = [](int x, int y) { return static_cast<uint32_t>(x * 7 % 32 << 10 | y * 9 % 32 << 5 | 31); };
        cases.push_back({"16 bits, 5-5-5", s,
                         [&](int x, int y) { return rgba(five(x * 7 % 32), five(y * 9 % 32), 255); }});
        // Same shape, now with masks: green has six bits, so red moves up to bit 11 and green is
        // widened by six instead of five. Blue 3 becomes (765 + 15) / 31 = 25.
        s.compression = 3;
        s.masks = {0xF800, 0x07E0, 0x001F};
        s.value = [](int x, int y) { return static_cast<uint32_t>(x * 7 % 32 << 11 | y * 13 % 64 << 5 | 3); };
        cases.push_back({"16 bits, 5-6-5 masks", s,
                         [&](int x, int y) { return rgba(five(x * 7 % 32), six(y * 13 % 64), five(3)); }});
    }
    {
        BmpShape s;
        s.bits = 32;
        // The top byte holds 0x12 although no mask gives it a meaning; the decoder must ignore it
        // and return alpha 255.
        s.value = [](int x, int y) { return 0x12000000 | ramp(x, y); };
        cases.push_back({"32 bits, fourth byte unused", s, rampColour});
        // The masks now sit inside the 124-byte header, and the fourth makes the top byte alpha: x
        // * 50, from 0 to 200 over the five columns.
        s.headerSize = 124;
        s.compression = 3;
        s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        s.value = [](int x, int y) { return static_cast<uint32_t>(x * 50) << 24 | ramp(x, y); };
        cases.push_back({"32 bits with alpha, version-5 header", s,
                         [](int x, int y) { return rampAlpha(x, y, x * 50); }});
        // Back to masks behind the header. Assigning three of them also drops the alpha mask, so
        // the picture is opaque again.
        s.headerSize = 40;
        s.masks = {0x000003FF, 0x000FFC00, 0x3FF00000};  // 10 bits a colour, red lowest
        // Ten bits hold up to 1023; the largest values here are 4 * 200 = 800 and 2 * 300 = 600,
        // so no colour reaches its neighbour's bits.
        s.value = [](int x, int y) { return static_cast<uint32_t>(x * 200) | static_cast<uint32_t>(y * 300) << 10 |
                                            1023u << 20; };
        cases.push_back({"32 bits, 10-bit masks after the header", s, [](int x, int y) {
                             // Rounded like the narrower channels: 200 gives (51000 + 511) / 1023
                             // = 50.
                             return rgba((x * 200 * 255 + 511) / 1023, (y * 300 * 255 + 511) / 1023, 255);
                         }});
    }
    for (const Case& c : cases) {
        const Bytes file = makeBmp(c.shape);
        // The same file has to decode to both layouts; with 3 channels the alpha is dropped and
        // the colours stay as they are.
        for (int channels : {3, 4}) {
            Picture p;
            std::string why;
            ASSERT_TRUE(decode(file, p, why, channels)) << c.name << ": " << why;
            expectPixels(p, c.shape.width, c.shape.height, channels, c.colours, 0,
                         std::string(c.name) + ", " + std::to_string(channels) + " channels");
        }
    }
}

// Serves as the end of both libraries' error handlers, which must not return to the library that
// called them. Aborting stops the whole test program, because a file that could not be written
// says nothing about the decoder.
[[noreturn]] void writerFailed(const char* library, const char* message) {
    std::fprintf(stderr, "%s could not write the test picture: %s\n", library, message);
    std::abort();
}

// A PNG written by libpng: row(y, bytes) writes a row as libpng takes it
// for the colour type and depth.
struct PngSpec {
    int width, height;
    int colourType;
    int depth;
    bool interlaced;
    // Gets a row of zeros, so depths below 8 bits can OR their pixels into shared bytes.
    std::function<void(int y, uint8_t* row)> row;
};

// Writes the file into memory. The palette is needed for the palette colour type; transparency
// holds one alpha for each palette entry and may be shorter than the palette.
Bytes makePng(const PngSpec& s, const std::vector<png_color>& palette = {},
              const std::vector<uint8_t>& transparency = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr,
                                              [](png_structp, png_const_charp m) { writerFailed("libpng", m); },
                                              nullptr);
    png_infop info = png_create_info_struct(png);
    // The callback has to be a plain function and so captures nothing; it finds the output through
    // the io pointer given here and appends each piece that libpng hands over.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.depth, s.colourType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!transparency.empty())
        png_set_tRNS(png, info, transparency.data(), static_cast<int>(transparency.size()), nullptr);
    // Writes the chunks set so far, so the header, palette and transparency have to be set before
    // it, and the pixel rows can only follow.
    png_write_info(png, info);
    // libpng works out the row length from the header set above, whatever the depth: 7 pixels of 2
    // bits take 2 bytes.
    const size_t rowBytes = png_get_rowbytes(png, info);
    // All rows are kept at once because an interlaced file goes over the picture in several
    // passes. The vector has its full size from the start, so the pointers gathered below stay
    // valid.
    std::vector<Bytes> rows(s.height, Bytes(rowBytes, 0));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < s.height; ++y) {
        s.row(y, rows[y].data());
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG written by libjpeg at quality 100 without subsampling; colour(x,
// y, out) gives the components of the input colour space.
struct JpegSpec {
    int width, height;
    J_COLOR_SPACE space;
    // Must fit the colour space: 3 for JCS_RGB, 1 for JCS_GRAYSCALE, 4 for JCS_CMYK. It also sets
    // how many bytes colour writes for a pixel.
    int components;
    bool progressive;
    std::vector<jpeg_scan_info> scans;  // a scan script of its own, when not empty
    std::function<void(int x, int y, uint8_t* out)> colour;
};

Bytes makeJpeg(const JpegSpec& s) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    // The error manager comes before jpeg_create_compress, which may already report an error
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    errors.error_exit = [](j_common_ptr c) {
        char text[JMSG_LENGTH_MAX];
        c->err->format_message(c, text);
        writerFailed("libjpeg", text);
    };
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and leaves it to the caller. buffer
    // and size are final only after jpeg_finish_compress, and destroying the compressor does not
    // free them.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = s.width;
    cinfo.image_height = s.height;
    cinfo.input_components = s.components;
    cinfo.in_color_space = s.space;
    // Picks its defaults from the input colour space, so that has to be set before. It also resets
    // the other parameters, so quality, sampling and scans have to come after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    // Every component gets full resolution; with halved colour planes the sharp edges between the
    // 8 x 8 blocks would bleed.
    for (int i = 0; i < cinfo.num_components; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    if (s.progressive) jpeg_simple_progression(&cinfo);
    if (!s.scans.empty()) {
        // Replaces the script that jpeg_simple_progression may have set. libjpeg keeps just the
        // pointer, which holds because s outlives the compression.
        cinfo.scan_info = s.scans.data();
        cinfo.num_scans = static_cast<int>(s.scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(static_cast<size_t>(s.width) * s.components);
    // jpeg_write_scanlines moves next_scanline on, which ends the loop; one row buffer serves for
    // the whole picture.
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < s.width; ++x) s.colour(x, cinfo.next_scanline, &row[x * s.components]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Flat 8 x 8 blocks, so the file holds them without loss to speak of.
uint32_t blockColour(int x, int y) {
    static const uint32_t colours[] = {rgba(250, 20, 20), rgba(20, 240, 30), rgba(30, 40, 230), rgba(200, 200, 60)};
    // Block (1, 1), for instance pixel (8, 8), takes entry 1 + 2 = 3. The shift of two between
    // block rows keeps blocks that touch along an edge different.
    return colours[(x / 8 + 2 * (y / 8)) % 4];
}
// Drops the alpha byte, giving the three components that JCS_RGB input takes.
void blockRgb(int x, int y, uint8_t* out) {
    const uint32_t c = blockColour(x, y);
    out[0] = c >> 24, out[1] = (c >> 16) & 0xFF, out[2] = (c >> 8) & 0xFF;
}

TEST(Picture, PngAndJpegWrittenByTheirLibrariesDecodeToTheirPixels) {
    struct Case {
        const char* name;
        int width, height;
        Bytes file;
        Colours colours;  // with the file's alpha; 3 channels drop it
        // 0 for PNG, which is lossless; 4 for JPEG, where the transform and the colour conversion
        // round.
        int tolerance;
    };
    // Writes the same colours as ramp, so rampColour is the expected picture. The width is passed
    // in because a row callback is told just its y.
    const auto rgb8 = [](int y, uint8_t* row, int width) {
        for (int x = 0; x < width; ++x) row[3 * x] = x * 20, row[3 * x + 1] = y * 10, row[3 * x + 2] = 7;
    };
    std::vector<Case> cases;
    cases.push_back({"PNG, 8-bit RGB", 5, 3,
                     makePng({5, 3, PNG_COLOR_TYPE_RGB, 8, false, [&](int y, uint8_t* r) { rgb8(y, r, 5); }}),
                     rampColour, 0});
    // Adam7 repeats its pattern every 8 x 8 pixels, so a side of 9 also covers a second,
    // incomplete tile.
    cases.push_back({"PNG, RGB interlaced", 9, 9,
                     makePng({9, 9, PNG_COLOR_TYPE_RGB, 8, true, [&](int y, uint8_t* r) { rgb8(y, r, 9); }}),
                     rampColour, 0});
    cases.push_back({"PNG, RGBA", 5, 3, makePng({5, 3, PNG_COLOR_TYPE_RGBA, 8, false, [](int y, uint8_t* r) {
                                                     for (int x = 0; x < 5; ++x)
                                                         r[4 * x] = x * 20, r[4 * x + 1] = y * 10, r[4 * x + 2] = 7,
                                                                   r[4 * x + 3] = x * 60;
                                                 }}),
                     [](int x, int y) { return rampAlpha(x, y, x * 60); }, 0});
    cases.push_back({"PNG, 16-bit RGB", 5, 3, makePng({5, 3, PNG_COLOR_TYPE_RGB, 16, false, [](int y, uint8_t* r) {
                                                           for (int x = 0; x < 5; ++x) {
                                                               // Samples are written high byte first, with 0xEE as
                                                               // the low byte. The expected value is the high byte
                                                               // alone: 20 with 0xEE is 5358 of 65535, which would
                                                               // round to 21, so the decoder has to cut and not
                                                               // round.
                                                               const int c[3] = {x * 20, y * 10, 7};
                                                               for (int i = 0; i < 3; ++i)
                                                                   r[6 * x + 2 * i] = c[i], r[6 * x + 2 * i + 1] = 0xEE;
                                                           }
                                                       }}),
                     rampColour, 0});
    cases.push_back({"PNG, 8-bit gray", 5, 3, makePng({5, 3, PNG_COLOR_TYPE_GRAY, 8, false, [](int y, uint8_t* r) {
                                                           for (int x = 0; x < 5; ++x) r[x] = x * 40 + y;
                                                       }}),
                     [](int x, int y) { return rgba(x * 40 + y, x * 40 + y, x * 40 + y); }, 0});
    // Four pixels share a byte, the leftmost in the top two bits. Level 3 must become 255, hence
    // the factor of 85.
    cases.push_back({"PNG, 2-bit gray", 7, 2, makePng({7, 2, PNG_COLOR_TYPE_GRAY, 2, false, [](int y, uint8_t* r) {
                                                           for (int x = 0; x < 7; ++x)
                                                               r[x / 4] |= ((x + y) % 4) << (6 - 2 * (x % 4));
                                                       }}),
                     [](int x, int y) { return rgba((x + y) % 4 * 85, (x + y) % 4 * 85, (x + y) % 4 * 85); }, 0});
    cases.push_back({"PNG, gray with alpha", 5, 3,
                     makePng({5, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, [](int y, uint8_t* r) {
                                  for (int x = 0; x < 5; ++x) r[2 * x] = 100 + y, r[2 * x + 1] = x * 50;
                              }}),
                     [](int x, int y) { return rgba(100 + y, 100 + y, 100 + y, x * 50); }, 0});
    {
        // Two pixels share a byte, the even column in the upper half.
        const PngSpec s{6, 2, PNG_COLOR_TYPE_PALETTE, 4, false, [](int y, uint8_t* r) {
                      for (int x = 0; x < 6; ++x) r[x / 2] |= ((x + y) % 3) << (x % 2 ? 0 : 4);
                  }};
        // Two alphas for three colours: the third entry has none and must come out opaque.
        const Bytes file = makePng(s, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {255, 0x40});
        cases.push_back({"PNG, 4-bit palette with transparency", 6, 2, file, [](int x, int y) {
                             const uint32_t c[3] = {rgba(255, 0, 0), rgba(0, 255, 0, 0x40), rgba(0, 0, 255)};
                             return c[(x + y) % 3];
                         }, 0});
    }
    cases.push_back({"JPEG, baseline RGB", 32, 16, makeJpeg({32, 16, JCS_RGB, 3, false, {}, blockRgb}), blockColour, 4});
    cases.push_back(
        {"JPEG, progressive RGB", 32, 16, makeJpeg({32, 16, JCS_RGB, 3, true, {}, blockRgb}), blockColour, 4});
    cases.push_back({"JPEG, gray", 16, 16,
                     makeJpeg({16, 16, JCS_GRAYSCALE, 1, false, {}, [](int x, int y, uint8_t* out) {
                                   out[0] = (x / 8 + y / 8) % 2 ? 220 : 30;
                               }}),
                     [](int x, int y) { return (x / 8 + y / 8) % 2 ? rgba(220, 220, 220) : rgba(30, 30, 30); }, 4});
    // CMYK as Adobe writes it, inverted (255 is no ink): no cyan, full
    // magenta and yellow, no black is red.
    cases.push_back({"JPEG, Adobe CMYK", 16, 8,
                     makeJpeg({16, 8, JCS_CMYK, 4, false, {}, [](int x, int, uint8_t* out) {
                                   // Inverted as well: the grey has no coloured ink and black at
                                   // 128, so each colour comes out as 128.
                                   const uint8_t red[4] = {255, 0, 0, 255}, grey[4] = {255, 255, 255, 128};
                                   std::memcpy(out, x < 8 ? red : grey, 4);
                               }}),
                     [](int x, int) { return x < 8 ? rgba(255, 0, 0) : rgba(128, 128, 128); }, 4});
    for (const Case& c : cases) {
        for (int channels : {3, 4}) {
            Picture p;
            std::string why;
            ASSERT_TRUE(decode(c.file, p, why, channels)) << c.name << ": " << why;
            // For 3 channels the alpha is set to 255, though expectPixels does not look at it
            // then. The lambda refers to c, so it is good for this round of the loop only.
            const Colours colours = channels == 4 ? c.colours : [&](int x, int y) { return c.colours(x, y) | 0xFF; };
            expectPixels(p, c.width, c.height, channels, colours, c.tolerance,
                         std::string(c.name) + ", " + std::to_string(channels) + " channels");
        }
    }
}

// Each row is 24 bytes, 8 pixels of 3, in one shade of grey. The file is an 8-byte signature, a
// 25-byte header chunk, the data chunk and a 12-byte end chunk; the damage cases below count on
// these sizes.
Bytes smallPng() {
    return makePng({8, 8, PNG_COLOR_TYPE_RGB, 8, false, [](int y, uint8_t* r) { std::memset(r, 100 + y, 24); }});
}
Bytes smallJpeg() { return makeJpeg({16, 16, JCS_RGB, 3, false, {}, blockRgb}); }

// A progressive gray JPEG whose every AC coefficient comes in its own scan
// and then bit by bit: 694 scans, each of them valid.
Bytes manyScanJpeg() {
    JpegSpec s{8, 8, JCS_GRAYSCALE, 1, true, {}, [](int x, int y, uint8_t* out) { out[0] = x * 30 + y; }};
    // The DC coefficient has to come first and whole; a progressive file may send a block's AC
    // coefficients only after it.
    s.scans.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k) {
        // Sends coefficient k without its ten lowest bits; the ten scans after it add one bit
        // each. That makes 1 + 63 * 11 = 694 scans for a picture of just 8 x 8 pixels.
        s.scans.push_back({1, {0}, k, k, 0, 10});
        for (int a = 10; a > 0; --a) s.scans.push_back({1, {0}, k, k, a, a - 1});
    }
    return makeJpeg(s);
}

TEST(Picture, DamagedShortAndOversizedFilesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        // A piece of the message that must appear, so a file refused for some other cause fails
        // the case.
        const char* reason;
    };
    // Starts from the ramp at BmpShape's default size and lets the case change what it needs, for
    // faults that have to be built in and not patched into a finished file.
    const auto bmp = [](std::function<void(BmpShape&)> change) {
        BmpShape s;
        s.value = ramp;
        change(s);
        return makeBmp(s);
    };
    const auto wide = [](int side) {
        return makePng({side, 1, PNG_COLOR_TYPE_RGB, 8, false, [side](int, uint8_t* r) { std::memset(r, 9, side * 3); }});
    };
    // Height 0x80000000 is the negative number with no positive twin, so a reader that simply
    // negates it overflows. Cutting 12 bytes from a PNG removes exactly its end chunk. The damaged
    // PNG is altered from byte 41, after signature, header chunk and the data chunk's length and
    // type, up to 16 bytes before the end, which spares the data's checksum and the end chunk.
    const Case cases[] = {
        {"BMP cut to 100 bytes", [] { Bytes b = rampBmp(64, 64); b.resize(100); return b; }, "truncated"},
        {"BMP one byte short", [] { Bytes b = rampBmp(64, 64); b.pop_back(); return b; }, "truncated"},
        {"BMP with its declared size wrong but short of pixels",
         [] { Bytes b = rampBmp(64, 64); b.resize(b.size() - 200); put32(b, 2, 0); return b; }, "truncated"},
        {"BMP of width 0", [] { Bytes b = rampBmp(4, 4); put32(b, 18, 0); return b; }, "out of range"},
        {"BMP of height 2000000000", [] { Bytes b = rampBmp(4, 4); put32(b, 22, 2000000000); return b; },
         "out of range"},
        {"BMP of height -2147483648", [] { Bytes b = rampBmp(4, 4); put32(b, 22, 0x80000000); return b; },
         "out of range"},
        {"BMP of width 16385", [] { Bytes b = rampBmp(4, 4); put32(b, 18, 16385); return b; }, "out of range"},
        {"BMP of 7 bits a pixel", [] { Bytes b = rampBmp(4, 4); put16(b, 28, 7); return b; }, "bits a pixel"},
        {"BMP compressed with RLE", [] { Bytes b = rampBmp(4, 4); put32(b, 30, 1); return b; }, "compression"},
        {"BMP of 24 bits with masks", [] { Bytes b = rampBmp(4, 4); put32(b, 30, 3); return b; }, "compression"},
        {"BMP with pixels past the end", [] { Bytes b = rampBmp(4, 4); put32(b, 10, 5000); return b; }, "truncated"},
        {"BMP with pixels inside its headers", [] { Bytes b = rampBmp(4, 4); put32(b, 10, 20); return b; },
         "inside its 54 bytes of headers"},
        {"BMP with a bad header size", [] { Bytes b = rampBmp(4, 4); put32(b, 14, 7); return b; }, "header size"},
        {"BMP of its signature only", [] { return Bytes{'B', 'M'}; }, "too short"},
        {"BMP whose colour table ends early",
         [&] {
             return bmp([](BmpShape& s) {
                 s.bits = 8;
                 s.table = {0, 0xFFFFFF};
                 // Columns 0 to 4 ask for colours 0 to 4; 2 is the first that a table of two
                 // entries lacks.
                 s.value = [](int x, int) { return static_cast<uint32_t>(x); };
             });
         },
         "colour 2 of a colour table of 2"},
        {"BMP of 8 bits without a colour table",
         [&] { return bmp([](BmpShape& s) { s.bits = 8; s.value = [](int, int) { return 0u; }; }); },
         "no colour table"},
        {"BMP with colour masks that are not one run of bits",
         [&] {
             return bmp([](BmpShape& s) {
                 s.bits = 16;
                 s.compression = 3;
                 // 0xF00F has bits 0 to 3 and 12 to 15 set, with a gap between, so no single shift
                 // can bring out the channel.
                 s.masks = {0xF00F, 0x07E0, 0x001F};
             });
         },
         "colour masks"},
        {"BMP with a mask wider than its pixels",
         [&] {
             return bmp([](BmpShape& s) {
                 s.bits = 16;
                 s.compression = 3;
                 // One unbroken run this time, but it starts at bit 16, just above a 16-bit pixel.
                 s.masks = {0xF0000, 0x07E0, 0x001F};
             });
         },
         "colour masks"},
        {"PNG cut in half", [] { Bytes b = smallPng(); b.resize(b.size() / 2); return b; }, "truncated"},
        {"PNG without its end chunk", [] { Bytes b = smallPng(); b.resize(b.size() - 12); return b; }, "IEND"},
        {"PNG with damaged data",
         [] { Bytes b = smallPng(); for (size_t i = 41; i < b.size() - 16; ++i) b[i] ^= 0x5A; return b; },
         "cannot be decoded"},
        {"PNG of width 16385", [&] { return wide(16385); }, "out of range"},
        {"JPEG cut in half", [] { Bytes b = smallJpeg(); b.resize(b.size() / 2); return b; }, "truncated"},
        {"JPEG without its end-of-image marker", [] { Bytes b = smallJpeg(); b.resize(b.size() - 2); return b; },
         "truncated"},
        {"JPEG cut inside its headers", [] { Bytes b = smallJpeg(); b.resize(40); return b; }, "truncated"},
        {"JPEG whose scan stops early at the end marker",
         [] {
             Bytes b = smallJpeg();
             // Skips the two-byte start marker and looks for FF DA, the start of the scan. The
             // loop has no bound of its own; it relies on the file just written having a scan.
             size_t scan = 2;
             while (!(b[scan] == 0xFF && b[scan + 1] == 0xDA)) ++scan;
             // Keeps half of what follows the scan marker and closes it with a proper FF D9. The
             // file therefore ends as it should and only the missing blocks give it away, which is
             // why the reason is damage and not truncation.
             b.resize(scan + (b.size() - scan) / 2);
             b.push_back(0xFF);
             b.push_back(0xD9);
             return b;
         },
         "damaged"},
        {"JPEG of width 16385",
         [] { return makeJpeg({16385, 8, JCS_GRAYSCALE, 1, false, {}, [](int, int, uint8_t* o) { o[0] = 50; }}); },
         "out of range"},
        {"JPEG of 8200 x 8200 pixels, more than a picture may have",
         [] {
             // Encodes 8 rows and then patches the height, which spares the writer the full
             // picture. The header alone claims 8200 * 8200 = 67240000 pixels, while neither side
             // is as long as the 16385 refused above.
             Bytes b = makeJpeg({8200, 8, JCS_GRAYSCALE, 1, false, {}, [](int, int, uint8_t* o) { o[0] = 50; }});
             // FF C0 opens the frame header of a baseline file. Length and precision take three
             // bytes after it, so the height is at i + 5, high byte first: 8200 is 20 08. The
             // bound keeps the patched bytes inside the file.
             for (size_t i = 2; i + 9 < b.size(); ++i)
                 if (b[i] == 0xFF && b[i + 1] == 0xC0) {  // the frame header: height, then width
                     b[i + 5] = 8200 >> 8;
                     b[i + 6] = 8200 & 0xFF;
                     break;
                 }
             return b;
         },
         "out of range"},
        {"JPEG of 694 scans", manyScanJpeg, "more than 500 scans"},
        {"empty file", [] { return Bytes{}; }, "not a BMP"},
        {"text", [] { const char* t = "hello, world"; return Bytes(t, t + 12); }, "not a BMP"},
    };
    for (const Case& c : cases) {
        Picture p;
        // A leftover from an earlier use of the picture: the decoder has to reset it on refusal,
        // or the last check fails.
        p.width = 99;
        std::string why;
        EXPECT_FALSE(decode(c.make(), p, why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_TRUE(p.pixels.empty() && p.width == 0) << c.name;
    }
}

TEST(Picture, ReadFileNamesTheFileAndTheReason) {
    Picture p;
    std::string why;
    // The message has to carry the path as well as the system's own text for the missing file.
    EXPECT_FALSE(readPicture("/nonexistent/tile.bmp", 4, p, why));
    EXPECT_NE(why.find("/nonexistent/tile.bmp: No such file or directory"), std::string::npos) << why;
    const std::string path = testing::TempDir() + "cut.bmp";
    Bytes b = rampBmp(16, 16);
    // 100 bytes hold the 54 bytes of headers and a little of the 768 bytes of pixels, so the file
    // is recognised as a BMP and then found short.
    b.resize(100);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(b.data(), 1, b.size(), f);
    // Closing writes out what is still buffered; reading the file before that could find it empty.
    std::fclose(f);
    EXPECT_FALSE(readPicture(path.c_str(), 4, p, why));
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find("truncated"), std::string::npos) << why;
}

// The inputs the fuzzer found breaking the earlier decoder: each is refused
// with a reason or decoded to a whole picture, and the sanitizer build sees
// no undefined behaviour on the way.
TEST(Picture, FuzzerFindingsAreRefusedOrDecodedCleanly) {
    // Counts the files read, for the check after the loop.
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PLATFORM_PICTURE_REGRESSIONS)) {
        FILE* f = std::fopen(entry.path().c_str(), "rb");
        ASSERT_TRUE(f) << entry.path();
        Bytes b(static_cast<size_t>(entry.file_size()));
        // A short read would leave zeros at the end of b and so test a different input from the
        // one on disk.
        ASSERT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
        std::fclose(f);
        ++seen;
        for (int channels : {3, 4}) {
            Picture p;
            std::string why;
            // Either outcome will do, but not a mixture: a decoded picture has exactly the bytes
            // its sides call for, and a refused one has a reason and no pixels.
            if (decode(b, p, why, channels))
                EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * p.height * channels) << entry.path();
            else
                EXPECT_TRUE(!why.empty() && p.pixels.empty()) << entry.path() << ": " << why;
        }
    }
    // Without this an empty folder would pass, since the loop would have nothing to check.
    EXPECT_GE(seen, 13);
}

}  // namespace
}  // namespace platform
