// The one copy of the stb_image decoder in the suite: every program that
// reads picture files (BMP, PNG, JPEG, ...) links this library. Before stb
// sees a file, its header is checked against the file's size: stb fills
// what is missing of a short file with zeros and reports success.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/geometry/picture.h"

namespace platform {

namespace {

uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint32_t be32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

std::string format(const char* fmt, long long a, long long b = 0, long long c = 0) {
    char text[200];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

bool sizeInRange(long long width, long long height, std::string& error) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        width * height > kMaxPicturePixels) {
        error = format("the picture's size %lld x %lld is out of range", width, height);
        return false;
    }
    return true;
}

// A BMP's header against its size: the pixel rows it describes must lie
// inside the file.
bool checkBmp(const uint8_t* d, size_t size, std::string& error) {
    if (size < 14 + 12) {
        error = format("the BMP file is %lld bytes long, too short for its headers", static_cast<long long>(size));
        return false;
    }
    const uint32_t declaredSize = le32(d + 2);
    const uint32_t pixelOffset = le32(d + 10);
    const uint32_t headerSize = le32(d + 14);
    long long width = 0, height = 0;
    uint32_t planes = 0, bits = 0, compression = 0;
    if (headerSize == 12) {
        width = le16(d + 18);
        height = static_cast<int16_t>(le16(d + 20));
        planes = le16(d + 22);
        bits = le16(d + 24);
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (size < 14 + 40) {
            error = "the BMP file is too short for its headers";
            return false;
        }
        width = static_cast<int32_t>(le32(d + 18));
        height = static_cast<int32_t>(le32(d + 22));
        planes = le16(d + 26);
        bits = le16(d + 28);
        compression = le32(d + 30);
    } else {
        error = format("the BMP header size %lld is not one of a BMP file", headerSize);
        return false;
    }
    if (height < 0) height = -height;  // rows from the top
    if (!sizeInRange(width, height, error)) return false;
    if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        error = format("the BMP header gives %lld planes of %lld bits a pixel", planes, bits);
        return false;
    }
    if (compression != 0 && compression != 3) {
        error = format("the BMP compression %lld is not supported", compression);
        return false;
    }
    if (declaredSize != 0 && declaredSize > size) {
        error = format("the BMP file is truncated: its header says %lld bytes, the file has %lld", declaredSize,
                       static_cast<long long>(size));
        return false;
    }
    const long long stride = (width * bits + 31) / 32 * 4;
    const long long needed = static_cast<long long>(pixelOffset) + stride * height;
    if (pixelOffset < 14 + headerSize || needed > static_cast<long long>(size)) {
        error = format("the BMP file is truncated: its pixels need %lld bytes from offset %lld, the file has %lld",
                       stride * height, pixelOffset, static_cast<long long>(size));
        return false;
    }
    return true;
}

// A PNG must hold its chunks whole, up to the IEND chunk.
bool checkPng(const uint8_t* d, size_t size, std::string& error) {
    size_t at = 8;
    while (at + 12 <= size) {
        const uint64_t length = be32(d + at);
        if (at + 12 + length > size) break;
        if (std::memcmp(d + at + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    error = "the PNG file is truncated or damaged: its chunks end before the IEND chunk";
    return false;
}

// The Huffman tables of a JPEG's DHT segment: each holds at most 256
// codes, and the segment holds the tables whole.
bool huffmanTablesSound(const uint8_t* d, size_t length) {
    size_t at = 0;
    while (at < length) {
        if (length - at < 17) return false;
        size_t codes = 0;
        for (int i = 1; i <= 16; ++i) codes += d[at + i];
        if (codes > 256 || length - at - 17 < codes) return false;
        at += 17 + codes;
    }
    return true;
}

// A JPEG's segments up to the start of its scan must lie inside the file
// and their Huffman tables be sound; its image data must end with the
// end-of-image marker (after the scan: a thumbnail in the headers has one
// of its own).
bool checkJpeg(const uint8_t* d, size_t size, std::string& error) {
    size_t scan = 2;
    for (;;) {
        while (scan < size && d[scan] == 0xFF && scan + 1 < size && d[scan + 1] == 0xFF) ++scan;  // fill bytes
        if (scan + 4 > size || d[scan] != 0xFF) {
            error = "the JPEG file is truncated or damaged: its headers end before the image data";
            return false;
        }
        const uint8_t marker = d[scan + 1];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            scan += 2;
            continue;
        }
        const size_t length = (static_cast<size_t>(d[scan + 2]) << 8) | d[scan + 3];
        if (length < 2 || scan + 2 + length > size) {
            error = "the JPEG file is truncated: a header segment runs past its end";
            return false;
        }
        if (marker == 0xC4 && !huffmanTablesSound(d + scan + 4, length - 2)) {
            error = "the JPEG file is damaged: a Huffman table is not sound";
            return false;
        }
        scan += 2 + length;
        if (marker == 0xDA) break;
    }
    // The decoder reads every table segment it meets among the scans too.
    for (size_t at = scan; at + 4 <= size; ++at) {
        if (d[at] != 0xFF || d[at + 1] != 0xC4) continue;
        const size_t length = (static_cast<size_t>(d[at + 2]) << 8) | d[at + 3];
        if (length < 2 || at + 2 + length > size || !huffmanTablesSound(d + at + 4, length - 2)) {
            error = "the JPEG file is damaged: a Huffman table is not sound";
            return false;
        }
    }
    for (size_t at = size; at >= scan + 2; --at)
        if (d[at - 2] == 0xFF && d[at - 1] == 0xD9) return true;
    error = "the JPEG file is truncated: it has no end-of-image marker";
    return false;
}

}  // namespace

bool decodePicture(const uint8_t* data, size_t size, int channels, Picture& picture, std::string& error) {
    picture = Picture{};
    if (channels != 3 && channels != 4) {
        error = "pictures are decoded to 3 or 4 channels";
        return false;
    }
    if (size > static_cast<size_t>(kMaxPictureFileBytes) || size > 0x7FFFFFFF) {
        error = "the picture file is too large";
        return false;
    }
    bool known = false;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        if (!checkBmp(data, size, error)) return false;
        known = true;
    } else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        if (!checkPng(data, size, error)) return false;
        known = true;
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        if (!checkJpeg(data, size, error)) return false;
        known = true;
    }
    if (!known) {
        error = "not a BMP, PNG or JPEG picture";
        return false;
    }
    int w = 0, h = 0, n = 0;
    const int length = static_cast<int>(size);
    if (!stbi_info_from_memory(data, length, &w, &h, &n)) {
        error = std::string("the picture cannot be decoded: ") + stbi_failure_reason();
        return false;
    }
    if (!sizeInRange(w, h, error)) return false;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &w, &h, &n, channels),
                                                     stbi_image_free);
    if (!pixels) {
        error = std::string("the picture cannot be decoded: ") + stbi_failure_reason();
        return false;
    }
    picture.width = w;
    picture.height = h;
    picture.channels = channels;
    picture.pixels.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * channels);
    return true;
}

bool readPicture(const char* path, int channels, Picture& picture, std::string& error) {
    picture = Picture{};
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        const int why = errno;
        error = std::string("cannot open the picture ") + path + ": " + std::strerror(why);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got = 0;
    int why = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
        if (bytes.size() + got > static_cast<size_t>(kMaxPictureFileBytes)) {
            std::fclose(f);
            error = std::string("the picture ") + path + " is too large";
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    if (std::ferror(f)) why = errno;
    std::fclose(f);
    if (why) {
        error = std::string("cannot read the picture ") + path + ": " + std::strerror(why);
        return false;
    }
    if (!decodePicture(bytes.data(), bytes.size(), channels, picture, error)) {
        error = std::string("the picture ") + path + " is refused: " + error;
        return false;
    }
    return true;
}

}  // namespace platform
