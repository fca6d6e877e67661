// Test tool: prints every entry of the default screen's default colormap,
// one a line ("pixel red green blue", 16-bit values); on a DirectColor
// screen entry i of each column, so that two listings tell whether a
// program stored anything there.
//   x-colormap-entries
#include <cstdio>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/tests/colormap_entries.h"

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x-colormap-entries: cannot open display\n");
        return 69;
    }
    const int screen = DefaultScreen(d);
    const std::vector<XColor> entries = platform::testing::defaultColormapEntries(d, screen);
    for (const XColor& c : entries) std::printf("%lu %u %u %u\n", c.pixel, c.red, c.green, c.blue);
    XCloseDisplay(d);
    return 0;
}
