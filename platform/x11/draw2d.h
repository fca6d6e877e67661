// A 2D drawing context over an X drawable (the window or a pixmap), with
// pens, solid brushes, a 256-entry palette, shapes, single pixels, block
// copies and clipped text. Every call maps to the matching X request; the
// context adds no flush or round trip of its own except where a call needs
// an answer from the server (getPixel).
#pragma once
#include <cstdint>
#include <memory>

#include <X11/Xlib.h>

#include "platform/ws/canvas2d.h"

namespace platform {

// The pixel value of red, green and blue on the default visual when it is
// TrueColor or DirectColor (each channel cut to its mask's width).
unsigned long trueColourPixel(uint8_t red, uint8_t green, uint8_t blue);

// The character cell of the font textOut draws with, in pixels: false
// when no font can be loaded.
bool textCellSize(int& width, int& height);

// Maps palette entries to X pixel values. Where pixels hold their colour
// packed (TrueColor, or DirectColor through the program's linear colormap)
// the pixel is computed from the visual's masks; on an 8-bit PseudoColor or
// GrayScale visual the palette gets a colormap of its own in which pixel n
// holds entry n; elsewhere (static colormaps, DirectColor sharing the
// default colormap) each entry is allocated in the default colormap.
class X11Palette final : public Palette {
public:
    static std::unique_ptr<X11Palette> create(const PaletteColour* entries, int count);
    ~X11Palette() override;
    unsigned long pixel(int index) const { return pixels_[index & 0xFF]; }
    const PaletteColour& entry(int index) const override { return entries_[index & 0xFF]; }
    bool ownColormap() const { return colormap_ != 0; }
    // Pixel of the entry nearest to the colour (the last answer is kept, so
    // a colour used over and over costs one comparison).
    unsigned long nearestPixel(Colour c) const;
    // Makes the palette the window's colours (installs the colormap where
    // the palette has one), remembering the window's previous colormap.
    void realizeFor(Window window);
    // Gives the window back its previous colormap.
    void restore() override;

private:
    X11Palette() = default;
    PaletteColour entries_[256] = {};
    unsigned long pixels_[256] = {};
    Colormap colormap_ = 0;
    Window window_ = 0;
    Colormap previous_ = 0;
    mutable Colour lastColour_ = 0xFFFFFFFFu;
    mutable unsigned long lastPixel_ = 0;
};

class X11DrawContext final : public DrawContext {
public:
    // A context over a drawable (window or pixmap); colours are made for
    // the visual of the drawable's screen and the colormap the program's
    // windows there use (colormaps.h).
    explicit X11DrawContext(Drawable drawable);
    ~X11DrawContext() override;
    X11DrawContext(const X11DrawContext&) = delete;
    X11DrawContext& operator=(const X11DrawContext&) = delete;

    Drawable drawable() const { return drawable_; }

    // The palette that resolves paletteIndex colours; returns the previous one.
    const Palette* selectPalette(const Palette* palette) override;

    unsigned long pixelOf(Colour c) const override { return pixelOfColour(c); }
    unsigned long pixelOfColour(Colour c) const {
        if ((c & 0x01000000u) && palette_) return palette_->pixel(static_cast<int>(c & 0xFF));
        return otherPixelOf(c);
    }
    // The colour value (0x00BBGGRR) that an X pixel value shows.
    Colour colourOfPixel(unsigned long pixel) const;

    Pen selectPen(const Pen& pen) override;
    Brush selectBrush(const Brush& brush) override;

    // Outlined with the pen, filled with the brush; right and bottom exclusive.
    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    // Fills with the given brush only, no outline; right and bottom exclusive.
    void fillRect(int left, int top, int right, int bottom, const Brush& brush) override;
    void moveTo(int x, int y) override { curX_ = x; curY_ = y; }
    // A line from the current position, which the line does not include at its end.
    void lineTo(int x, int y) override {
        XDrawLine(display_, drawable_, penGC_, curX_, curY_, x, y);
        curX_ = x;
        curY_ = y;
    }
    void setPixel(int x, int y, Colour c) override {
        const unsigned long pixel = pixelOfColour(c);
        if (pixel != pointPixel_) {
            XSetForeground(display_, pointGC_, pixel);
            pointPixel_ = pixel;
        }
        XDrawPoint(display_, drawable_, pointGC_, x, y);
    }
    // Reads one pixel back from the server (a round trip that completes all
    // queued drawing); returns its colour as 0x00BBGGRR.
    Colour getPixel(int x, int y) override;
    void bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX, int srcY) override;
    // Draws a width x height picture given as colour values, row by row
    // from the top, with its top-left corner at (x, y); each colour becomes
    // its pixel as pixelOf makes it.
    void putColours(int x, int y, int width, int height, const Colour* colours) override;

    void setTextColour(Colour c) override;
    void setBackgroundColour(Colour c) override;
    // Draws exactly count characters of text (blanks past its end) with
    // its top-left corner at (x, y), on an opaque background, clipped to the
    // rectangle.
    void textOut(int x, int y, const char* text, int count, int clipLeft, int clipTop, int clipRight,
                 int clipBottom) override;

    // Sends every queued request to the server.
    void flush() override;

private:
    void applyPen();
    unsigned long otherPixelOf(Colour c) const;
    Display* display_;
    Drawable drawable_;
    int screen_ = 0;              // the drawable's screen, its visual and depth
    Visual* visual_ = nullptr;
    int depth_ = 0;
    bool packed_ = false;         // pixels hold their colour packed (colormaps.h)
    const X11Palette* palette_ = nullptr;
    GC fillGC_, penGC_, pointGC_, copyGC_, textGC_;
    Pen pen_;
    Brush brush_;
    unsigned long pointPixel_ = 0;
    int curX_ = 0, curY_ = 0;
    unsigned long textPixel_ = 0, backPixel_ = 0;
    XFontStruct* font_ = nullptr;
};

// A pixmap of the screen's depth with a drawing context over it.
class X11MemoryBitmap final : public MemoryBitmap {
public:
    // Returns null when the server cannot make the pixmap.
    static std::unique_ptr<X11MemoryBitmap> create(int width, int height);
    ~X11MemoryBitmap() override;
    X11DrawContext& dc() override { return *dc_; }
    const X11DrawContext& dc() const override { return *dc_; }
    int width() const override { return width_; }
    int height() const override { return height_; }

private:
    X11MemoryBitmap() = default;
    Pixmap pixmap_ = 0;
    int width_ = 0, height_ = 0;
    std::unique_ptr<X11DrawContext> dc_;
};

// The 2D drawing of this back end, as the window-system interface gives it.
ws::Canvas2D& x11Canvas2D();

}  // namespace platform
