// A 2D drawing context over an X drawable (the window or a pixmap), with
// pens, solid brushes, a 256-entry palette, shapes, single pixels, block
// copies and clipped text. Every call maps to the matching X request; the
// context adds no flush or round trip of its own except where a call needs
// an answer from the server (getPixel).
#pragma once
#include <cstdint>
#include <memory>

#include <X11/Xlib.h>

namespace platform {

// A colour value: 0x00BBGGRR for red, green and blue, or
// paletteIndex(n) for entry n of the palette selected into the context.
using Colour = uint32_t;
constexpr Colour paletteIndex(int n) { return 0x01000000u | static_cast<uint32_t>(n & 0xFF); }
constexpr Colour rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}

// The pixel value of red, green and blue on the default visual when it is
// TrueColor or DirectColor (each channel cut to its mask's width).
unsigned long trueColourPixel(uint8_t red, uint8_t green, uint8_t blue);

// The character cell of the font textOut draws with, in pixels: false
// when no font can be loaded.
bool textCellSize(int& width, int& height);

struct PaletteColour {
    uint8_t red, green, blue;
};

// Maps palette entries to X pixel values. Where pixels hold their colour
// packed (TrueColor, or DirectColor through the program's linear colormap)
// the pixel is computed from the visual's masks; on an 8-bit PseudoColor or
// GrayScale visual the palette gets a colormap of its own in which pixel n
// holds entry n; elsewhere (static colormaps, DirectColor sharing the
// default colormap) each entry is allocated in the default colormap.
class Palette {
public:
    static std::unique_ptr<Palette> create(const PaletteColour* entries, int count);
    ~Palette();
    unsigned long pixel(int index) const { return pixels_[index & 0xFF]; }
    const PaletteColour& entry(int index) const { return entries_[index & 0xFF]; }
    bool ownColormap() const { return colormap_ != 0; }
    // Pixel of the entry nearest to the colour (the last answer is kept, so
    // a colour used over and over costs one comparison).
    unsigned long nearestPixel(Colour c) const;
    // Makes the palette the window's colours (installs the colormap where
    // the palette has one), remembering the window's previous colormap.
    void realizeFor(Window window);
    // Gives the window back its previous colormap.
    void restore();

private:
    Palette() = default;
    PaletteColour entries_[256] = {};
    unsigned long pixels_[256] = {};
    Colormap colormap_ = 0;
    Window window_ = 0;
    Colormap previous_ = 0;
    mutable Colour lastColour_ = 0xFFFFFFFFu;
    mutable unsigned long lastPixel_ = 0;
};

struct Pen {
    int width = 1;
    unsigned long pixel = 0;
};

struct Brush {
    unsigned long pixel = 0;
};

class DrawContext {
public:
    // A context over a drawable (window or pixmap); colours are made for
    // the visual of the drawable's screen and the colormap the program's
    // windows there use (colormaps.h).
    explicit DrawContext(Drawable drawable);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    Drawable drawable() const { return drawable_; }

    // The palette that resolves paletteIndex colours; returns the previous one.
    const Palette* selectPalette(const Palette* palette);

    unsigned long pixelOf(Colour c) const {
        if ((c & 0x01000000u) && palette_) return palette_->pixel(static_cast<int>(c & 0xFF));
        return otherPixelOf(c);
    }
    // The colour value (0x00BBGGRR) that an X pixel value shows.
    Colour colourOfPixel(unsigned long pixel) const;

    Pen createPen(int width, Colour c) const { return Pen{width, pixelOf(c)}; }
    Brush createSolidBrush(Colour c) const { return Brush{pixelOf(c)}; }
    // Selecting returns the pen or brush that was selected before.
    Pen selectPen(const Pen& pen);
    Brush selectBrush(const Brush& brush);
    // Pens and brushes hold no server resources; deleting one, even while
    // it is selected, leaves the context drawing with it until the next select.
    static void deleteObject(const Pen&) {}
    static void deleteObject(const Brush&) {}

    // Outlined with the pen, filled with the brush; right and bottom exclusive.
    void rectangle(int left, int top, int right, int bottom);
    void ellipse(int left, int top, int right, int bottom);
    // Fills with the given brush only, no outline; right and bottom exclusive.
    void fillRect(int left, int top, int right, int bottom, const Brush& brush);
    void moveTo(int x, int y) { curX_ = x; curY_ = y; }
    // A line from the current position, which the line does not include at its end.
    void lineTo(int x, int y) {
        XDrawLine(display_, drawable_, penGC_, curX_, curY_, x, y);
        curX_ = x;
        curY_ = y;
    }
    void setPixel(int x, int y, Colour c) {
        const unsigned long pixel = pixelOf(c);
        if (pixel != pointPixel_) {
            XSetForeground(display_, pointGC_, pixel);
            pointPixel_ = pixel;
        }
        XDrawPoint(display_, drawable_, pointGC_, x, y);
    }
    // Reads one pixel back from the server (a round trip that completes all
    // queued drawing); returns its colour as 0x00BBGGRR.
    Colour getPixel(int x, int y);
    void bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX, int srcY);
    // Draws a width x height picture given as colour values, row by row
    // from the top, with its top-left corner at (x, y); each colour becomes
    // its pixel as pixelOf makes it.
    void putColours(int x, int y, int width, int height, const Colour* colours);

    void setTextColour(Colour c);
    void setBackgroundColour(Colour c);
    // Draws exactly count characters of text (blanks past its end) with
    // its top-left corner at (x, y), on an opaque background, clipped to the
    // rectangle.
    void textOut(int x, int y, const char* text, int count, int clipLeft, int clipTop, int clipRight,
                 int clipBottom);

    // Sends every queued request to the server.
    void flush();

private:
    void applyPen();
    unsigned long otherPixelOf(Colour c) const;
    Display* display_;
    Drawable drawable_;
    int screen_ = 0;              // the drawable's screen, its visual and depth
    Visual* visual_ = nullptr;
    int depth_ = 0;
    bool packed_ = false;         // pixels hold their colour packed (colormaps.h)
    const Palette* palette_ = nullptr;
    GC fillGC_, penGC_, pointGC_, copyGC_, textGC_;
    Pen pen_;
    Brush brush_;
    unsigned long pointPixel_ = 0;
    int curX_ = 0, curY_ = 0;
    unsigned long textPixel_ = 0, backPixel_ = 0;
    XFontStruct* font_ = nullptr;
};

// A pixmap of the screen's depth with a drawing context over it.
class MemoryBitmap {
public:
    // Returns null when the server cannot make the pixmap.
    static std::unique_ptr<MemoryBitmap> create(int width, int height);
    ~MemoryBitmap();
    DrawContext& dc() { return *dc_; }
    const DrawContext& dc() const { return *dc_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    MemoryBitmap() = default;
    Pixmap pixmap_ = 0;
    int width_ = 0, height_ = 0;
    std::unique_ptr<DrawContext> dc_;
};

}  // namespace platform
