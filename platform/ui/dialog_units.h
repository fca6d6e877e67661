// Dialog units: positions and sizes of dialog controls measured in quarters
// of the dialog font's average character width and eighths of its height,
// so a layout keeps its proportions with any font.
//
// The arithmetic is inline so that code that only lays out (a program's
// dialog logic, its tests) needs no toolkit; measuring the font does.
#pragma once
#include <cstdint>

namespace platform {

// a * b / c rounded to the nearest integer (halves away from zero); -1 when
// c is 0.
inline int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t divisor = c < 0 ? -static_cast<int64_t>(c) : c;
    const bool negative = (p < 0) != (c < 0);
    const int64_t magnitude = ((p < 0 ? -p : p) + divisor / 2) / divisor;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

struct DialogUnits {
    int charWidth = 4;   // average character width in pixels
    int charHeight = 8;  // character cell height in pixels
    int x(int units) const { return mulDiv(units, charWidth, 4); }
    int y(int units) const { return mulDiv(units, charHeight, 8); }
};

// The average character width of a text of the 52 Latin letters that is
// widthOf52Letters pixels wide, rounded as the dialog manager rounds it.
inline int averageCharWidth(int widthOf52Letters) { return (widthOf52Letters / 26 + 1) / 2; }

// The dialog font (FLTK's Helvetica at dialogFontSize) measured on the
// display; the display must be open.
constexpr int kDialogFontSize = 11;
DialogUnits measureDialogUnits();

}  // namespace platform
