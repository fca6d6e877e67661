/*
 * Sets the dialog font first, since fl_width and fl_height measure the current one, then derives
 * units of at least one pixel each.
 */
#include "platform/ui/dialog_units.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace platform {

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
