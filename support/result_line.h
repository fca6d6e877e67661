// The line a program prints on standard output when a test ends, one
// format for every program of the suite:
//   "  1  BitBlt1             5990.69 Mpixels/s  (block copies ...)"
//   "  1  bltfast vid_ram      4856.3 Mpixels/s  6736.5 frames/s  (off-screen ...)"
//   "  4  SetPixel         n/a on Wayland: single pixels are ..."
// the test's number, its name (the log's column heading) in a column of
// its own, then its figures, each a value and its unit, those after the
// first led by a label where the figure needs one, and last what the test
// does, in parentheses, where the line names a test.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace support {

struct Figure {
    double value;
    int decimals;
    const char* unit;
    const char* label = nullptr;  // e.g. "refresh"; none for the test's own figure
};

// The width of the name's column: the longest test name of the suite
// fits, a longer name (Rasterhold's image sizes) pushes the figures on.
inline constexpr int kResultNameWidth = 16;

// The line of a test that measured its figures, ending in a newline.
std::string resultLine(int number, std::string_view name, std::initializer_list<Figure> figures,
                       std::string_view description = {});

// The line of a test that gives no figure, with why ("not available on
// this device"), ending in a newline.
std::string resultNoteLine(int number, std::string_view name, std::string_view note);

}  // namespace support
