// 2D drawing on the client, into a block of XRGB8888 pixels in memory: the
// drawing context a Wayland client draws its window and its memory bitmaps
// with. Lines, ellipses and wide outlines go through cairo with
// antialiasing off and the path on the pixel centres; a one-pixel pen sets
// one pixel a step along the line's major axis and leaves out its end
// point, as an X server's zero-width line does (the pixels may differ from
// the server's by one where a step falls between two); rectangles, fills and
// text backgrounds go through pixman's solid fill, block copies through
// pixman's blit (rows moved in order where a block overlaps itself);
// single pixels are stored into the memory directly. Text is drawn with
// cairo's font API in the system's monospace face, unsmoothed.
//
// Nothing here talks to a compositor: the window's context
// (canvas2d.h) commits these pixels as frames. Every drawing call grows a
// damage box, the bounds of what was drawn since it was last taken, so
// that a frame needs to carry only that part.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/wayland/frame_damage.h"
#include "platform/ws/canvas2d.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::wayland {

// An XRGB8888 pixel (0xFFRRGGBB) from a colour value's red, green and blue.
// The unused top byte is set, as cairo sets it: every pixel of an image then
// reads the same to whatever takes the byte for alpha (a screenshot).
constexpr uint32_t xrgbOf(Colour c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
// The colour value (0x00BBGGRR) an XRGB8888 pixel shows.
constexpr Colour colourOfXrgb(uint32_t pixel) {
    return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

// A palette is its 256 colours as pixels: every pixel holds its colour, so
// there is no colormap to install and restore.
class XrgbPalette final : public Palette {
public:
    XrgbPalette(const PaletteColour* entries, int count);
    const PaletteColour& entry(int index) const override { return entries_[index & 0xFF]; }
    uint32_t pixel(int index) const { return pixels_[index & 0xFF]; }
    void restore() override {}

private:
    PaletteColour entries_[256] = {};
    uint32_t pixels_[256] = {};
};

// The character cell of the text font in pixels, and where the baseline
// lies in it: false when no font can be loaded.
bool textCell(int& width, int& height, int& ascent);

class ImageDrawContext : public DrawContext {
public:
    // A context over width x height pixels of its own, black to start with.
    // ok() is false when the memory or cairo's surface could not be made
    // (a context of no size is ok and draws nothing).
    ImageDrawContext(int width, int height);
    ~ImageDrawContext() override;
    ImageDrawContext(const ImageDrawContext&) = delete;
    ImageDrawContext& operator=(const ImageDrawContext&) = delete;

    bool ok() const { return ok_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixels (XRGB8888), width() to a row, from the top; for reading,
    // after the drawing so far has been finished with finishDrawing().
    const uint32_t* pixels() const { return pixels_; }
    // Makes everything drawn so far land in pixels() (cairo keeps nothing
    // back on an image, but its API asks for this before direct access).
    void finishDrawing() const;
    // Gives the context new pixels of the new size: the old ones where the
    // sizes overlap, black elsewhere, all of it damaged. False (the old
    // pixels kept) when the memory cannot be had.
    bool resize(int width, int height);

    // What was drawn since the damage was last taken, within the pixels.
    Box takeDamage();
    // Something was drawn into the pixels since the damage was last taken.
    bool drawnSinceTaken() const { return !damage_.within(width_, height_).empty(); }

    const Palette* selectPalette(const Palette* palette) override;
    unsigned long pixelOf(Colour c) const override { return pixelOfColour(c); }
    uint32_t pixelOfColour(Colour c) const {
        if (c & 0x01000000u) return palette_ ? palette_->pixel(static_cast<int>(c & 0xFF)) : xrgbOf(0);
        return xrgbOf(c);
    }
    Pen selectPen(const Pen& pen) override;
    Brush selectBrush(const Brush& brush) override;

    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void fillRect(int left, int top, int right, int bottom, const Brush& brush) override;
    void moveTo(int x, int y) override {
        curX_ = x;
        curY_ = y;
    }
    void lineTo(int x, int y) override;
    void setPixel(int x, int y, Colour c) override;
    // The pixel from memory (0xFFFFFFFF outside): the drawing before it is
    // already done when the call returns, there being no server.
    Colour getPixel(int x, int y) override;
    // From any context of this back end, this one included; the parts of
    // either rectangle outside its pixels are left out.
    void bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX,
                int srcY) override;
    void putColours(int x, int y, int width, int height, const Colour* colours) override;
    void setTextColour(Colour c) override { textPixel_ = pixelOfColour(c); }
    void setBackgroundColour(Colour c) override { backPixel_ = pixelOfColour(c); }
    void textOut(int x, int y, const char* text, int count, int clipLeft, int clipTop, int clipRight,
                 int clipBottom) override;
    // Nothing waits to be sent from an image in memory.
    void flush() override {}

protected:
    // Pixel (x, y) in memory, with cairo's drawing finished; 0xFFFFFFFF
    // outside.
    uint32_t pixelAt(int x, int y);

private:
    bool allocate(int width, int height);
    void release();
    // Before pixman or a store touches the memory after cairo drew, and
    // before cairo draws after they did.
    void beforeDirect() const { finishDrawing(); }
    void beforeCairo() {
        if (directDrew_) markDirty();
    }
    void markDirty();
    void cairoSource(uint32_t pixel);
    void cairoLineWidth(double width);
    // Solid fill of a rectangle clipped to the pixels (memory written
    // directly).
    void fill(int left, int top, int right, int bottom, uint32_t pixel);

    int width_ = 0, height_ = 0;
    uint32_t* pixels_ = nullptr;
    bool ok_ = false;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    mutable bool cairoDrew_ = false;
    bool directDrew_ = false;
    uint32_t sourcePixel_ = 0xFF000000u;  // what cairo's source is set to (black)
    double lineWidth_ = 1.0;    // and its line width
    bool fontReady_ = false;
    int cellWidth_ = 0, cellHeight_ = 0, cellAscent_ = 0;

    const XrgbPalette* palette_ = nullptr;
    Pen pen_;
    Brush brush_;
    int curX_ = 0, curY_ = 0;
    uint32_t textPixel_ = 0xFF000000u, backPixel_ = 0xFFFFFFFFu;  // black on white
    Box damage_;
};

}  // namespace platform::wayland
