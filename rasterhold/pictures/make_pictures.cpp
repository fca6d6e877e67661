// Writes the C++ source of Rasterhold's two built-in pictures: 24-bit BMP
// file images of 204 x 204 and 288 x 288 pixels, drawn here from formulas
// (colour gradients, rings and a chequered band), so the program carries
// pictures of its own.
//   make_pictures OUTPUT.cpp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "support/bmp_file.h"

namespace {

// Both sizes are multiples of four, so the rows need no padding and the file
// is also the unpadded image block that the program draws from.
std::vector<uint8_t> picture(int n, int variant) {
    support::BmpInfo info;
    info.width = info.height = n;
    info.imageBytes = static_cast<uint32_t>(n) * static_cast<uint32_t>(n) * 3u;
    const double c = (n - 1) / 2.0;
    return support::bmpFile(info, {}, [&](int top, uint8_t* row) {  // top: row counted from the top
        for (int x = 0; x < n; ++x) {
            const double dx = x - c, dy = top - c;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double ring = 0.5 + 0.5 * std::cos(r / (variant ? 6.0 : 9.0));
            int red = static_cast<int>(255.0 * x / (n - 1));
            int green = static_cast<int>(255.0 * top / (n - 1));
            int blue = static_cast<int>(255.0 * ring);
            if (top > n * 3 / 4 && ((x / 12 + top / 12) & 1)) red = green = 255 - blue;  // chequered band
            if (variant) std::swap(red, blue);
            uint8_t* p = row + static_cast<size_t>(x) * 3;
            p[0] = static_cast<uint8_t>(blue);
            p[1] = static_cast<uint8_t>(green);
            p[2] = static_cast<uint8_t>(red);
        }
    });
}

void writeArray(FILE* out, const char* name, const std::vector<uint8_t>& data) {
    std::fprintf(out, "extern const unsigned char %s[] = {\n", name);
    for (size_t i = 0; i < data.size(); ++i)
        std::fprintf(out, "%u,%s", data[i], (i % 24 == 23) ? "\n" : "");
    std::fprintf(out, "\n};\nextern const unsigned long %sSize = %zu;\n\n", name, data.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT.cpp\n");
        return 64;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by make_pictures: Rasterhold's built-in pictures as BMP file images.\n");
    std::fprintf(out, "namespace rasterhold {\n");
    writeArray(out, "kPictureB204x204", picture(204, 0));
    writeArray(out, "kPictureB288x288", picture(288, 1));
    std::fprintf(out, "}  // namespace rasterhold\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
