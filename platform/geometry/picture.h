// Picture files (BMP, PNG, JPEG) read whole, checked and decoded to 8-bit
// pixels. A file that is shorter than its header says, has sizes out of
// range or cannot be decoded is refused with the reason, so a damaged
// picture never passes for a good one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Pixels rows from the top, channels bytes a pixel (3: red, green, blue;
// 4: red, green, blue, alpha), no padding between rows.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> pixels;
};

// The largest side and the most pixels a picture may have.
constexpr int kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;
// Files larger than this are refused before they are read.
constexpr int64_t kMaxPictureFileBytes = int64_t{1} << 28;

// Reads the file at path into picture with channels 3 or 4; false, with the
// reason in error (naming the file), when it cannot be read or is refused.
bool readPicture(const char* path, int channels, Picture& picture, std::string& error);

// The same for a file's bytes held in memory.
bool decodePicture(const uint8_t* data, size_t size, int channels, Picture& picture, std::string& error);

}  // namespace platform
