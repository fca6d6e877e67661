/*
 * Carries out blits in ordinary memory and logs them. NullBlitter lists the drivers and makes a
 * device; the device takes a window, then makes surfaces and palettes, and a primary surface needs
 * that window first because it takes its size. Surfaces keep one 32-bit value per pixel, packed
 * for the screen's depth, and both the blits and the surface's own drawing context write to that
 * buffer. A palette set on the primary surface is held by the device and reaches a context at its
 * next GetDC. Most calls are logged before their arguments are checked, so refused calls show up
 * in the log too.
 */
#include "platform/null/null_blitter.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/null/null_window_system.h"

namespace platform::null {

namespace {

// Its address, not its value, is the mark: each surface hands it to the BlitSurface base, and
// sameFamily is asked before a surface is cast to NullBlitSurface.
const char kNullSurfaces = 0;  // marks this back end's surfaces

std::string rectText(const BlitRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Right and bottom are exclusive, so a rectangle may end exactly at width and height. Empty or
// inverted rectangles are refused as well, which keeps zero sizes away from the copy loops and
// from the divisions in a stretching Blt.
bool inside(const BlitRect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.right > r.left &&
           r.bottom > r.top;
}

// Pixel values as a TrueColor display packs them at each size: 8-8-8 at
// 24 and 32 bits, 5-6-5 at 16, 3-3-2 at 8.
uint32_t packColour(Colour c, int bits) {
    // A Colour has red in its low byte and blue in its third, the reverse of the packed 8-8-8
    // pixel, so the channels are taken apart first.
    const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    if (bits >= 24) return (r << 16) | (g << 8) | b;
    // Each channel keeps its top bits: red 255, green 128, blue 0 gives 31, 32, 0, packed as
    // 0xFC00.
    if (bits == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return ((r >> 5) << 5) | ((g >> 5) << 2) | (b >> 6);
}

// The way back from packColour. Each field is scaled by 255 over its largest value, so a full
// field reads as 255 again, but the bits dropped in packing are gone: at 16 bits a red of 128 is
// stored as 16 and comes back as 131.
Colour unpackPixel(uint32_t p, int bits) {
    if (bits >= 24) return rgb(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                               static_cast<int>(p & 0xFF));
    if (bits == 16)
        return rgb(static_cast<int>(((p >> 11) & 31) * 255 / 31), static_cast<int>(((p >> 5) & 63) * 255 / 63),
                   static_cast<int>((p & 31) * 255 / 31));
    return rgb(static_cast<int>(((p >> 5) & 7) * 255 / 7), static_cast<int>(((p >> 2) & 7) * 255 / 7),
               static_cast<int>((p & 3) * 255 / 3));
}

class NullBlitDevice;
class NullBlitSurface;

// Has two bases because it is used from two sides: SetPalette receives it as a BlitPalette, while
// the drawing contexts look colours up through Palette.
class NullPalette final : public Palette, public BlitPalette {
public:
    // Reads 256 entries whatever the caller has, so the array must be that long. They are copied,
    // and later changes to the array don't reach the palette.
    explicit NullPalette(const PaletteColour* entries) { std::copy(entries, entries + 256, entries_); }
    // The mask wraps the index into 0 to 255, so the lookup can't leave the array.
    const PaletteColour& entry(int index) const override { return entries_[index & 0xFF]; }
    void restore() override {}

private:
    PaletteColour entries_[256];
};

// A drawing context over a surface's memory. It draws what a blit program
// draws through one (fills, rectangles, pixels, pictures, copies) and
// records the rest (ellipses, lines, text) without drawing it.
class SurfaceDrawContext final : public DrawContext {
public:
    explicit SurfaceDrawContext(NullBlitSurface& surface) : surface_(surface) {}

    // Hands back the palette that was selected, so a caller can put it back afterwards. The
    // pointer is only borrowed, and the surface's GetDC replaces it.
    const Palette* selectPalette(const Palette* palette) override {
        const Palette* before = palette_;
        palette_ = palette;
        return before;
    }
    unsigned long pixelOf(Colour c) const override;
    Pen selectPen(const Pen& pen) override { return std::exchange(pen_, pen); }
    Brush selectBrush(const Brush& brush) override { return std::exchange(brush_, brush); }
    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void fillRect(int left, int top, int right, int bottom, const Brush& brush) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void setPixel(int x, int y, Colour c) override;
    Colour getPixel(int x, int y) override;
    void bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX, int srcY) override;
    void putColours(int x, int y, int width, int height, const Colour* colours) override;
    void setTextColour(Colour c) override;
    void setBackgroundColour(Colour c) override;
    void textOut(int x, int y, const char* text, int count, int clipLeft, int clipTop, int clipRight,
                 int clipBottom) override;
    void flush() override;

private:
    void log(const std::string& call) const;
    NullBlitSurface& surface_;
    const Palette* palette_ = nullptr;
    Pen pen_;
    Brush brush_;
};

// Holds what its surfaces share: the driver's abilities, the pixel depth, the window and the
// attached palette. Surfaces keep a reference to it, so it must outlive them.
class NullBlitDevice final : public BlitDevice {
public:
    // The depth is read once here, so pixels already packed keep their meaning if the screen's
    // setting changes later. The refresh rate, by contrast, is read again at each wait.
    NullBlitDevice(NullWindowSystem& system, const DriverCaps& caps)
        : system_(system), caps_(caps), bits_(system.screen.bitsPerPixel) {}

    // Either pointer may be null, but not both. Driver and emulation report the same abilities,
    // and the query leaves no log entry.
    BlitResult GetCaps(DriverCaps* driver, DriverCaps* emulation) override {
        if (!driver && !emulation) return DDERR_INVALIDPARAMS;
        if (driver) *driver = caps_;
        if (emulation) *emulation = caps_;
        return DD_OK;
    }
    BlitResult SetCooperativeLevel(ws::MainWindow& window, uint32_t flags) override {
        log("SetCooperativeLevel " + std::to_string(flags));
        // Exclusive mode is accepted only together with full screen.
        if ((flags & DDSCL_EXCLUSIVE) && !(flags & DDSCL_FULLSCREEN)) return DDERR_INVALIDPARAMS;
        if (!dynamic_cast<NullWindow*>(&window)) return DDERR_INVALIDOBJECT;
        // The first accepted window stays for the device's life: naming it again succeeds, another
        // one is refused.
        if (window_ && window_ != &window) return DDERR_HWNDALREADYSET;
        window_ = &window;
        return DD_OK;
    }
    BlitResult CreateSurface(const SurfaceDesc& desc, std::unique_ptr<BlitSurface>& surface) override;
    BlitResult CreatePalette(uint32_t caps, const PaletteColour entries[256],
                             std::unique_ptr<BlitPalette>& palette) override {
        // Cleared before the checks, so a refused call leaves the caller with null rather than an
        // earlier palette.
        palette.reset();
        log("CreatePalette");
        if (!(caps & DDPCAPS_8BIT) || !entries) return DDERR_INVALIDPARAMS;
        palette = std::make_unique<NullPalette>(entries);
        return DD_OK;
    }
    // Sleeps until the next whole period of the screen's refresh on the
    // monotonic clock.
    BlitResult WaitForVerticalBlank(uint32_t flags) override {
        log("WaitForVerticalBlank");
        if (flags != DDWAITVB_BLOCKBEGIN) return DDERR_UNSUPPORTED;
        if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
        if (!caps_.present) return DDERR_NOVSYNCHW;
        // A rate of zero or less falls back to 60, which also keeps the division below from
        // dividing by zero.
        const int hz = system_.screen.refreshHz > 0 ? system_.screen.refreshHz : 60;
        const long long period = 1000000000LL / hz;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = now.tv_sec * 1000000000LL + now.tv_nsec;
        // Rounds up to the next multiple of the period, counted from the clock's zero. At 60 Hz
        // the period is 16666666 ns, so a time of 50000000 lies in period 3 and the wait ends at
        // 66666664. A time exactly on a boundary waits one whole period.
        const long long next = (ns / period + 1) * period;
        const timespec until{static_cast<time_t>(next / 1000000000LL), static_cast<long>(next % 1000000000LL)};
        // A signal can end the sleep early. The deadline is absolute, so going round again sleeps
        // only for what is left and doesn't lengthen the wait.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
        }
        return DD_OK;
    }
    int bitsPerPixel() const override { return bits_; }

    const DriverCaps& caps() const { return caps_; }
    void log(const std::string& call) const { system_.log().add(call); }
    const Palette* palette() const { return palette_; }
    // The pointer is borrowed, not owned: an attached palette must stay alive for as long as
    // contexts may look colours up in it.
    void attach(const NullPalette* palette) { palette_ = palette; }

private:
    NullWindowSystem& system_;
    DriverCaps caps_;
    int bits_;
    ws::MainWindow* window_ = nullptr;
    const NullPalette* palette_ = nullptr;
};

// An image in memory, stored row by row without padding, at one uint32_t per pixel whatever the
// depth. The blits check whole rectangles and refuse those that stick out, whereas the drawing
// context clips pixel by pixel.
class NullBlitSurface final : public BlitSurface {
public:
    // The pixels start at 0. The context is given a reference to this surface while it is still
    // being built, which works because its constructor only stores it.
    NullBlitSurface(NullBlitDevice& device, std::string name, int width, int height, bool primary)
        : BlitSurface(&kNullSurfaces),
          device_(device),
          name_(std::move(name)),
          width_(width),
          height_(height),
          primary_(primary),
          pixels_(static_cast<size_t>(width) * height),
          dc_(*this) {}

    BlitResult BltFast(int x, int y, BlitSurface* from, const BlitRect* srcRect, uint32_t) override {
        if (!from) return fail("BltFast", DDERR_INVALIDPARAMS);
        // This check has to come before the static_cast below, which doesn't test the type itself.
        if (!sameFamily(from)) return fail("BltFast", DDERR_INVALIDOBJECT);
        auto& source = static_cast<NullBlitSurface&>(*from);
        log("BltFast " + source.name_ + " -> " + name_);
        const BlitRect src = srcRect ? *srcRect : BlitRect{0, 0, source.width_, source.height_};
        // The destination takes its size from the source rectangle, so this call can't stretch.
        const BlitRect dest{x, y, x + src.width(), y + src.height()};
        if (!inside(src, source.width_, source.height_) || !inside(dest, width_, height_)) return DDERR_INVALIDPARAMS;
        copy(dest, source, src);
        return DD_OK;
    }

    BlitResult Blt(const BlitRect* destRect, BlitSurface* from, const BlitRect* srcRect, uint32_t flags,
                   uint32_t fillColour) override {
        // A null rectangle stands for the whole surface.
        const BlitRect dest = destRect ? *destRect : BlitRect{0, 0, width_, height_};
        // A fill needs no source, so it is dealt with before from is checked and from may be null.
        if (flags & DDBLT_COLORFILL) {
            log("Blt fill " + name_);
            if (!inside(dest, width_, height_)) return DDERR_INVALIDPARAMS;
            // Cut to the surface's depth, so that stored values stay in range: at 16 bits 0x12345
            // becomes 0x2345.
            const uint32_t value = masked(fillColour);
            for (int row = dest.top; row < dest.bottom; ++row)
                std::fill_n(&pixels_[static_cast<size_t>(row) * width_ + dest.left], dest.width(), value);
            return DD_OK;
        }
        if (!from) return fail("Blt", DDERR_INVALIDPARAMS);
        if (!sameFamily(from)) return fail("Blt", DDERR_INVALIDOBJECT);
        auto& source = static_cast<NullBlitSurface&>(*from);
        const BlitRect src = srcRect ? *srcRect : BlitRect{0, 0, source.width_, source.height_};
        const bool same = src.width() == dest.width() && src.height() == dest.height();
        log(std::string(same ? "Blt " : "Blt stretch ") + source.name_ + " -> " + name_);
        if (!inside(src, source.width_, source.height_) || !inside(dest, width_, height_)) return DDERR_INVALIDPARAMS;
        if (same) {
            copy(dest, source, src);
            return DD_OK;
        }
        // Only stretching depends on the render ability; copies of equal size have already
        // returned.
        if (!device_.caps().render) return DDERR_UNSUPPORTED;
        // Each destination pixel takes the source pixel its centre falls on
        // (16.16 fixed point).
        const std::vector<uint32_t> from_ = source.pixels_;
        // A step is source pixels per destination pixel, times 65536. Centres lie at half pixels,
        // so the loops use 2 * x + 1 and shift by 17 rather than 16 to halve it again. For 2
        // pixels stretched to 4 the step is 32768, and x = 0, 1, 2, 3 read source columns 0, 0, 1,
        // 1.
        const int64_t stepX = (static_cast<int64_t>(src.width()) << 16) / dest.width();
        const int64_t stepY = (static_cast<int64_t>(src.height()) << 16) / dest.height();
        for (int y = 0; y < dest.height(); ++y) {
            const int sy = src.top + static_cast<int>(((2 * y + 1) * stepY) >> 17);
            for (int x = 0; x < dest.width(); ++x) {
                const int sx = src.left + static_cast<int>(((2 * x + 1) * stepX) >> 17);
                pixels_[static_cast<size_t>(dest.top + y) * width_ + dest.left + x] =
                    from_[static_cast<size_t>(sy) * source.width_ + sx];
            }
        }
        return DD_OK;
    }

    // Gives out the surface's one context, so repeated calls return the same pointer, with its pen
    // and brush as they were left. The surface keeps ownership.
    BlitResult GetDC(DrawContext** dc) override {
        if (dc) *dc = nullptr;
        log("GetDC " + name_);
        if (!dc) return DDERR_INVALIDPARAMS;
        // Takes the device's palette as it is now; a palette set afterwards is seen from the next
        // GetDC on.
        dc_.selectPalette(device_.palette());
        *dc = &dc_;
        return DD_OK;
    }
    BlitResult ReleaseDC(DrawContext* dc) override {
        log("ReleaseDC " + name_);
        return dc == &dc_ ? DD_OK : DDERR_INVALIDPARAMS;
    }
    // Gives the first 32-bit word of the top row as packed display memory would hold it, not a
    // pointer to the pixels. A second Lock is refused until Unlock, and a refused call leaves both
    // outputs as they were.
    BlitResult Lock(uint32_t* firstWord, int* rgbBitCount) override {
        log("Lock " + name_);
        if (!firstWord || !rgbBitCount) return DDERR_INVALIDPARAMS;
        if (locked_) return DDERR_WASSTILLDRAWING;
        const int bits = device_.bitsPerPixel();
        // Whole pixels per word: four at 8 bits, two at 16, one at 24 or 32.
        const int perWord = std::max(1, 32 / bits);
        uint32_t word = 0;
        // The first pixel goes into the lowest bits: at 16 bits, pixels 0x1234 and 0x5678 give
        // 0x56781234. A surface narrower than a word leaves the upper bits 0.
        for (int i = 0; i < std::min(perWord, width_); ++i)
            word |= bits >= 32 ? pixels_[i] : pixels_[i] << (i * bits);
        *firstWord = word;
        *rgbBitCount = bits;
        locked_ = true;
        return DD_OK;
    }
    BlitResult Unlock() override {
        log("Unlock " + name_);
        if (!locked_) return DDERR_INVALIDPARAMS;
        locked_ = false;
        return DD_OK;
    }
    BlitResult Restore() override {
        log("Restore " + name_);
        return DD_OK;
    }
    BlitResult SetColorKey(uint32_t flags, uint32_t lowValue, uint32_t highValue) override {
        char text[64];
        std::snprintf(text, sizeof text, " 0x%x", static_cast<unsigned>(lowValue));
        log("SetColorKey " + name_ + text);
        if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;
        key_ = lowValue;
        (void)highValue;
        // Kept apart from the key because 0 is a possible key value.
        hasKey_ = true;
        return DD_OK;
    }
    BlitResult GetSurfaceDesc(int* width, int* height) override {
        if (!width || !height) return DDERR_INVALIDPARAMS;
        *width = width_;
        *height = height_;
        return DD_OK;
    }
    BlitResult SetPalette(BlitPalette* palette) override {
        log("SetPalette " + name_);
        if (!primary_) return DDERR_UNSUPPORTED;
        // The cast gives null both for a null pointer and for a palette of another type, so the
        // next line looks at the argument again to choose the error.
        auto* p = dynamic_cast<NullPalette*>(palette);
        if (!p) return palette ? DDERR_INVALIDOBJECT : DDERR_INVALIDPARAMS;
        // Only a display of 8 bits per pixel shows a palette.
        if (device_.bitsPerPixel() != 8) return DDERR_INVALIDPIXELFORMAT;
        // Attached to the device rather than to this surface, so contexts of the other surfaces
        // pick it up too.
        device_.attach(p);
        return DD_OK;
    }

    int width() const override { return width_; }
    int height() const override { return height_; }
    uint32_t colourKey() const override { return key_; }
    bool hasColourKey() const override { return hasKey_; }

    // For the drawing context.
    const std::string& name() const { return name_; }
    int bits() const { return device_.bitsPerPixel(); }
    void log(const std::string& call) const { device_.log(call); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Does no range check; the drawing context asks contains first.
    uint32_t& at(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // 32 bits is a case of its own because shifting a 32-bit value by 32 is undefined.
    uint32_t masked(uint32_t v) const { return bits() >= 32 ? v : v & ((1u << bits()) - 1); }

private:
    // Logs a refusal with the destination's name only, since the source is null or not of this
    // family and so has no name to read here.
    BlitResult fail(const char* call, BlitResult code) const {
        log(std::string(call) + " refused " + name_);
        return code;
    }
    // The rows of src into dest (the same size), through a copy when both
    // are this surface so that an overlap reads what was there before.
    void copy(const BlitRect& dest, NullBlitSurface& source, const BlitRect& src) {
        // Filled only when the surface copies onto itself: memcpy must not be given overlapping
        // ranges, and a later row could otherwise read one already overwritten. For two surfaces
        // it stays empty and the rows come straight from the source.
        const std::vector<uint32_t> saved = &source == this ? pixels_ : std::vector<uint32_t>{};
        const std::vector<uint32_t>& from = &source == this ? saved : source.pixels_;
        for (int row = 0; row < src.height(); ++row)
            std::memcpy(&pixels_[static_cast<size_t>(dest.top + row) * width_ + dest.left],
                        &from[static_cast<size_t>(src.top + row) * source.width_ + src.left],
                        sizeof(uint32_t) * static_cast<size_t>(src.width()));
    }

    NullBlitDevice& device_;
    std::string name_;
    int width_, height_;
    bool primary_;
    std::vector<uint32_t> pixels_;
    SurfaceDrawContext dc_;
    uint32_t key_ = 0;
    bool hasKey_ = false;
    bool locked_ = false;
};

// A primary surface ignores the size in desc and takes the window's; other surfaces must flag both
// dimensions and keep them within 1 to 32767. The name made here is what later log entries call
// the surface.
BlitResult NullBlitDevice::CreateSurface(const SurfaceDesc& desc, std::unique_ptr<BlitSurface>& surface) {
    surface.reset();
    const char* kind = (desc.caps & DDSCAPS_PRIMARYSURFACE) ? "primary"
                       : (desc.caps & DDSCAPS_SYSTEMMEMORY)  ? "system"
                                                             : "video";
    int width = desc.width, height = desc.height;
    if (desc.caps & DDSCAPS_PRIMARYSURFACE) {
        width = window_ ? window_->width() : 0;
        height = window_ ? window_->height() : 0;
    }
    // Built before the checks so that a refused request is logged with its size; a primary surface
    // asked for with no window reads "primary 0x0".
    const std::string name = std::string(kind) + " " + std::to_string(width) + "x" + std::to_string(height);
    log("CreateSurface " + name);
    if (!(desc.flags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
    if (desc.caps & DDSCAPS_PRIMARYSURFACE) {
        if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
    } else if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || width <= 0 || height <= 0 ||
               width > 32767 || height > 32767) {
        return DDERR_INVALIDPARAMS;
    }
    surface = std::make_unique<NullBlitSurface>(*this, name, width, height, (desc.caps & DDSCAPS_PRIMARYSURFACE) != 0);
    return DD_OK;
}

// ---- the drawing context ----

void SurfaceDrawContext::log(const std::string& call) const { surface_.log(call + " " + surface_.name()); }

unsigned long SurfaceDrawContext::pixelOf(Colour c) const {
    // A top byte of 1 marks the low byte as a palette index. Without a palette the index itself is
    // the pixel value. With one, the entry's colour is packed like any other, so at 8 bits a pure
    // red entry gives 0xE0, not its index.
    if ((c & 0xFF000000u) == 0x01000000u) {
        if (!palette_) return surface_.masked(c & 0xFF);
        const PaletteColour& e = palette_->entry(static_cast<int>(c & 0xFF));
        c = rgb(e.red, e.green, e.blue);
    }
    return packColour(c, surface_.bits());
}

// Writes the brush's pixel value as it is, without converting a colour. Parts outside the surface
// are clipped, though the log keeps the rectangle as asked.
void SurfaceDrawContext::fillRect(int left, int top, int right, int bottom, const Brush& brush) {
    log("fillRect " + rectText(BlitRect{left, top, right, bottom}));
    for (int y = std::max(top, 0); y < bottom; ++y)
        for (int x = std::max(left, 0); x < right; ++x)
            if (surface_.contains(x, y)) surface_.at(x, y) = static_cast<uint32_t>(brush.pixel);
}

void SurfaceDrawContext::rectangle(int left, int top, int right, int bottom) {
    log("rectangle " + rectText(BlitRect{left, top, right, bottom}));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!surface_.contains(x, y)) continue;
            // The border lies inside the rectangle, pen width thick, and the brush fills the rest:
            // a 4 by 4 rectangle with a pen of 1 leaves a 2 by 2 middle. A width of 0 gives no
            // border.
            const bool edge = x < left + pen_.width || x >= right - pen_.width || y < top + pen_.width ||
                              y >= bottom - pen_.width;
            surface_.at(x, y) = static_cast<uint32_t>(edge ? pen_.pixel : brush_.pixel);
        }
}

void SurfaceDrawContext::ellipse(int left, int top, int right, int bottom) {
    log("ellipse " + rectText(BlitRect{left, top, right, bottom}));
}

void SurfaceDrawContext::moveTo(int x, int y) { log("moveTo " + std::to_string(x) + "," + std::to_string(y)); }
void SurfaceDrawContext::lineTo(int x, int y) { log("lineTo " + std::to_string(x) + "," + std::to_string(y)); }

void SurfaceDrawContext::setPixel(int x, int y, Colour c) {
    log("setPixel " + std::to_string(x) + "," + std::to_string(y));
    if (surface_.contains(x, y)) surface_.at(x, y) = static_cast<uint32_t>(pixelOf(c));
}

// A point outside the surface reads as 0, which can't be told from a black pixel.
Colour SurfaceDrawContext::getPixel(int x, int y) {
    log("getPixel " + std::to_string(x) + "," + std::to_string(y));
    return surface_.contains(x, y) ? unpackPixel(surface_.at(x, y), surface_.bits()) : 0;
}

void SurfaceDrawContext::bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX,
                             int srcY) {
    log("bitBlt " + rectText(BlitRect{destX, destY, destX + width, destY + height}));
    auto* from = dynamic_cast<const SurfaceDrawContext*>(&source);
    // A context of another type has no surface to read, so the call is logged but draws nothing.
    if (!from) return;
    // The block is read in full before anything is written, so overlapping copies within one
    // surface come out right. Points outside the source stay 0 in it and are written to the
    // destination as 0.
    std::vector<uint32_t> block(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (from->surface_.contains(srcX + x, srcY + y))
                block[static_cast<size_t>(y) * width + x] = from->surface_.at(srcX + x, srcY + y);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (surface_.contains(destX + x, destY + y))
                surface_.at(destX + x, destY + y) = block[static_cast<size_t>(y) * width + x];
}

// The colours are read row by row, width to a row. Clipping skips pixels without shifting the
// rest, so the array must cover the full width and height even when part falls outside.
void SurfaceDrawContext::putColours(int x, int y, int width, int height, const Colour* colours) {
    log("putColours " + rectText(BlitRect{x, y, x + width, y + height}));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            if (surface_.contains(x + col, y + row))
                surface_.at(x + col, y + row) =
                    static_cast<uint32_t>(pixelOf(colours[static_cast<size_t>(row) * width + col]));
}

// Neither colour is kept or logged; textOut draws nothing that would use them.
void SurfaceDrawContext::setTextColour(Colour) {}
void SurfaceDrawContext::setBackgroundColour(Colour) {}

void SurfaceDrawContext::textOut(int x, int y, const char* text, int count, int, int, int, int) {
    // Stops at the terminator or at count, whichever comes first, and takes a negative count as 0.
    // The text must be terminated, because strlen runs over it before count applies.
    const size_t shown = std::min(std::strlen(text), static_cast<size_t>(std::max(count, 0)));
    log("textOut " + std::to_string(x) + "," + std::to_string(y) + " \"" + std::string(text, shown) + "\"");
}

void SurfaceDrawContext::flush() { log("flush"); }

}  // namespace

// The first driver is announced with a null identity and the others with their index in the first
// byte. A callback returning false ends the list early, and the result is still DD_OK. The
// identity lives only for one turn of the loop, so a callback that needs it later must copy it.
BlitResult NullBlitter::DirectDrawEnumerate(const DriverCallback& callback) {
    system_.log().add("DirectDrawEnumerate");
    for (int i = 0; i < driverCount; ++i) {
        DriverIdentity id;
        id.bytes[0] = static_cast<uint8_t>(i);
        const std::string name = i == 0 ? "null" : "null " + std::to_string(i);
        if (!callback(i == 0 ? nullptr : &id, ("no display, " + name).c_str(), name.c_str())) break;
    }
    return DD_OK;
}

// A null identity means driver 0. The device takes its own copy of caps, so the script has to set
// them before this call.
BlitResult NullBlitter::DirectDrawCreate(const DriverIdentity* identity, std::unique_ptr<BlitDevice>& device) {
    device.reset();
    system_.log().add("DirectDrawCreate " + std::to_string(identity ? identity->bytes[0] : 0));
    if (identity && identity->bytes[0] >= driverCount) return DDERR_NODIRECTDRAWHW;
    device = std::make_unique<NullBlitDevice>(system_, caps);
    return DD_OK;
}

}  // namespace platform::null
