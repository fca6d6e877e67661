#include "rasterhold/dialogs/generic_icon.h"

namespace rasterhold {

std::vector<uint8_t> genericIcon() {
    std::vector<uint8_t> rgb(kIconSize * kIconSize * 3);
    // Frames of sides 8, 16 and 31 from the bottom left corner, each filled
    // with its own colour over a dark background.
    const struct {
        int side;
        uint8_t r, g, b;
    } frames[] = {{31, 40, 90, 200}, {16, 40, 170, 90}, {8, 230, 180, 40}};
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            uint8_t* p = &rgb[(y * kIconSize + x) * 3];
            p[0] = p[1] = p[2] = 24;
            const int up = kIconSize - 1 - y;  // rows counted from the bottom
            for (const auto& f : frames) {
                if (x >= f.side || up >= f.side) continue;
                const bool edge = x == 0 || up == 0 || x == f.side - 1 || up == f.side - 1;
                p[0] = edge ? 255 : f.r;
                p[1] = edge ? 255 : f.g;
                p[2] = edge ? 255 : f.b;
            }
        }
    }
    return rgb;
}

}  // namespace rasterhold
