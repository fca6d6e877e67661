// What a window shows, read from the server without any mapping of the
// layer's: the pixel value (XGetImage) through the colormap the window has
// (XQueryColors). On a DirectColor screen a pixel's fields index that
// colormap's columns, so a pixel packed for another colormap reads back as
// another colour.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/display.h"
#include "platform/x11/tests/colormap_entries.h"
#include "platform/x11/draw2d.h"

namespace platform::testing {

struct ShownColour {
    int red = -1, green = -1, blue = -1;  // 0..255; -1 when nothing was read
};

// A colour value (0x00BBGGRR) as the channels a read-back gives.
inline ShownColour asShown(Colour c) { return {int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)}; }

inline ShownColour shownColour(Window window, int x, int y) {
    Display* d = xDisplay();
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, window, &attrs)) return {};
    XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {};
    XColor c{};
    c.pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XQueryColors(d, attrs.colormap, &c, 1);
    return {c.red >> 8, c.green >> 8, c.blue >> 8};
}

// Each channel within the precision of a screen of this depth: one step at
// 8 bits a channel, the dropped low bits at 16.
inline ::testing::AssertionResult showsColour(const ShownColour& shown, Colour want) {
    const int tolerance = xDepth() >= 24 ? 1 : 8;
    const int r = want & 0xFF, g = (want >> 8) & 0xFF, b = (want >> 16) & 0xFF;
    if (std::abs(shown.red - r) <= tolerance && std::abs(shown.green - g) <= tolerance &&
        std::abs(shown.blue - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows " << shown.red << "," << shown.green << "," << shown.blue
                                         << " instead of " << r << "," << g << "," << b;
}

// Every entry of a screen's default colormap on the layer's display.
inline std::vector<XColor> defaultColormapEntries(int screen) { return defaultColormapEntries(xDisplay(), screen); }

// The first entry that differs, as text; empty when none does.
inline std::string changedEntry(const std::vector<XColor>& before, const std::vector<XColor>& after) {
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const XColor& a = before[i];
        const XColor& b = after[i];
        if (a.red != b.red || a.green != b.green || a.blue != b.blue)
            return "entry " + std::to_string(i) + " went from " + std::to_string(a.red) + "," +
                   std::to_string(a.green) + "," + std::to_string(a.blue) + " to " + std::to_string(b.red) + "," +
                   std::to_string(b.green) + "," + std::to_string(b.blue);
    }
    return before.size() == after.size() ? "" : "the number of entries changed";
}

}  // namespace platform::testing
