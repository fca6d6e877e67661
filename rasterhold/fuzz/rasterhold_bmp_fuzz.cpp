// libFuzzer harness for the readers of BMP file images: the built-in
// picture reader (which takes any file image and finds its pixels) and the
// header check of a file read back from disk. Whatever the bytes, neither
// may read outside them, and a picture that is found lies wholly inside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "rasterhold/bmp_layout.h"
#include "rasterhold/size_ladder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int k = 0; k < rasterhold::kLadderEntries; ++k) {
        const int n = rasterhold::SizeLadder[k].dimension;
        if (const uint8_t* pixels = rasterhold::bmpPixels(data, size, n)) {
            const size_t bytes = static_cast<size_t>(n) * n * 3;
            if (pixels < data || pixels > data + size || static_cast<size_t>(data + size - pixels) < bytes) abort();
            // Touch the first and last pixel byte, so the sanitizer sees any
            // read outside the input.
            volatile uint8_t edge = pixels[0] ^ pixels[bytes - 1];
            (void)edge;
        }
        if (rasterhold::headersMatch(data, size, n) && size < rasterhold::bmpLength(n)) abort();
    }
    return 0;
}
