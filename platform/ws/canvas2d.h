// 2D drawing as the programs draw: a context over the window or a memory
// bitmap, with pens, solid brushes, a 256-entry palette, shapes, single
// pixels, block copies and clipped text. The X11 back end maps every call
// to the matching X request (platform/x11/draw2d); the null back end
// records the calls. A context adds no flush or round trip of its own
// except where a call needs an answer (getPixel, the completion read of a
// timed span).
#pragma once
#include <cstdint>
#include <memory>

namespace platform {

// A colour value: 0x00BBGGRR for red, green and blue, or
// paletteIndex(n) for entry n of the palette selected into the context.
using Colour = uint32_t;
constexpr Colour paletteIndex(int n) { return 0x01000000u | static_cast<uint32_t>(n & 0xFF); }
constexpr Colour rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}

struct PaletteColour {
    uint8_t red, green, blue;
};

// Pens and brushes are plain values: the pixel the back end made of their
// colour, no server resources.
struct Pen {
    int width = 1;
    unsigned long pixel = 0;
};

struct Brush {
    unsigned long pixel = 0;
};

// 256 colours a context resolves paletteIndex values with.
class Palette {
public:
    virtual ~Palette() = default;
    virtual const PaletteColour& entry(int index) const = 0;
    // Gives the window it was realized for back its previous colours.
    virtual void restore() = 0;
};

class DrawContext {
public:
    virtual ~DrawContext() = default;

    // The palette that resolves paletteIndex colours; returns the previous one.
    virtual const Palette* selectPalette(const Palette* palette) = 0;
    // The back end's pixel value for a colour.
    virtual unsigned long pixelOf(Colour c) const = 0;

    Pen createPen(int width, Colour c) const { return Pen{width, pixelOf(c)}; }
    Brush createSolidBrush(Colour c) const { return Brush{pixelOf(c)}; }
    // Selecting returns the pen or brush that was selected before.
    virtual Pen selectPen(const Pen& pen) = 0;
    virtual Brush selectBrush(const Brush& brush) = 0;
    // Deleting one, even while it is selected, leaves the context drawing
    // with it until the next select.
    static void deleteObject(const Pen&) {}
    static void deleteObject(const Brush&) {}

    // Outlined with the pen, filled with the brush; right and bottom exclusive.
    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    // Fills with the given brush only, no outline; right and bottom exclusive.
    virtual void fillRect(int left, int top, int right, int bottom, const Brush& brush) = 0;
    virtual void moveTo(int x, int y) = 0;
    // A line from the current position, which the line does not include at its end.
    virtual void lineTo(int x, int y) = 0;
    virtual void setPixel(int x, int y, Colour c) = 0;
    // Reads one pixel back (a round trip that completes all queued drawing);
    // returns its colour as 0x00BBGGRR.
    virtual Colour getPixel(int x, int y) = 0;
    // A block copy from a context of the same back end.
    virtual void bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX,
                        int srcY) = 0;
    // Draws a width x height picture given as colour values, row by row
    // from the top, with its top-left corner at (x, y).
    virtual void putColours(int x, int y, int width, int height, const Colour* colours) = 0;

    virtual void setTextColour(Colour c) = 0;
    virtual void setBackgroundColour(Colour c) = 0;
    // Draws exactly count characters of text (blanks past its end) with
    // its top-left corner at (x, y), on an opaque background, clipped to the
    // rectangle.
    virtual void textOut(int x, int y, const char* text, int count, int clipLeft, int clipTop, int clipRight,
                         int clipBottom) = 0;

    // Sends every queued request on.
    virtual void flush() = 0;
};

// A bitmap of the screen's depth with a drawing context over it.
class MemoryBitmap {
public:
    virtual ~MemoryBitmap() = default;
    virtual DrawContext& dc() = 0;
    virtual const DrawContext& dc() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

namespace ws {

class MainWindow;

// What a 2D program draws with, from its window system.
class Canvas2D {
public:
    virtual ~Canvas2D() = default;
    // A context over the window's drawing area.
    virtual std::unique_ptr<DrawContext> windowContext(MainWindow& window) = 0;
    // nullptr when the bitmap cannot be made.
    virtual std::unique_ptr<MemoryBitmap> memoryBitmap(int width, int height) = 0;
    virtual std::unique_ptr<Palette> createPalette(const PaletteColour* entries, int count) = 0;
    // Makes the palette the window's colours (where the display has colormaps).
    virtual void realizePalette(Palette& palette, MainWindow& window) = 0;
    // The character cell of the font textOut draws with, in pixels: false
    // when no font can be loaded.
    virtual bool textCellSize(int& width, int& height) = 0;
};

}  // namespace ws
}  // namespace platform
