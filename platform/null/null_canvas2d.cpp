/*
 * Turns 2D drawing calls into lines of a shared CallLog instead of pictures. NullCanvas2D makes
 * the window contexts, memory bitmaps and palettes and passes each the same log, which must
 * outlive them because bitmaps and palettes also log their destruction. Colours become pixel
 * values through the selected palette, and only pixels set one at a time are remembered for
 * reading back.
 */
#include "platform/null/null_canvas2d.h"

#include <cstdio>
#include <cstring>

namespace platform::null {

namespace {

// Pads to six digits, so 255 is written as 0x0000ff.
std::string hex(unsigned long pixel) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06lx", pixel);
    return text;
}

std::string numbers(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        if (!out.empty()) out += ',';
        out += std::to_string(v);
    }
    return out;
}

// Packs x into the upper half and y into the lower. Going through uint32_t first stops a negative
// y from spreading its sign over x: (2, -1) gives 0x00000002FFFFFFFF.
uint64_t pointKey(int x, int y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

}  // namespace

NullPalette::NullPalette(CallLog& log, const PaletteColour* entries, int count) : log_(log) {
    // Entries past 256 are dropped, and with fewer the rest keep their initial value.
    for (int i = 0; i < count && i < 256; ++i) entries_[i] = entries[i];
}

NullPalette::~NullPalette() { log_.add("deletePalette"); }

void NullPalette::restore() { log_.add("restorePalette"); }

// The prefix is made from name_, not from the parameter, which has been moved from by then; this
// relies on name_ being declared before prefix_.
NullDrawContext::NullDrawContext(CallLog& log, std::string name)
    : log_(log), name_(std::move(name)), prefix_(name_ == "window" ? "" : name_ + " ") {}

void NullDrawContext::add(const std::string& call) { log_.add(prefix_ + call); }

const Palette* NullDrawContext::selectPalette(const Palette* palette) {
    add(palette ? "selectPalette" : "selectPalette none");
    const Palette* old = palette_;
    palette_ = palette;
    return old;
}

// Not logged itself, although callers log its result. A palette index with no palette selected
// gives 0.
unsigned long NullDrawContext::pixelOf(Colour c) const {
    if (c & 0x01000000u) {
        if (!palette_) return 0;
        const PaletteColour& e = palette_->entry(static_cast<int>(c & 0xFF));
        return rgb(e.red, e.green, e.blue);
    }
    return c & 0x00FFFFFFu;
}

Pen NullDrawContext::selectPen(const Pen& pen) {
    add("selectPen " + std::to_string(pen.width) + " " + hex(pen.pixel));
    const Pen old = pen_;
    pen_ = pen;
    return old;
}

Brush NullDrawContext::selectBrush(const Brush& brush) {
    add("selectBrush " + hex(brush.pixel));
    const Brush old = brush_;
    brush_ = brush;
    return old;
}

void NullDrawContext::rectangle(int left, int top, int right, int bottom) {
    add("rectangle " + numbers({left, top, right, bottom}));
}

void NullDrawContext::ellipse(int left, int top, int right, int bottom) {
    add("ellipse " + numbers({left, top, right, bottom}));
}

void NullDrawContext::fillRect(int left, int top, int right, int bottom, const Brush& brush) {
    add("fillRect " + numbers({left, top, right, bottom}) + " " + hex(brush.pixel));
}

void NullDrawContext::moveTo(int x, int y) { add("moveTo " + numbers({x, y})); }

void NullDrawContext::lineTo(int x, int y) { add("lineTo " + numbers({x, y})); }

void NullDrawContext::setPixel(int x, int y, Colour c) {
    add("setPixel");
    // The colour is resolved now, so selecting another palette later doesn't change what getPixel
    // returns. Fills, copies and putColours leave this map alone.
    pixels_[pointKey(x, y)] = static_cast<Colour>(pixelOf(c));
}

Colour NullDrawContext::getPixel(int x, int y) {
    add("getPixel " + numbers({x, y}));
    const auto at = pixels_.find(pointKey(x, y));
    return at == pixels_.end() ? 0 : at->second;
}

void NullDrawContext::bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX,
                             int srcY) {
    const auto* from = dynamic_cast<const NullDrawContext*>(&source);
    // Logs width and height, not the right and bottom edges that rectangle logs. A source of
    // another type appears as "?".
    add("bitBlt " + numbers({destX, destY, width, height}) + " from " + (from ? from->name() : "?") + " " +
        numbers({srcX, srcY}));
}

void NullDrawContext::putColours(int x, int y, int width, int height, const Colour*) {
    add("putColours " + numbers({x, y, width, height}));
}

void NullDrawContext::setTextColour(Colour c) { add("textColour " + hex(pixelOf(c))); }

void NullDrawContext::setBackgroundColour(Colour c) { add("backgroundColour " + hex(pixelOf(c))); }

void NullDrawContext::textOut(int x, int y, const char* text, int count, int, int, int, int) {
    // strnlen reads no further than count, so the text needs no terminator within that length.
    // Short text is then padded with spaces: "ab" with a count of 4 is logged as "ab  ". The count
    // must not be negative, as it is converted to an unsigned size.
    std::string shown(text, strnlen(text, static_cast<size_t>(count)));
    shown.resize(static_cast<size_t>(count), ' ');
    add("textOut " + numbers({x, y}) + " \"" + shown + "\"");
}

void NullDrawContext::flush() { add("flush"); }

NullMemoryBitmap::NullMemoryBitmap(CallLog& log, std::string name, int width, int height)
    : log_(log), dc_(log, std::move(name)), width_(width), height_(height) {}

// The body runs before dc_ is destroyed, so the name can still be read.
NullMemoryBitmap::~NullMemoryBitmap() { log_.add("deleteBitmap " + dc_.name()); }

std::unique_ptr<DrawContext> NullCanvas2D::windowContext(ws::MainWindow&) {
    log_.add("windowContext");
    return std::make_unique<NullDrawContext>(log_, "window");
}

std::unique_ptr<MemoryBitmap> NullCanvas2D::memoryBitmap(int width, int height) {
    // Failed requests are counted too. With failBitmap at 2 the first request gives bitmap1, the
    // second null and the third bitmap3. Counting starts at 1, so a failBitmap of 0 matches no
    // request.
    const int number = ++bitmapsAsked_;
    const std::string name = "bitmap" + std::to_string(number);
    if (number == failBitmap) {
        log_.add("memoryBitmap " + numbers({width, height}) + " failed");
        return nullptr;
    }
    log_.add("memoryBitmap " + numbers({width, height}) + " " + name);
    return std::make_unique<NullMemoryBitmap>(log_, name, width, height);
}

std::unique_ptr<Palette> NullCanvas2D::createPalette(const PaletteColour* entries, int count) {
    // Logs the count as asked, even where the palette keeps fewer entries.
    log_.add("createPalette " + std::to_string(count));
    return std::make_unique<NullPalette>(log_, entries, count);
}

void NullCanvas2D::realizePalette(Palette&, ws::MainWindow&) { log_.add("realizePalette"); }

// Gives the scripted cell size, always succeeds and leaves no log entry.
bool NullCanvas2D::textCellSize(int& width, int& height) {
    width = cellWidth;
    height = cellHeight;
    return true;
}

}  // namespace platform::null
