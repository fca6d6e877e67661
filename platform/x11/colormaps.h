// The colormaps the program's windows show their pixels through.
//
// On a TrueColor visual a pixel holds its red, green and blue in the
// fields the visual's masks name. A DirectColor visual has the same fields,
// but each one indexes a column of the window's colormap, and the default
// colormap holds whatever its clients have allocated there: a pixel packed
// as on TrueColor shows another colour (grey as black, cyan as dark red).
// A program either allocates every colour it draws in the default colormap
// (XAllocColor, through which any visual shows the right colour), or calls
// useLinearColormaps(): its windows on a DirectColor screen then use a
// colormap of the program's own holding a linear ramp in every column,
// through which packed pixels show their colours as on TrueColor, and the
// default colormap stays as the other clients use it.
#pragma once
#include <X11/Xlib.h>

namespace platform {

// Shift and width of a contiguous colour mask.
struct MaskField {
    int shift = 0;
    int bits = 0;
};
inline MaskField maskField(unsigned long mask) {
    MaskField f;
    if (!mask) return f;
    while (!(mask & 1)) {
        mask >>= 1;
        ++f.shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++f.bits;
    }
    return f;
}

// The program's choice, made once after openDisplay() and before any window
// is made: on every screen whose default visual is DirectColor, the windows
// FLTK makes from then on use the linear colormap. Changes nothing on other
// screens. Where the server refuses the colormap the screen keeps its
// default one, which is said on standard error.
void useLinearColormaps();

// Whether pixel values drawn on screen s hold their colour packed by the
// default visual's masks: on TrueColor, and on DirectColor after
// useLinearColormaps(). Otherwise colours are allocated in the colormap.
bool packedPixels(int screen);

// The colormap the program's windows on screen s are made with: the linear
// one after useLinearColormaps() on a DirectColor screen, else the default.
Colormap programColormap(int screen);

// Pixels of black and white as the program's windows on screen s show them.
unsigned long blackPixelOf(int screen);
unsigned long whitePixelOf(int screen);

// For a window that has just been made, after useLinearColormaps(): a
// window of a DirectColor visual without a linear colormap (a visual other
// than the screen's default, as the GL window may have) gets one made for
// its visual, and where no window manager installs colormaps the window's
// own is installed, so that the screen shows its colours. A TrueColor
// window on a TrueColor screen is left as it is.
void adoptLinearColours(Window window);

// Whether a window shows packed pixels as their colours: its visual is
// TrueColor, or DirectColor with a linear colormap of the program's.
bool showsPackedPixels(Window window);

}  // namespace platform
