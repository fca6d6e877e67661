// Picture files read whole and handed to the reader of their format, found
// by the file's signature, not its name: texture names come from command
// lines and data files, and a .bmp may hold anything.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/geometry/picture.h"
#include "platform/geometry/picture_formats.h"
#include "support/text_format.h"

namespace platform {

namespace pictures {

// The sides are checked before the product, so the multiplication only happens for sides up to
// 16384 and cannot overflow. The pixel limit is tighter than the sides alone: 16384 x 4096 is
// exactly 2^26 and passes, 16384 x 4097 is refused.
bool sizeInRange(int64_t width, int64_t height, std::string& error) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        width * height > kMaxPicturePixels) {
        error = support::formatText("the picture's size %lld x %lld is out of range (sides 1 to %d, at most %lld "
                                    "pixels)",
                                    static_cast<long long>(width), static_cast<long long>(height), kMaxPictureSide,
                                    static_cast<long long>(kMaxPicturePixels));
        return false;
    }
    return true;
}

}  // namespace pictures

// Clears the picture first, so even an early refusal leaves no earlier pixels in it. Each
// signature test checks size before touching data, so an empty file falls through to the last
// branch.
bool decodePicture(const uint8_t* data, size_t size, int channels, Picture& picture, std::string& error) {
    picture = Picture{};
    if (channels != 3 && channels != 4) {
        error = "pictures are decoded to 3 or 4 channels";
        return false;
    }
    if (size > static_cast<size_t>(kMaxPictureFileBytes)) {
        error = "the picture file is too large";
        return false;
    }
    bool decoded = false;
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        decoded = pictures::decodeBmp(data, size, channels, picture, error);
    } else if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) {
        decoded = pictures::decodePng(data, size, channels, picture, error);
    } else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        decoded = pictures::decodeJpeg(data, size, channels, picture, error);
    } else {
        error = "not a BMP, PNG or JPEG picture";
    }
    // A reader may have sized or partly filled the pixels before it refused, as decodeBmp does
    // when a colour index lies past its table.
    if (!decoded) picture = Picture{};
    return decoded;
}

bool readPicture(const char* path, int channels, Picture& picture, std::string& error) {
    picture = Picture{};
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        // errno is saved at once, because building the message may change it.
        const int why = errno;
        error = std::string("cannot open the picture ") + path + ": " + std::strerror(why);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got = 0;
    int why = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
        // The size is counted as blocks arrive and checked before each is added, so bytes never
        // holds more than the limit.
        if (bytes.size() + got > static_cast<size_t>(kMaxPictureFileBytes)) {
            std::fclose(f);
            error = std::string("the picture ") + path + " is too large";
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart. errno
    // is taken before fclose can change it.
    if (std::ferror(f)) why = errno;
    std::fclose(f);
    if (why) {
        error = std::string("cannot read the picture ") + path + ": " + std::strerror(why);
        return false;
    }
    if (!decodePicture(bytes.data(), bytes.size(), channels, picture, error)) {
        // The decoder knows only bytes, so the file's name is put before its reason here.
        error = std::string("the picture ") + path + " is refused: " + error;
        return false;
    }
    return true;
}

}  // namespace platform
