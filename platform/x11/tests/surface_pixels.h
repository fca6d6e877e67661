// Reading what the X11 layer's objects hold, for the display tests of the
// programs: a pixel of a system-memory surface's image, and the colour a
// window's colormap shows for a pixel value.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/blit.h"
#include "platform/x11/display.h"

namespace platform::testing {

// The pixel value at (x, y) of a system-memory surface (its XImage).
inline unsigned long imagePixel(const X11BlitSurface& surface, int x, int y) {
    return XGetPixel(surface.xImage(), x, y);
}

struct ShownRgb {
    int red = 0, green = 0, blue = 0;  // 0..255
};

// The colour the window's colormap holds for a pixel value; false when the
// window's attributes cannot be read.
inline bool colourInWindowColormap(Window window, unsigned long pixel, ShownRgb& out) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(xDisplay(), window, &attrs)) return false;
    XColor c{};
    c.pixel = pixel;
    XQueryColors(xDisplay(), attrs.colormap, &c, 1);
    out = {c.red >> 8, c.green >> 8, c.blue >> 8};
    return true;
}

}  // namespace platform::testing
