/*
 * Computes the icon pixel by pixel, choosing blue or yellow from the tile's parity and the tile's
 * diagonal.
 */
#include "flitterdeck/icon.h"

namespace flitterdeck {

std::vector<uint8_t> genericIcon() {
    std::vector<uint8_t> rgb(kIconSize * kIconSize * 3);
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            uint8_t* p = &rgb[(y * kIconSize + x) * 3];
            const bool firstTile = ((x / 8) + (y / 8)) % 2 == 0;
            // Each tile carries a diagonal stripe of the other's colour.
            const bool stripe = (x % 8) == (y % 8);
            // Pixel (0,0) is in a first tile and on the stripe, so yellow; (1,0) is off it, so
            // blue.
            const bool blue = firstTile != stripe;
            p[0] = blue ? 0 : 255;
            p[1] = blue ? 0 : 255;
            p[2] = blue ? 255 : 0;
        }
    }
    return rgb;
}

}  // namespace flitterdeck
