// The null back end of 2D drawing: contexts that draw nothing and write
// every call, with the arguments a test checks, to the window system's
// CallLog. Colours are their own pixel values (a palette index is the
// palette entry's colour), and a context remembers the pixels set on it
// singly, so getPixel reads back what was last set there (black where
// nothing was).
//
// The calls of the window's context are logged as they are ("ellipse
// l,t,r,b", "lineTo x,y", "getPixel 2,1"); those of a memory bitmap's
// context carry its name first ("bitmap2 bitBlt ..."). setPixel is logged
// without its point and colour, so that a run of them is one entry.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/null/call_log.h"
#include "platform/ws/canvas2d.h"

namespace platform::null {

class NullPalette final : public Palette {
public:
    NullPalette(CallLog& log, const PaletteColour* entries, int count);
    ~NullPalette() override;
    const PaletteColour& entry(int index) const override { return entries_[index & 0xFF]; }
    void restore() override;

private:
    CallLog& log_;
    PaletteColour entries_[256] = {};
};

class NullDrawContext final : public DrawContext {
public:
    // name: "window", or the memory bitmap's name, which prefixes its calls.
    NullDrawContext(CallLog& log, std::string name);

    const std::string& name() const { return name_; }

    const Palette* selectPalette(const Palette* palette) override;
    unsigned long pixelOf(Colour c) const override;
    Pen selectPen(const Pen& pen) override;
    Brush selectBrush(const Brush& brush) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void fillRect(int left, int top, int right, int bottom, const Brush& brush) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void setPixel(int x, int y, Colour c) override;
    Colour getPixel(int x, int y) override;
    void bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX,
                int srcY) override;
    void putColours(int x, int y, int width, int height, const Colour* colours) override;
    void setTextColour(Colour c) override;
    void setBackgroundColour(Colour c) override;
    void textOut(int x, int y, const char* text, int count, int clipLeft, int clipTop, int clipRight,
                 int clipBottom) override;
    void flush() override;

private:
    void add(const std::string& call);
    CallLog& log_;
    std::string name_;
    std::string prefix_;  // "" for the window, "<name> " for a bitmap
    const Palette* palette_ = nullptr;
    Pen pen_;
    Brush brush_;
    std::unordered_map<uint64_t, Colour> pixels_;  // set singly, by point
};

class NullMemoryBitmap final : public MemoryBitmap {
public:
    NullMemoryBitmap(CallLog& log, std::string name, int width, int height);
    ~NullMemoryBitmap() override;
    DrawContext& dc() override { return dc_; }
    const DrawContext& dc() const override { return dc_; }
    int width() const override { return width_; }
    int height() const override { return height_; }

private:
    CallLog& log_;
    NullDrawContext dc_;
    int width_, height_;
};

class NullCanvas2D final : public ws::Canvas2D {
public:
    explicit NullCanvas2D(CallLog& log) : log_(log) {}

    // The script: which memory bitmap (1 = the first) cannot be made, none
    // when 0; the character cell textCellSize gives.
    int failBitmap = 0;
    int cellWidth = 9, cellHeight = 15;

    std::unique_ptr<DrawContext> windowContext(ws::MainWindow& window) override;
    std::unique_ptr<MemoryBitmap> memoryBitmap(int width, int height) override;
    std::unique_ptr<Palette> createPalette(const PaletteColour* entries, int count) override;
    void realizePalette(Palette& palette, ws::MainWindow& window) override;
    bool textCellSize(int& width, int& height) override;

private:
    CallLog& log_;
    int bitmapsAsked_ = 0;
};

}  // namespace platform::null
