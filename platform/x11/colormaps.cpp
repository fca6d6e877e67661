#include "platform/x11/colormaps.h"

#include <cstdio>
#include <vector>

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xutil.h>

#include "platform/x11/display.h"

namespace platform {

namespace {

// The linear colormaps made, one per DirectColor visual that needed one;
// they live as long as the connection.
struct LinearColormap {
    VisualID visual = 0;
    Colormap colormap = 0;
};
std::vector<LinearColormap> gMade;
// Per screen: the linear colormap its windows use, 0 where they use the
// default one. Empty until useLinearColormaps().
std::vector<Colormap> gScreenColormap;

bool isLinear(Colormap map) {
    for (const LinearColormap& m : gMade)
        if (m.colormap == map) return true;
    return false;
}

// Entry i of a column of 2^bits entries on the server's 16-bit scale.
unsigned short rampValue(unsigned i, int bits) {
    return static_cast<unsigned short>(i * 65535u / ((1u << bits) - 1u));
}

// A colormap of every cell of the visual, each column holding the linear
// ramp; 0 when the server refuses it (the answer waits for a round trip).
Colormap makeLinearColormap(Display* d, int screen, Visual* v) {
    const MaskField red = maskField(v->red_mask), green = maskField(v->green_mask), blue = maskField(v->blue_mask);
    if (!red.bits || !green.bits || !blue.bits) return 0;
    XErrorTrap trap;
    const Colormap map = XCreateColormap(d, RootWindow(d, screen), v, AllocAll);
    std::vector<XColor> cells(static_cast<size_t>(v->map_entries));
    for (unsigned i = 0; i < cells.size(); ++i) {
        // Entry i of each column whose width reaches that far.
        XColor& c = cells[i];
        c = XColor{};
        if (i < (1u << red.bits)) {
            c.pixel |= static_cast<unsigned long>(i) << red.shift;
            c.red = rampValue(i, red.bits);
            c.flags |= DoRed;
        }
        if (i < (1u << green.bits)) {
            c.pixel |= static_cast<unsigned long>(i) << green.shift;
            c.green = rampValue(i, green.bits);
            c.flags |= DoGreen;
        }
        if (i < (1u << blue.bits)) {
            c.pixel |= static_cast<unsigned long>(i) << blue.shift;
            c.blue = rampValue(i, blue.bits);
            c.flags |= DoBlue;
        }
    }
    XStoreColors(d, map, cells.data(), static_cast<int>(cells.size()));
    if (trap.failed()) {
        XFreeColormap(d, map);
        return 0;
    }
    return map;
}

Colormap linearColormapFor(Display* d, int screen, Visual* v) {
    const VisualID id = XVisualIDFromVisual(v);
    for (const LinearColormap& m : gMade)
        if (m.visual == id) return m.colormap;
    const Colormap map = makeLinearColormap(d, screen, v);
    if (map) gMade.push_back({id, map});
    return map;
}

bool defaultVisualIsTrueColour(Display* d, int screen) { return DefaultVisual(d, screen)->c_class == TrueColor; }

bool onLinearColormap(int screen) {
    return screen >= 0 && screen < static_cast<int>(gScreenColormap.size()) && gScreenColormap[screen] != 0;
}

}  // namespace

void useLinearColormaps() {
    Display* d = xDisplay();
    if (!d || !gScreenColormap.empty()) return;
    gScreenColormap.assign(static_cast<size_t>(ScreenCount(d)), 0);
    for (int s = 0; s < ScreenCount(d); ++s) {
        Visual* v = DefaultVisual(d, s);
        if (v->c_class != DirectColor) continue;
        gScreenColormap[s] = linearColormapFor(d, s, v);
        if (!gScreenColormap[s])
            std::fprintf(stderr,
                         "The X server made no colormap of our own for the DirectColor visual of screen %d: "
                         "colours there come out wrong.\n",
                         s);
    }
    // FLTK makes its windows on its screen with fl_colormap.
    if (fl_screen < ScreenCount(d) && gScreenColormap[fl_screen]) fl_colormap = gScreenColormap[fl_screen];
}

bool packedPixels(int screen) { return defaultVisualIsTrueColour(xDisplay(), screen) || onLinearColormap(screen); }

Colormap programColormap(int screen) {
    return onLinearColormap(screen) ? gScreenColormap[screen] : DefaultColormap(xDisplay(), screen);
}

unsigned long blackPixelOf(int screen) { return onLinearColormap(screen) ? 0 : BlackPixel(xDisplay(), screen); }

unsigned long whitePixelOf(int screen) {
    if (!onLinearColormap(screen)) return WhitePixel(xDisplay(), screen);
    const Visual* v = DefaultVisual(xDisplay(), screen);
    return v->red_mask | v->green_mask | v->blue_mask;
}

void adoptLinearColours(Window window) {
    Display* d = xDisplay();
    if (gScreenColormap.empty()) return;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a) || !a.screen) return;
    const int screen = XScreenNumberOfScreen(a.screen);
    const bool trueColour = a.visual->c_class == TrueColor;
    if (trueColour && defaultVisualIsTrueColour(d, screen)) return;  // every colormap there is linear
    Colormap map = a.colormap;
    if (a.visual->c_class == DirectColor && !isLinear(map)) {
        if (const Colormap linear = linearColormapFor(d, screen, a.visual)) {
            XSetWindowColormap(d, window, linear);
            map = linear;
        }
    }
    // A window manager installs the colormap of the window in focus; the
    // server itself keeps the default one installed.
    if (map != DefaultColormap(d, screen) && !windowManagerRunning()) XInstallColormap(d, map);
}

bool showsPackedPixels(Window window) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(xDisplay(), window, &a)) return false;
    return a.visual->c_class == TrueColor || (a.visual->c_class == DirectColor && isLinear(a.colormap));
}

}  // namespace platform
