// Test tool: prints every entry of the default screen's default colormap,
// one a line ("pixel red green blue", 16-bit values); on a DirectColor
// screen entry i of each column, so that two listings tell whether a
// program stored anything there.
//   x-colormap-entries
#include <cstdio>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !((mask >> shift) & 1)) ++shift;
    return shift;
}

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x-colormap-entries: cannot open display\n");
        return 69;
    }
    const int screen = DefaultScreen(d);
    const Visual* v = DefaultVisual(d, screen);
    std::vector<XColor> entries(static_cast<size_t>(v->map_entries));
    for (size_t i = 0; i < entries.size(); ++i) {
        unsigned long pixel = i;
        if (v->c_class == DirectColor || v->c_class == TrueColor) {
            pixel = 0;
            for (unsigned long mask : {v->red_mask, v->green_mask, v->blue_mask}) {
                const int shift = shiftOf(mask);
                if (((i << shift) & mask) >> shift == i) pixel |= i << shift;
            }
        }
        entries[i].pixel = pixel;
    }
    XQueryColors(d, DefaultColormap(d, screen), entries.data(), static_cast<int>(entries.size()));
    for (const XColor& c : entries) std::printf("%lu %u %u %u\n", c.pixel, c.red, c.green, c.blue);
    XCloseDisplay(d);
    return 0;
}
