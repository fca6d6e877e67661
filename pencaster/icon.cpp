/*
 * Computes the icon pixel by pixel from its coordinates, with later shapes painted over earlier
 * ones: border over line, line over ellipse.
 */
#include "pencaster/icon.h"

#include <cstdlib>

namespace pencaster {

std::vector<uint8_t> genericIcon() {
    std::vector<uint8_t> rgb(kIconSize * kIconSize * 3);
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            uint8_t* p = &rgb[(y * kIconSize + x) * 3];
            const bool border = x == 0 || y == 0 || x == kIconSize - 1 || y == kIconSize - 1;
            // An ellipse of half-axes 12 and 8 about the centre.
            const int dx = 2 * x - (kIconSize - 1), dy = 2 * y - (kIconSize - 1);
            // Doubled distances keep the centre, which lies between pixels 15 and 16, in whole
            // numbers, hence the factor 4. Row 15 passes for x = 4 to 27.
            const bool inEllipse = dx * dx * 64 + dy * dy * 144 <= 64 * 144 * 4;
            const bool onLine = std::abs(x - y) <= 1;
            uint8_t r = 192, g = 192, b = 192;   // grey
            if (inEllipse) r = 0, g = 128, b = 128;  // teal
            if (onLine) r = 255, g = 0, b = 0;       // red
            if (border) r = g = b = 0;
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
    return rgb;
}

}  // namespace pencaster
