#include "platform/ui/dialog_units.h"

#include <cstdint>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace platform {

int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    const int64_t half = (c < 0 ? -c : c) / 2;
    const bool negative = (p < 0) != (c < 0);
    const int64_t magnitude = ((p < 0 ? -p : p) + half) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int averageCharWidth(int widthOf52Letters) { return (widthOf52Letters / 26 + 1) / 2; }

DialogUnits measureDialogUnits() {
    fl_font(FL_HELVETICA, kDialogFontSize);
    const double w = fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogUnits u;
    u.charWidth = averageCharWidth(static_cast<int>(w + 0.5));
    u.charHeight = fl_height();
    if (u.charWidth < 1) u.charWidth = 1;
    if (u.charHeight < 1) u.charHeight = 1;
    return u;
}

}  // namespace platform
