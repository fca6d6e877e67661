// Makes Trellisor's five texture pictures as 24-bit BMP files:
//   tile1.bmp     64 x 64    red bricks in pale mortar
//   tile2.bmp     64 x 64    grey flagstones with dark joints
//   tile4.bmp    128 x 128   a two-by-two tiling of blue and gold squares
//   atile256.bmp 256 x 256   a patterned floor tile with a rosette
//   windows.bmp  256 x 256   a lit window: frame, cross bars, four panes of sky
// Every picture repeats seamlessly, since the scenes wrap texture
// coordinates well beyond 1.
//   make_textures FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/bmp_file.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// A small repeatable grain, so flat areas are not flat.
double grain(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFF) / 255.0;
}

bool writeBmp(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& pixel) {
    support::BmpInfo info;
    info.width = w;
    info.height = h;
    info.imageBytes = support::bmpRowStride(w, 24) * static_cast<uint32_t>(h);
    info.pixelsPerMetre = 2835;
    const std::vector<uint8_t> file = support::bmpFile(info, {}, [&](int y, uint8_t* row) {
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y);
            support::storeBmpPixel(row, x, 24, static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b);
        }
    });
    return support::writeFileBytes(path, file);
}

Rgb bricks(int x, int y) {
    const int row = y / 16;
    const int shifted = (x + (row % 2) * 16) % 64;
    const bool mortar = (y % 16) < 2 || (shifted % 32) < 2;
    const double g = grain(x, y);
    if (mortar) return mix({200, 196, 186}, {170, 165, 155}, g);
    return mix({150, 40, 30}, {190, 70, 45}, g * 0.8 + 0.1 * (row % 2));
}

Rgb flagstones(int x, int y) {
    const bool joint = (x % 32) < 2 || (y % 32) < 2;
    const int stone = (x / 32) + 2 * (y / 32);
    const double g = grain(x, y);
    if (joint) return mix({40, 40, 44}, {60, 60, 64}, g);
    const Rgb base = stone % 3 == 0 ? Rgb{128, 128, 120} : (stone % 3 == 1 ? Rgb{110, 112, 118} : Rgb{140, 134, 124});
    return mix(base, {170, 170, 165}, g * 0.35);
}

Rgb squares(int x, int y) {
    const bool gold = ((x / 64) + (y / 64)) % 2 == 0;
    const int dx = x % 64 - 32, dy = y % 64 - 32;
    const double edge = std::max(std::abs(dx), std::abs(dy)) / 32.0;
    const Rgb face = gold ? Rgb{220, 180, 60} : Rgb{40, 80, 170};
    return mix(face, {20, 20, 30}, edge > 0.9 ? 0.7 : edge * 0.3);
}

Rgb floorTile(int x, int y) {
    const double cx = x + 0.5 - 128, cy = y + 0.5 - 128;
    const double r = std::sqrt(cx * cx + cy * cy);
    const double a = std::atan2(cy, cx);
    const bool border = x < 8 || y < 8 || x >= 248 || y >= 248;
    if (border) return mix({90, 50, 30}, {120, 70, 40}, grain(x, y));
    const double petals = std::cos(8 * a) * 20 + 70;
    if (r < petals) return mix({200, 40, 60}, {250, 210, 90}, r / petals);
    const bool diamond = (static_cast<int>(std::fabs(cx) + std::fabs(cy)) / 16) % 2 == 0;
    return diamond ? mix({230, 220, 200}, {210, 200, 180}, grain(x, y)) : Rgb{60, 110, 90};
}

Rgb window(int x, int y) {
    const bool frame = x < 16 || y < 16 || x >= 240 || y >= 240;
    const bool bars = std::abs(x - 128) < 6 || std::abs(y - 128) < 6;
    if (frame) return mix({90, 60, 30}, {130, 90, 50}, grain(x, y));
    if (bars) return {110, 75, 40};
    // Sky from deep blue at the top to pale near the sill, one cloud.
    const double t = (y - 16) / 224.0;
    Rgb sky = mix({40, 90, 200}, {200, 225, 250}, t);
    const double cx = (x - 80) / 40.0, cy = (y - 70) / 18.0;
    if (cx * cx + cy * cy < 1) sky = mix(sky, {255, 255, 255}, 0.8);
    return sky;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_textures FOLDER\n");
        return 64;
    }
    const std::string dir = argv[1];
    struct Picture {
        const char* name;
        int size;
        Rgb (*pixel)(int, int);
    };
    const Picture pictures[] = {{"tile1.bmp", 64, bricks},
                                {"tile2.bmp", 64, flagstones},
                                {"tile4.bmp", 128, squares},
                                {"atile256.bmp", 256, floorTile},
                                {"windows.bmp", 256, window}};
    for (const Picture& p : pictures) {
        const std::string path = dir + "/" + p.name;
        if (!writeBmp(path, p.size, p.size, p.pixel)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
