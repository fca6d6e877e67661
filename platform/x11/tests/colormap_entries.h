// Every entry of a screen's default colormap (on DirectColor and TrueColor,
// entry i of each column), for telling whether anything was stored there:
// shared by the colour tests and the x-colormap-entries tool.
#pragma once
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::testing {

inline std::vector<XColor> defaultColormapEntries(Display* d, int screen) {
    const Visual* v = DefaultVisual(d, screen);
    std::vector<XColor> entries(static_cast<size_t>(v->map_entries));
    for (size_t i = 0; i < entries.size(); ++i) {
        unsigned long pixel = i;
        if (v->c_class == DirectColor || v->c_class == TrueColor) {
            pixel = 0;
            for (unsigned long mask : {v->red_mask, v->green_mask, v->blue_mask}) {
                int shift = 0;
                while (mask && !((mask >> shift) & 1)) ++shift;
                if (((i << shift) & mask) >> shift == i) pixel |= i << shift;
            }
        }
        entries[i].pixel = pixel;
    }
    XQueryColors(d, DefaultColormap(d, screen), entries.data(), static_cast<int>(entries.size()));
    return entries;
}

}  // namespace platform::testing
