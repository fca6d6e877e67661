// Dialog units: positions and sizes of dialog controls measured in quarters
// of the dialog font's average character width and eighths of its height,
// so a layout keeps its proportions with any font.
#pragma once

namespace platform {

// a * b / c rounded to the nearest integer (halves away from zero); -1 when
// c is 0.
int mulDiv(int a, int b, int c);

struct DialogUnits {
    int charWidth = 4;   // average character width in pixels
    int charHeight = 8;  // character cell height in pixels
    int x(int units) const { return mulDiv(units, charWidth, 4); }
    int y(int units) const { return mulDiv(units, charHeight, 8); }
};

// The average character width of a text of the 52 Latin letters that is
// widthOf52Letters pixels wide, rounded as the dialog manager rounds it.
int averageCharWidth(int widthOf52Letters);

// The dialog font (FLTK's Helvetica at dialogFontSize) measured on the
// display; the display must be open.
constexpr int kDialogFontSize = 11;
DialogUnits measureDialogUnits();

}  // namespace platform
