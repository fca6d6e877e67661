// libFuzzer harness: the picture reader over arbitrary bytes, as 3 and 4
// channels. Whatever it accepts must have the pixels its size says, the
// same picture in both forms (the 4-channel one with alpha added), and
// whatever it refuses must come with a reason and no pixels.
#include <cstdlib>
#include <cstring>

#include "platform/geometry/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Picture pictures[2];
    bool decoded[2];
    for (int i = 0; i < 2; ++i) {
        const int channels = 3 + i;
        platform::Picture& picture = pictures[i];
        std::string error;
        decoded[i] = platform::decodePicture(data, size, channels, picture, error);
        if (decoded[i]) {
            if (picture.width <= 0 || picture.height <= 0 || picture.channels != channels ||
                picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height * channels)
                std::abort();
        } else if (error.empty() || !picture.pixels.empty() || picture.width != 0) {
            std::abort();
        }
    }
    if (decoded[0] != decoded[1]) std::abort();
    if (decoded[0]) {
        const platform::Picture &rgb = pictures[0], &rgba = pictures[1];
        if (rgb.width != rgba.width || rgb.height != rgba.height) std::abort();
        for (size_t p = 0; p < static_cast<size_t>(rgb.width) * rgb.height; ++p)
            if (std::memcmp(&rgb.pixels[3 * p], &rgba.pixels[4 * p], 3) != 0) std::abort();
    }
    return 0;
}
