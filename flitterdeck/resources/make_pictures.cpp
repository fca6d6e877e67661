// Makes Flitterdeck's two built-in pictures and writes them as a C++ source
// file that embeds them in the program:
//   B128X64   128 x 64, 8 bits per pixel: two 64 x 64 tiles, a shaded disc
//             and a shaded diamond, on a black background (colour entry 0)
//             that covers about half of the picture;
//   B256X256  256 x 256, 8 bits per pixel: rings and spokes in every colour.
// Both are packed device-independent bitmaps (a 40-byte BITMAPINFOHEADER,
// 256 RGBQUAD entries, the pixel indices bottom row first) sharing one
// colour table.
//   make_pictures OUT.cpp [BMP-FOLDER]
// With a folder, the pictures are also written there as .bmp files.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/bmp_file.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    uint8_t r, g, b;
};

// Entry 0 black, entry 255 white; the others walk round the colour wheel
// at four levels of brightness, so neighbouring indices differ clearly.
std::vector<Rgb> colourTable() {
    std::vector<Rgb> table(256, Rgb{0, 0, 0});
    table[255] = Rgb{255, 255, 255};
    for (int i = 1; i < 255; ++i) {
        const double hue = std::fmod(i * 6.0 * 37.0 / 255.0, 6.0);
        const double value = 0.4 + 0.2 * (i % 4);
        const int sector = static_cast<int>(hue);
        const double f = hue - sector;
        double r = 0, g = 0, b = 0;
        switch (sector) {
            case 0: r = 1; g = f; break;
            case 1: r = 1 - f; g = 1; break;
            case 2: g = 1; b = f; break;
            case 3: g = 1 - f; b = 1; break;
            case 4: r = f; b = 1; break;
            default: r = 1; b = 1 - f; break;
        }
        table[i] = Rgb{static_cast<uint8_t>(r * value * 255 + 0.5), static_cast<uint8_t>(g * value * 255 + 0.5),
                       static_cast<uint8_t>(b * value * 255 + 0.5)};
    }
    return table;
}

// pixels[y][x] with y = 0 the top row.
std::vector<uint8_t> packedDib(int width, int height, const std::vector<std::vector<uint8_t>>& pixels) {
    support::BmpInfo info;
    info.width = width;
    info.height = height;
    info.bitCount = 8;
    info.imageBytes = static_cast<uint32_t>(width * height);  // both widths are multiples of four
    info.pixelsPerMetre = 2835;
    std::vector<uint32_t> table;
    for (const Rgb& c : colourTable()) table.push_back(static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b);
    return support::bmpPackedBitmap(info, table, [&](int y, uint8_t* row) {
        for (int x = 0; x < width; ++x) row[x] = pixels[y][x];
    });
}

std::vector<uint8_t> tilesPicture() {
    std::vector<std::vector<uint8_t>> px(64, std::vector<uint8_t>(128, 0));
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r <= 28) px[y][x] = static_cast<uint8_t>(1 + static_cast<int>(r * 4) % 120);
            const int manhattan = static_cast<int>(std::fabs(dx) + std::fabs(dy));
            if (manhattan <= 30) px[y][64 + x] = static_cast<uint8_t>(128 + (manhattan * 3 + x) % 127);
        }
    }
    return packedDib(128, 64, px);
}

std::vector<uint8_t> ringsPicture() {
    std::vector<std::vector<uint8_t>> px(256, std::vector<uint8_t>(256, 0));
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double dx = x + 0.5 - 128, dy = y + 0.5 - 128;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double angle = std::atan2(dy, dx) + kPi;
            const int ring = static_cast<int>(r / 12);
            const int spoke = static_cast<int>(angle / (2 * kPi) * 24);
            px[y][x] = static_cast<uint8_t>(1 + (ring * 29 + spoke * 7 + ((ring + spoke) % 2) * 64) % 255);
        }
    }
    return packedDib(256, 256, px);
}

void writeArray(FILE* out, const char* name, const std::vector<uint8_t>& bytes) {
    std::fprintf(out, "const unsigned char %s[%zu] = {", name, bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n  " : "", bytes[i]);
    std::fprintf(out, "\n};\n");
}

bool writeBmpFile(const std::string& path, const std::vector<uint8_t>& dib) {
    return support::writeFileBytes(path, support::bmpFileOf(dib.data(), dib.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures OUT.cpp [BMP-FOLDER]\n");
        return 64;
    }
    const std::vector<uint8_t> tiles = tilesPicture(), rings = ringsPicture();
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by make_pictures: Flitterdeck's built-in pictures.\n");
    std::fprintf(out, "#include \"flitterdeck/resources/pictures.h\"\n\nnamespace flitterdeck {\n\n");
    writeArray(out, "kPictureB128x64", tiles);
    writeArray(out, "kPictureB256x256", rings);
    std::fprintf(out, "\n}  // namespace flitterdeck\n");
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    if (argc > 2) {
        const std::string dir = argv[2];
        if (!writeBmpFile(dir + "/B128x64.bmp", tiles) || !writeBmpFile(dir + "/B256x256.bmp", rings)) {
            std::perror(argv[2]);
            return 1;
        }
    }
    return 0;
}
