/*
 * Works out how many levels a picture's chain has and makes one level from the one above it by
 * averaging blocks of texels. A 1 x 1 picture halves to 1 x 1 again, so a caller building a chain
 * has to stop by mipLevelCount.
 */
#include "platform/geometry/mip_levels.h"

#include <algorithm>
#include <cstddef>

namespace platform {

// The longer side decides: 640 x 480 goes 640, 320, 160, 80, 40, 20, 10, 5, 2, 1, which is 10
// levels.
int mipLevelCount(int width, int height) {
    int side = std::max(width, height);
    if (side <= 0) return 0;
    int levels = 1;
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

Picture halvedPicture(int width, int height, int channels, const uint8_t* pixels) {
    Picture out;
    out.width = std::max(1, width / 2);
    out.height = std::max(1, height / 2);
    out.channels = channels;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * channels);
    const size_t row = static_cast<size_t>(width) * channels;
    for (int y = 0; y < out.height; ++y) {
        // The source rows and columns a texel covers: [first, end).
        const int top = static_cast<int>(static_cast<int64_t>(y) * height / out.height);
        const int bottom = std::max(top + 1, static_cast<int>(static_cast<int64_t>(y + 1) * height / out.height));
        for (int x = 0; x < out.width; ++x) {
            // The product is taken in 64 bits so that it cannot overflow an int. A width of 5
            // gives 2 texels, covering columns [0, 2) and [2, 5).
            const int left = static_cast<int>(static_cast<int64_t>(x) * width / out.width);
            const int right = std::max(left + 1, static_cast<int>(static_cast<int64_t>(x + 1) * width / out.width));
            const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
            uint8_t* texel = &out.pixels[(static_cast<size_t>(y) * out.width + x) * channels];
            for (int c = 0; c < channels; ++c) {
                unsigned sum = 0;
                for (int sy = top; sy < bottom; ++sy)
                    for (int sx = left; sx < right; ++sx) sum += pixels[sy * row + static_cast<size_t>(sx) * channels + c];
                // Adding half the count rounds to nearest: a sum of 10 over 4 texels gives 12 / 4
                // = 3, not 2.
                texel[c] = static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return out;
}

}  // namespace platform
