// libFuzzer harness: the picture reader over arbitrary bytes, as 3 and 4
// channels. Whatever it accepts must have the pixels its size says.
#include <cstdlib>

#include "platform/geometry/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int channels : {3, 4}) {
        platform::Picture picture;
        std::string error;
        if (platform::decodePicture(data, size, channels, picture, error)) {
            if (picture.width <= 0 || picture.height <= 0 ||
                picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height * channels)
                std::abort();
        } else if (error.empty() || !picture.pixels.empty()) {
            std::abort();
        }
    }
    return 0;
}
