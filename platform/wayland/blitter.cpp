/*
 * Draws into pixel memory and shows it in a Wayland window behind a set of DirectDraw-style calls.
 * The blitter lists outputs and makes a device; the device must be given a window by
 * SetCooperativeLevel before it can create a primary surface. Each surface pairs a PixelTarget
 * with a PixelContext, and both its blits and the context's drawing ask the target for pixels
 * through drawInto, where the window's target takes a buffer and notes the damage. Drawing on the
 * window stays pending until a commit, which comes from a copy out of system memory, a stretch
 * scaled by the compositor, a read of the screen or the vertical-blank wait.
 */
#include "platform/wayland/blitter.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/wayland/damage_history.h"
#include "platform/wayland/pixel_ops.h"
#include "platform/wayland/swapchain.h"
#include "platform/wayland/window_system.h"
#include "viewporter-client-protocol.h"

namespace platform::wayland {

namespace {

// The address that marks this back end's surfaces.
const char kWaylandSurfaces = 0;

// Cuts r to a width x height image. {-5, 2, 10, 20} on 8 x 8 becomes {0, 2, 8, 8}. A rectangle
// wholly outside comes back with zero size but maybe with its left or top beyond the image ({20,
// 0, 30, 5} gives left = right = 20), so callers test hasArea before they touch pixels.
BlitRect clipped(const BlitRect& r, int width, int height) {
    BlitRect out{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
    if (out.right < out.left) out.right = out.left;
    if (out.bottom < out.top) out.bottom = out.top;
    return out;
}

bool hasArea(const BlitRect& r) { return r.right > r.left && r.bottom > r.top; }

DamageBox boxOf(const BlitRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Where a surface's drawing goes: its pixels, made ready for what is about
// to be drawn.
class PixelTarget {
public:
    virtual ~PixelTarget() = default;
    // The pixels to draw box into (opaque: the drawing sets every pixel of
    // box); no pixels when there are none to be had (the compositor went).
    virtual PixelImage drawInto(const BlitRect& box, bool opaque) = 0;
    // The pixels with every drawing before complete: the completion read.
    virtual PixelImage readBack() = 0;
    // The pixels as they stand, for a copy from them.
    virtual PixelImage current() = 0;
    // One pixel of the screen as readBack completes it; false when there
    // are no pixels or (x, y) lies outside.
    virtual bool readPixel(int x, int y, uint32_t& value) {
        // The default goes through readBack, so on the window a single pixel costs a commit and a
        // wait for the frame. The bounds are tested after the read, against the image that came
        // back.
        const PixelImage image = readBack();
        if (!image.pixels || x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
        value = image.at(x, y);
        return true;
    }
    virtual int width() const = 0;
    virtual int height() const = 0;
};

// Whether a drawing context drew text: cairo and fontconfig then hold caches.
bool gFontsLoaded = false;

// An off-screen or system-memory surface: pixels in the program's memory.
class MemoryTarget final : public PixelTarget {
public:
    // image_ points into pixels_, so the vector must keep its size and place for the life of the
    // target. Rows are packed, with the stride equal to the width, and the pixels start as 0,
    // which is black.
    MemoryTarget(int width, int height) : pixels_(size_t(width) * size_t(height), 0u) {
        image_ = PixelImage{pixels_.data(), width, height, width};
    }
    PixelImage drawInto(const BlitRect&, bool) override { return image_; }
    PixelImage readBack() override { return image_; }
    PixelImage current() override { return image_; }
    int width() const override { return image_.width; }
    int height() const override { return image_.height; }

private:
    std::vector<uint32_t> pixels_;
    PixelImage image_;
};

// The window: a swapchain of wl_shm buffers, one of them the program's to
// draw into until the next commit.
class PrimaryTarget final : public PixelTarget {
public:
    // Sizes both the chain and synced_, which is indexed by the chain's slot numbers; the two have
    // to agree.
    static constexpr int kBuffers = 3;

    PrimaryTarget(WaylandWindow& window)
        : window_(window),
          chain_(window.connection(), window.surface(), window.width(), window.height(), kBuffers),
          synced_(kBuffers, 0) {}
    ~PrimaryTarget() override {
        if (viewport_) wp_viewport_destroy(viewport_);
    }

    bool ok() const { return chain_.ok(); }
    bool lost() const { return window_.connection().failed(); }

    // The box must already lie within the screen. It joins pending_ before the caller draws, so
    // whatever is drawn outside the box is not reported as damage. The buffer stays held across
    // calls until present hands it over, so several drawings gather into one frame.
    PixelImage drawInto(const BlitRect& box, bool opaque) override {
        if (!holdBuffer()) return {};
        const PixelImage image = imageOf(current_.pixels);
        // The copy of older damage is put off until here because it can often be skipped. If the
        // buffer lacks {0, 0, 100, 100} and an opaque fill covers {0, 0, 200, 200}, nothing is
        // copied; an ellipse over the same box passes opaque as false and needs the old pixels
        // beneath it.
        if (!missing_.empty()) {
            // A drawing that sets all the buffer lacks needs none of it.
            if (!(opaque && boxOf(box).covers(missing_))) bringUpToDate(image);
            missing_ = {};
        }
        pending_.add(boxOf(box));
        return image;
    }

    PixelImage readBack() override {
        // Committing first makes the buffer committed last the newest picture, so that is the one
        // returned. Before the first commit there is none, and a buffer is taken instead.
        completeFrame();
        if (lastPixels_) return imageOf(lastPixels_);
        return holdBuffer() ? imageOf(current_.pixels) : PixelImage{};
    }

    // Unlike readBack this neither commits nor waits for the frame, so a copy from the screen
    // leaves pending drawing pending.
    PixelImage current() override {
        if (current_.slot >= 0) {
            // The buffer held, brought up to date first: its pixels are the screen's.
            const PixelImage image = imageOf(current_.pixels);
            if (!missing_.empty()) {
                bringUpToDate(image);
                missing_ = {};
            }
            return image;
        }
        // After a frame the compositor scaled, the screen is drawn here first.
        if (lastPixels_ && !scaledShown_) return imageOf(lastPixels_);
        // Reached before the first commit or after a scaled frame. In the second case holdBuffer
        // redraws the screen at full size, because the pixels committed last are the small
        // unscaled picture.
        return holdBuffer() ? imageOf(current_.pixels) : PixelImage{};
    }

    int width() const override { return chain_.width(); }
    int height() const override { return chain_.height(); }

    // Commits what was drawn since the last commit (nothing when nothing
    // was): with a frame callback asked for when paced.
    void commitFrame(bool paced) {
        // With nothing pending, a held buffer stays held for the next drawing.
        if (current_.slot < 0 || pending_.empty()) return;
        const PixelImage image = imageOf(current_.pixels);
        if (!missing_.empty()) {
            bringUpToDate(image);
            missing_ = {};
        }
        // Viewport state lasts from one commit to the next. Without this reset the compositor
        // would go on cutting the old source rectangle out of a full-size buffer and enlarge it.
        if (viewportScales_) {
            // Back to the buffer's own size: the frame is the screen again.
            const wl_fixed_t none = wl_fixed_from_int(-1);
            wp_viewport_set_source(viewport_, none, none, none, none);
            wp_viewport_set_destination(viewport_, -1, -1);
            viewportScales_ = false;
        }
        const DamageBox d = pending_.clippedTo(width(), height());
        present(paced, d, d);
    }

    // A stretch of src onto the whole screen, scaled by the compositor:
    // src copied at its own size into a buffer, which is committed with a
    // viewport that scales it onto the window, as one frame. False (and
    // nothing done) where the compositor has no viewporter or src is
    // larger than the screen: the stretch is then drawn here.
    bool stretchToScreen(const PixelImage& source, const BlitRect& src) {
        wp_viewporter* viewporter = window_.connection().viewporter();
        if (!viewporter || src.width() > width() || src.height() > height()) return false;
        // What was drawn into the held buffer is covered by the stretch.
        if (!holdBuffer(false)) return false;
        // The copy fills just the src-sized top-left corner. The rest of the buffer stays stale,
        // which does no harm as the viewport's source rectangle leaves it out.
        missing_ = {};
        copyPixels(imageOf(current_.pixels), 0, 0, source, src);
        // A surface may have one viewport object at a time, and asking for a second is a protocol
        // error, so it is made on first use and kept until the destructor.
        if (!viewport_) viewport_ = wp_viewporter_get_viewport(viewporter, window_.surface());
        wp_viewport_set_source(viewport_, 0, 0, wl_fixed_from_int(src.width()), wl_fixed_from_int(src.height()));
        wp_viewport_set_destination(viewport_, width(), height());
        viewportScales_ = true;
        // present clears current_, so the slot number is saved beforehand.
        const int slot = current_.slot;
        // The two boxes differ because the buffer changed in its own pixels while the screen
        // changed all over: a 320 x 200 picture on a 640 x 400 window damages 320 x 200 of the
        // buffer but 640 x 400 of the screen.
        present(false, DamageBox{0, 0, src.width(), src.height()}, DamageBox{0, 0, width(), height()});
        // Its pixels are not the screen's: a buffer holding nothing.
        synced_[size_t(slot)] = 0;
        scaledFrom_ = BlitRect{0, 0, src.width(), src.height()};
        // Set after present, which clears the flag for each frame it sends.
        scaledShown_ = true;
        return true;
    }

    // After a scaled frame the buffer holds the small picture, so the screen position is mapped
    // back into it instead of being used as an index. While scaledShown_ is set no buffer is held,
    // so completeFrame has nothing new to commit and just waits.
    bool readPixel(int x, int y, uint32_t& value) override {
        if (!scaledShown_) return PixelTarget::readPixel(x, y, value);
        completeFrame();
        if (!lastPixels_ || x < 0 || y < 0 || x >= width() || y >= height()) return false;
        // The pixel the compositor's scaling takes, with the nearest-pixel
        // mapping of the stretches drawn here.
        const int64_t stepX = (int64_t(scaledFrom_.width()) << 16) / width();
        const int64_t stepY = (int64_t(scaledFrom_.height()) << 16) / height();
        value = imageOf(lastPixels_).at(int(((2 * x + 1) * stepX) >> 17), int(((2 * y + 1) * stepY) >> 17));
        return true;
    }

    // The completion read: the frame drawn so far committed, then its
    // presentation feedback awaited (a round trip where the compositor
    // gives none).
    bool completeFrame() {
        commitFrame(false);
        if (lost()) return false;
        // With no presentation feedback, or no frame sent yet, there is no frame number to wait
        // for, so a round trip stands in.
        if (window_.connection().presentation() == nullptr || lastNumber_ == 0) return window_.connection().roundtrip();
        const uint64_t frame = lastNumber_;
        return waitUntil([&] { return chain_.clock().settled(frame); });
    }

    // The vertical-blank wait: the frame so far (or the same picture
    // again, when nothing was drawn) committed with a frame callback, and
    // the callback awaited.
    bool waitForFrameCallback() {
        // A callback needs a commit to ride on. When nothing was drawn, asking for one pixel with
        // opaque false brings the buffer up to date and marks that pixel as damage, so commitFrame
        // has a frame to send that looks the same.
        if (pending_.empty() && !drawInto(BlitRect{0, 0, 1, 1}, false).pixels) return false;
        commitFrame(true);
        return waitUntil([&] { return !chain_.framePending(); });
    }

    FrameCounts counts() const {
        const FrameClock& c = chain_.clock();
        return FrameCounts{c.committedCount(), c.presentedCount(), c.discardedCount(), c.refreshHz()};
    }

private:
    WaylandWindow& window_;
    ShmSwapchain chain_;
    DamageHistory history_;
    // An entry of 0 stands for a buffer that holds no screen picture: the starting value, and the
    // value set after a scaled frame.
    std::vector<uint64_t> synced_;  // the frame each buffer holds
    ShmSwapchain::Frame current_;
    // Filled in by holdBuffer and cleared once the pixels are copied or are sure to be
    // overwritten. While it is not empty, the held buffer must not be shown or read as the screen.
    DamageBox missing_;   // what the buffer held lacks of the screen
    DamageBox pending_;   // drawn into it since the last commit
    // Points into one of the chain's buffers. It is read to bring other buffers up to date, so it
    // has to follow each commit.
    uint32_t* lastPixels_ = nullptr;  // the buffer committed last
    uint64_t lastNumber_ = 0;         // its frame in the clock

    wp_viewport* viewport_ = nullptr;
    bool viewportScales_ = false;  // the surface's viewport scales the buffer committed
    bool scaledShown_ = false;     // the last frame committed is one the compositor scales
    BlitRect scaledFrom_;          // the part of its buffer scaled onto the screen

    PixelImage imageOf(uint32_t* pixels) const { return PixelImage{pixels, width(), height(), width()}; }

    // A compositor that shows the window answers a frame within a few
    // refreshes; one that stopped showing it (a window minimised, a session
    // switched away) may never answer. Every wait has this deadline, and a
    // wait that reaches it marks the span as not on view.
    static constexpr int kAnswerMs = 2000;
    // Tests the condition before dispatching, so an answer already received costs nothing. A false
    // result means either that the connection failed or that the deadline passed, and only the
    // deadline reports the window as not shown.
    template <class Done>
    bool waitUntil(Done&& done) {
        if (done()) return true;
        if (window_.connection().dispatchUntil(done, kAnswerMs)) return true;
        if (!lost()) window_.framesNotShown();
        return false;
    }

    // Every commit goes through here, with a buffer held. damage is in the buffer's pixels and
    // goes to the compositor; screenDamage is what changed on the screen and goes to the history,
    // from which holdBuffer later works out what the other buffers lack.
    void present(bool paced, const DamageBox& damage, const DamageBox& screenDamage) {
        const uint64_t number = chain_.present(current_, paced, damage.left, damage.top, damage.right - damage.left,
                                               damage.bottom - damage.top);
        // A zero return carries no frame number, so the earlier number stays the one completeFrame
        // waits for.
        if (number) lastNumber_ = number;
        synced_[size_t(current_.slot)] = history_.committed(screenDamage);
        lastPixels_ = current_.pixels;
        scaledShown_ = false;
        // The buffer now belongs to the compositor. Clearing current_ makes the next drawing take
        // another one rather than write into a frame on show.
        current_ = {};
        pending_ = {};
    }

    // A buffer to draw into, brought up to date (lazily: missing_) with
    // the screen; after a frame the compositor scaled, that frame drawn
    // here at the screen's size (unless the caller replaces it whole).
    bool holdBuffer(bool keepScreen = true) {
        // A buffer already held keeps its pending drawing and its missing_ box, so neither is
        // worked out again.
        if (current_.slot >= 0) return true;
        if (lost()) return false;
        current_ = chain_.acquire(false);
        // No buffer was free. The wait dispatches events until one is released or the deadline
        // passes, then tries once more; on failure the callers hand out an image with no pixels.
        if (current_.slot < 0) {
            if (!waitUntil([&] { return chain_.slots().freeCount() > 0; })) return false;
            current_ = chain_.acquire(false);
        }
        if (current_.slot < 0) return false;
        missing_ = history_.missing(synced_[size_t(current_.slot)], width(), height());
        // The new buffer gets the scaled picture drawn at the screen's size, so later drawings
        // land on what the user sees. All of it then counts as pending, because every pixel of the
        // next frame comes from this redraw and not from the compositor's scaling.
        if (scaledShown_ && keepScreen) {
            const PixelImage image = imageOf(current_.pixels);
            stretchPixels(image, BlitRect{0, 0, width(), height()}, imageOf(lastPixels_), scaledFrom_);
            missing_ = {};
            pending_ = DamageBox{0, 0, width(), height()};
            scaledShown_ = false;
        }
        return true;
    }

    void bringUpToDate(const PixelImage& image) {
        // Before the first commit there is no picture to copy from. If the buffer held is the one
        // committed last, it already has that picture.
        if (!lastPixels_ || lastPixels_ == image.pixels) return;
        const BlitRect r{missing_.left, missing_.top, missing_.right, missing_.bottom};
        copyPixels(image, r.left, r.top, imageOf(lastPixels_), r);
    }
};

// Holds its own copy of the 256 entries, so the caller's array may go once the constructor
// returns. The constructor reads all 256.
class WaylandPalette final : public Palette {
public:
    explicit WaylandPalette(const PaletteColour entries[256]) { std::copy(entries, entries + 256, entries_); }
    // The mask keeps any index within the table: 256 gives entry 0 and -1 gives entry 255.
    const PaletteColour& entry(int index) const override { return entries_[index & 0xFF]; }
    void restore() override {}

private:
    PaletteColour entries_[256];
};

// The palette object handed to the program. The device points at the palette inside it, which
// GetDC then selects into drawing contexts.
class WaylandBlitPalette final : public BlitPalette {
public:
    explicit WaylandBlitPalette(const PaletteColour entries[256]) : palette(entries) {}
    WaylandPalette palette;
};

// A drawing context on a surface's pixels: fills, pixels and pictures by
// hand and pixman, text and outlines by cairo (a monospace face of the
// system's fonts).
class PixelContext final : public DrawContext {
public:
    explicit PixelContext(PixelTarget& target) : target_(target) {}

    const Palette* selectPalette(const Palette* palette) override {
        const Palette* old = palette_;
        palette_ = palette;
        return old;
    }
    // Turns a Colour into a pixel, 0xRRGGBB. With bit 24 set, the low byte is a palette index:
    // 0x01000005 takes entry 5, and red 0x10, green 0x20, blue 0x30 give 0x102030. Without a
    // palette that is black. Otherwise the colour has red in its low byte, so 0x0000FF becomes
    // 0xFF0000.
    unsigned long pixelOf(Colour c) const override {
        if (c & 0x01000000u) {
            if (!palette_) return 0;
            const PaletteColour& e = palette_->entry(int(c & 0xFF));
            return (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) | e.blue;
        }
        return swapRedBlue(c & 0xFFFFFFu);
    }
    Pen selectPen(const Pen& pen) override { return std::exchange(pen_, pen); }
    Brush selectBrush(const Brush& brush) override { return std::exchange(brush_, brush); }

    // Right and bottom are exclusive, and the outline lies inside the box: with a pen of 1, (0, 0,
    // 10, 10) has its lower edge on row 9 and its right edge on column 9. Each edge is clipped on
    // its own, so a rectangle partly off the screen doesn't gain an edge at the border.
    void rectangle(int left, int top, int right, int bottom) override {
        fill(BlitRect{left, top, right, bottom}, uint32_t(brush_.pixel));
        const int w = std::max(1, pen_.width);
        const auto p = uint32_t(pen_.pixel);
        fill(BlitRect{left, top, right, top + w}, p);
        fill(BlitRect{left, bottom - w, right, bottom}, p);
        fill(BlitRect{left, top, left + w, bottom}, p);
        fill(BlitRect{right - w, top, right, bottom}, p);
    }
    void ellipse(int left, int top, int right, int bottom) override {
        const BlitRect box = clipped(BlitRect{left, top, right, bottom}, target_.width(), target_.height());
        // Also keeps an empty or reversed ellipse from reaching cairo_scale, where a zero factor
        // would put the context into an error state.
        if (!hasArea(box)) return;
        withCairo(target_.drawInto(box, false), [&](cairo_t* cr) {
            // The unit circle is scaled only while the path is built. Restoring before the stroke
            // keeps the pen's width even all round; otherwise it would be stretched along with the
            // ellipse.
            cairo_save(cr);
            cairo_translate(cr, (left + right) / 2.0, (top + bottom) / 2.0);
            cairo_scale(cr, (right - left) / 2.0, (bottom - top) / 2.0);
            cairo_arc(cr, 0, 0, 1, 0, 6.283185307179586);
            cairo_restore(cr);
            source(cr, uint32_t(brush_.pixel));
            cairo_fill_preserve(cr);
            source(cr, uint32_t(pen_.pixel));
            cairo_set_line_width(cr, std::max(1, pen_.width));
            cairo_stroke(cr);
        });
    }
    void fillRect(int left, int top, int right, int bottom, const Brush& brush) override {
        fill(BlitRect{left, top, right, bottom}, uint32_t(brush.pixel));
    }
    void moveTo(int x, int y) override {
        x_ = x;
        y_ = y;
    }
    void lineTo(int x, int y) override {
        const int w = std::max(1, pen_.width);
        // The box is widened by the pen's width on each side, plus one because right and bottom
        // are exclusive: from (2, 3) to (10, 3) with a pen of 1 it is {1, 2, 12, 5}. The + 0.5
        // below puts the line through pixel centres, so a level line one pixel wide fills one row
        // instead of blurring over two.
        const BlitRect box = clipped(BlitRect{std::min(x_, x) - w, std::min(y_, y) - w, std::max(x_, x) + w + 1,
                                              std::max(y_, y) + w + 1},
                                     target_.width(), target_.height());
        if (hasArea(box)) {
            withCairo(target_.drawInto(box, false), [&](cairo_t* cr) {
                source(cr, uint32_t(pen_.pixel));
                cairo_set_line_width(cr, w);
                cairo_move_to(cr, x_ + 0.5, y_ + 0.5);
                cairo_line_to(cr, x + 0.5, y + 0.5);
                cairo_stroke(cr);
            });
        }
        // The position moves even when the line was off the surface, so the next lineTo starts
        // from the right point.
        x_ = x;
        y_ = y;
    }
    void setPixel(int x, int y, Colour c) override { fill(BlitRect{x, y, x + 1, y + 1}, uint32_t(pixelOf(c))); }
    Colour getPixel(int x, int y) override {
        uint32_t value = 0;
        // A real colour has its top byte clear, so this value can't be mistaken for a pixel. On
        // the window, each call completes the frame first.
        if (!target_.readPixel(x, y, value)) return 0xFFFFFFFFu;
        return swapRedBlue(value & 0xFFFFFFu);
    }
    void bitBlt(int destX, int destY, int width, int height, const DrawContext& from, int srcX, int srcY) override {
        const auto* source = dynamic_cast<const PixelContext*>(&from);
        // Contexts of another back end have no pixels to reach here, and the copy is silently
        // dropped.
        if (!source) return;
        // Clips the source, carries the cut over to the destination, clips that, then carries the
        // second cut back. With srcX = -2, destX = 0, width 10 and a target 8 wide, the source
        // becomes columns 0 to 8, the destination 2 to 10 and then 2 to 8, and the source ends as
        // 0 to 6.
        BlitRect src = clipped(BlitRect{srcX, srcY, srcX + width, srcY + height}, source->target_.width(),
                               source->target_.height());
        BlitRect dest = clipped(BlitRect{destX + src.left - srcX, destY + src.top - srcY,
                                         destX + src.right - srcX, destY + src.bottom - srcY},
                                target_.width(), target_.height());
        if (!hasArea(dest)) return;
        src = BlitRect{src.left + dest.left - (destX + src.left - srcX), src.top + dest.top - (destY + src.top - srcY),
                       0, 0};
        src.right = src.left + dest.width();
        src.bottom = src.top + dest.height();
        const PixelImage to = target_.drawInto(dest, true);
        // For a copy within one surface, the image just obtained serves as both sides.
        const PixelImage of = &source->target_ == &target_ ? to : source->target_.current();
        if (to.pixels && of.pixels) copyPixels(to, dest.left, dest.top, of, src);
    }
    void putColours(int x, int y, int width, int height, const Colour* colours) override {
        const BlitRect box = clipped(BlitRect{x, y, x + width, y + height}, target_.width(), target_.height());
        if (!hasArea(box)) return;
        const PixelImage image = target_.drawInto(box, true);
        if (!image.pixels) return;
        // colours holds the whole unclipped rectangle row by row, so the index counts from x and y
        // and not from the box: at x = -3, screen column 0 reads the fourth colour of its row.
        for (int row = box.top; row < box.bottom; ++row)
            for (int col = box.left; col < box.right; ++col)
                image.at(col, row) = uint32_t(pixelOf(colours[size_t(row - y) * size_t(width) + size_t(col - x)]));
    }
    void setTextColour(Colour c) override { text_ = uint32_t(pixelOf(c)); }
    void setBackgroundColour(Colour c) override { background_ = uint32_t(pixelOf(c)); }
    void textOut(int x, int y, const char* text, int count, int clipLeft, int clipTop, int clipRight,
                 int clipBottom) override {
        if (count <= 0) return;
        // count is the number of cells to paint. Shorter or null text is padded with spaces, so
        // the background still covers the full run and wipes out what stood there.
        std::string shown(text ? text : "", text ? std::min<size_t>(std::strlen(text), size_t(count)) : 0);
        shown.resize(size_t(count), ' ');
        int cellWidth = 0, cellHeight = 0;
        if (!textCell(cellWidth, cellHeight)) return;
        BlitRect box = clipped(BlitRect{x, y, x + cellWidth * count, y + cellHeight}, target_.width(),
                               target_.height());
        // Narrowing to the caller's clip can leave a reversed box when the two don't meet; the
        // second call to clipped turns that into an empty one.
        box = clipped(BlitRect{std::max(box.left, clipLeft), std::max(box.top, clipTop), std::min(box.right, clipRight),
                               std::min(box.bottom, clipBottom)},
                      target_.width(), target_.height());
        if (!hasArea(box)) return;
        const PixelImage image = target_.drawInto(box, true);
        if (!image.pixels) return;
        fillPixels(image, box, background_);
        withCairo(image, [&](cairo_t* cr) {
            // Glyphs may reach beyond their cells, so cairo is held to the box that was cleared
            // and recorded as damage.
            cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
            cairo_clip(cr);
            face(cr);
            cairo_font_extents_t e;
            cairo_font_extents(cr, &e);
            source(cr, text_);
            // cairo places text by its baseline while y is the top of the cell, hence the ascent.
            cairo_move_to(cr, x, y + e.ascent);
            cairo_show_text(cr, shown.c_str());
        });
    }
    void flush() override {}

    // The cell of the monospace face the text is drawn in.
    static bool textCell(int& width, int& height) {
        // Measured once on a scratch surface and kept for the life of the process. Sizes are
        // rounded to the nearest pixel, so an advance of 7.8 gives cells 8 wide. A measured width
        // of 0 is tried again on the next call.
        static int cellWidth = 0, cellHeight = 0;
        if (cellWidth == 0) {
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
            cairo_t* cr = cairo_create(s);
            face(cr);
            cairo_font_extents_t e;
            cairo_font_extents(cr, &e);
            cellWidth = int(e.max_x_advance + 0.5);
            cellHeight = int(e.ascent + e.descent + 0.5);
            cairo_destroy(cr);
            cairo_surface_destroy(s);
        }
        width = cellWidth;
        height = cellHeight;
        return cellWidth > 0 && cellHeight > 0;
    }

private:
    PixelTarget& target_;
    const Palette* palette_ = nullptr;
    Pen pen_;
    Brush brush_;
    uint32_t text_ = 0, background_ = 0xFFFFFF;
    int x_ = 0, y_ = 0;

    void fill(const BlitRect& r, uint32_t value) {
        const BlitRect box = clipped(r, target_.width(), target_.height());
        if (!hasArea(box)) return;
        const PixelImage image = target_.drawInto(box, true);
        if (image.pixels) fillPixels(image, box, value);
    }
    static void face(cairo_t* cr) {
        // Every use of cairo's fonts passes through here, so this flag tells the blitter's
        // destructor whether there are caches to free.
        gFontsLoaded = true;
        cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
    }
    static void source(cairo_t* cr, uint32_t pixel) {
        cairo_set_source_rgb(cr, ((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0, (pixel & 0xFF) / 255.0);
    }
    template <class Draw>
    static void withCairo(const PixelImage& image, Draw&& draw) {
        if (!image.pixels) return;
        // cairo draws straight into the target's memory: its RGB24 format is a 32-bit word with
        // the top byte unused, like the pixels here. The stride is counted in pixels and cairo
        // wants bytes. The surface is destroyed before returning, so no cairo object outlives the
        // buffer's turn.
        cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels),
                                                                 CAIRO_FORMAT_RGB24, image.width, image.height,
                                                                 image.stride * 4);
        cairo_t* cr = cairo_create(s);
        draw(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
};

class WaylandBlitDevice;

// One surface of any kind; what differs lies in its target. It keeps a reference to its device and
// calls it on destruction, so the device must outlive it.
class WaylandBlitSurface final : public BlitSurface {
public:
    // The kind decides behaviour beyond storage: a copy from a system surface to the primary
    // commits a frame at once, while one from an offscreen surface stays pending.
    enum class Kind { primary, offscreen, system };

    WaylandBlitSurface(WaylandBlitDevice& device, Kind kind, std::unique_ptr<PixelTarget> target)
        : BlitSurface(&kWaylandSurfaces), device_(device), kind_(kind), target_(std::move(target)), dc_(*target_) {}
    ~WaylandBlitSurface() override;

    BlitResult BltFast(int x, int y, BlitSurface* from, const BlitRect* srcRect, uint32_t) override {
        if (!from) return DDERR_INVALIDPARAMS;
        // Must come before the static_cast, which is valid only for surfaces made by this back
        // end.
        if (!sameFamily(from)) return DDERR_INVALIDOBJECT;
        auto* source = static_cast<WaylandBlitSurface*>(from);
        const BlitRect src = srcRect ? *srcRect : BlitRect{0, 0, source->width(), source->height()};
        // Rectangles are refused rather than clipped, so copy can rely on both lying inside their
        // surfaces.
        if (!source->inside(src)) return DDERR_INVALIDPARAMS;
        const BlitRect dest{x, y, x + src.width(), y + src.height()};
        if (!inside(dest)) return DDERR_INVALIDPARAMS;
        return copy(dest, *source, src);
    }
    BlitResult Blt(const BlitRect* destRect, BlitSurface* from, const BlitRect* srcRect, uint32_t flags,
                   uint32_t fillColour) override {
        const BlitRect dest = destRect ? *destRect : BlitRect{0, 0, width(), height()};
        if (!inside(dest)) return DDERR_INVALIDPARAMS;
        // A fill needs no source, so it is handled before from is checked.
        if (flags & DDBLT_COLORFILL) {
            const PixelImage image = target_->drawInto(dest, true);
            if (!image.pixels) return DDERR_SURFACELOST;
            fillPixels(image, dest, fillColour & 0xFFFFFFu);
            return DD_OK;
        }
        if (!from) return DDERR_INVALIDPARAMS;
        if (!sameFamily(from)) return DDERR_INVALIDOBJECT;
        auto* source = static_cast<WaylandBlitSurface*>(from);
        const BlitRect src = srcRect ? *srcRect : BlitRect{0, 0, source->width(), source->height()};
        if (!source->inside(src)) return DDERR_INVALIDPARAMS;
        if (src.width() == dest.width() && src.height() == dest.height()) return copy(dest, *source, src);
        if (source == this) return DDERR_UNSUPPORTED;  // a stretch onto itself
        const PixelImage of = source->target_->current();
        // Onto the whole screen from memory: the compositor scales.
        if (PrimaryTarget* p = primary(); p && of.pixels && source->kind_ != Kind::primary && dest.left == 0 &&
                                          dest.top == 0 && dest.right == width() && dest.bottom == height()) {
            if (p->stretchToScreen(of, src)) return DD_OK;
        }
        const PixelImage to = target_->drawInto(dest, true);
        if (!of.pixels || !to.pixels) return DDERR_SURFACELOST;
        stretchPixels(to, dest, of, src);
        return DD_OK;
    }
    BlitResult GetDC(DrawContext** dc) override;
    BlitResult ReleaseDC(DrawContext* dc) override { return dc == &dc_ ? DD_OK : DDERR_INVALIDPARAMS; }
    BlitResult Lock(uint32_t* firstWord, int* rgbBitCount) override {
        if (!firstWord || !rgbBitCount) return DDERR_INVALIDPARAMS;
        if (locked_) return DDERR_WASSTILLDRAWING;
        uint32_t value = 0;
        // Reading a pixel of the primary waits for its frame, so a lock doubles as a completion
        // read. locked_ is set only once that succeeds, and a failed lock needs no Unlock.
        if (!target_->readPixel(0, 0, value)) return DDERR_SURFACELOST;
        *firstWord = value;
        *rgbBitCount = 32;
        locked_ = true;
        return DD_OK;
    }
    BlitResult Unlock() override {
        if (!locked_) return DDERR_INVALIDPARAMS;
        locked_ = false;
        return DD_OK;
    }
    BlitResult Restore() override {
        if (kind_ == Kind::primary && static_cast<PrimaryTarget&>(*target_).lost()) return DDERR_SURFACELOST;
        return DD_OK;
    }
    BlitResult SetColorKey(uint32_t flags, uint32_t lowValue, uint32_t) override {
        if (flags != DDCKEY_SRCBLT) return DDERR_UNSUPPORTED;
        key_ = lowValue;
        hasKey_ = true;
        return DD_OK;
    }
    BlitResult GetSurfaceDesc(int* width, int* height) override {
        if (!width || !height) return DDERR_INVALIDPARAMS;
        *width = this->width();
        *height = this->height();
        return DD_OK;
    }
    // The buffers hold 32-bit pixels: the screen shows no palette.
    BlitResult SetPalette(BlitPalette* palette) override {
        if (kind_ != Kind::primary) return DDERR_UNSUPPORTED;
        return palette ? DDERR_INVALIDPIXELFORMAT : DDERR_INVALIDPARAMS;
    }

    int width() const override { return target_->width(); }
    int height() const override { return target_->height(); }
    uint32_t colourKey() const override { return key_; }
    bool hasColourKey() const override { return hasKey_; }

    PrimaryTarget* primary() {
        return kind_ == Kind::primary ? static_cast<PrimaryTarget*>(target_.get()) : nullptr;
    }

private:
    WaylandBlitDevice& device_;
    Kind kind_;
    // Declared before dc_, which is built from *target_; members are initialised in this order and
    // destroyed in reverse.
    std::unique_ptr<PixelTarget> target_;
    PixelContext dc_;
    uint32_t key_ = 0;
    bool hasKey_ = false;
    bool locked_ = false;

    // Borrows the image's own bounds test with no pixels attached, so a check never takes a
    // buffer.
    bool inside(const BlitRect& r) const { return PixelImage{nullptr, width(), height(), width()}.contains(r); }

    BlitResult copy(const BlitRect& dest, WaylandBlitSurface& source, const BlitRect& src) {
        const PixelImage to = target_->drawInto(dest, true);
        const PixelImage of = &source == this ? to : source.target_->current();
        if (!to.pixels || !of.pixels) return DDERR_SURFACELOST;
        copyPixels(to, dest.left, dest.top, of, src);
        // A frame filled from the program's own memory is a frame handed
        // to the compositor.
        if (source.kind_ == Kind::system) {
            if (PrimaryTarget* p = primary()) p->commitFrame(false);
        }
        return DD_OK;
    }
};

// Ties one window to the surfaces drawn on it. It points at the primary surface without owning it;
// the surface's destructor calls primaryGone to clear that pointer.
class WaylandBlitDevice final : public BlitDevice {
public:
    WaylandBlitDevice(WaylandWindowSystem& system, int output) : system_(system), output_(output) {}

    BlitResult GetCaps(DriverCaps* driver, DriverCaps* emulation) override {
        const DriverCaps caps{true, true, system_.connection().presentation() != nullptr};
        if (driver) *driver = caps;
        if (emulation) *emulation = caps;
        return DD_OK;
    }
    BlitResult SetCooperativeLevel(ws::MainWindow& window, uint32_t) override {
        auto* w = dynamic_cast<WaylandWindow*>(&window);
        if (!w) return DDERR_INVALIDOBJECT;
        // A device stays with its first window; naming the same one again is accepted.
        if (window_ && window_ != w) return DDERR_HWNDALREADYSET;
        window_ = w;
        return DD_OK;
    }
    BlitResult CreateSurface(const SurfaceDesc& desc, std::unique_ptr<BlitSurface>& surface) override {
        // Cleared first, so after any error the caller holds no surface.
        surface.reset();
        if (!(desc.flags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
        // The primary takes its size from the window, and the size in desc is not looked at.
        if (desc.caps & DDSCAPS_PRIMARYSURFACE) {
            if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
            if (window_->width() <= 0 || window_->height() <= 0) return DDERR_INVALIDPARAMS;
            auto target = std::make_unique<PrimaryTarget>(*window_);
            if (!target->ok()) return DDERR_OUTOFMEMORY;
            auto made = std::make_unique<WaylandBlitSurface>(*this, WaylandBlitSurface::Kind::primary,
                                                             std::move(target));
            primary_ = made.get();
            surface = std::move(made);
            return DD_OK;
        }
        if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || desc.width <= 0 || desc.height <= 0 ||
            desc.width > 32767 || desc.height > 32767)
            return DDERR_INVALIDPARAMS;
        const auto kind = (desc.caps & DDSCAPS_SYSTEMMEMORY) ? WaylandBlitSurface::Kind::system
                                                             : WaylandBlitSurface::Kind::offscreen;
        std::unique_ptr<MemoryTarget> target;
        try {
            target = std::make_unique<MemoryTarget>(desc.width, desc.height);
        } catch (const std::bad_alloc&) {
            return kind == WaylandBlitSurface::Kind::system ? DDERR_OUTOFMEMORY : DDERR_OUTOFVIDEOMEMORY;
        }
        surface = std::make_unique<WaylandBlitSurface>(*this, kind, std::move(target));
        return DD_OK;
    }
    BlitResult CreatePalette(uint32_t caps, const PaletteColour entries[256],
                             std::unique_ptr<BlitPalette>& palette) override {
        palette.reset();
        if (!(caps & DDPCAPS_8BIT) || !entries) return DDERR_INVALIDPARAMS;
        auto made = std::make_unique<WaylandBlitPalette>(entries);
        // The newest palette becomes the device's, and each later GetDC selects it into the
        // context it returns.
        palette_ = &made->palette;
        palette = std::move(made);
        return DD_OK;
    }
    BlitResult WaitForVerticalBlank(uint32_t flags) override {
        if (flags != DDWAITVB_BLOCKBEGIN) return DDERR_UNSUPPORTED;
        if (!window_) return DDERR_NOCOOPERATIVELEVELSET;
        if (!primary_) return DDERR_NOVSYNCHW;
        // A lost connection or an unanswered frame is reported the same way as having no vertical
        // blank to wait for.
        return primary_->primary()->waitForFrameCallback() ? DD_OK : DDERR_NOVSYNCHW;
    }
    bool frameCounts(FrameCounts& counts) const override {
        // Totals run across primary surfaces: 100 frames committed by a released one and 20 by the
        // present one give 120. The refresh rate is not summed but taken from the present one.
        counts = retired_;
        if (primary_) {
            const FrameCounts now = primary_->primary()->counts();
            counts.committed += now.committed;
            counts.presented += now.presented;
            counts.discarded += now.discarded;
            counts.refreshHz = now.refreshHz;
        }
        return true;
    }
    int bitsPerPixel() const override { return 32; }

    const Palette* palette() const { return palette_; }
    void primaryGone(WaylandBlitSurface* surface) {
        // A surface that a later primary has replaced leaves the pointer alone.
        if (surface != primary_) return;
        const FrameCounts gone = primary_->primary()->counts();
        retired_.committed += gone.committed;
        retired_.presented += gone.presented;
        retired_.discarded += gone.discarded;
        retired_.refreshHz = gone.refreshHz;
        primary_ = nullptr;
    }

private:
    WaylandWindowSystem& system_;
    int output_;
    WaylandWindow* window_ = nullptr;
    WaylandBlitSurface* primary_ = nullptr;
    const Palette* palette_ = nullptr;
    FrameCounts retired_;  // of primary surfaces released
};

WaylandBlitSurface::~WaylandBlitSurface() {
    // The body runs before the members are destroyed, so target_ is still there for primaryGone to
    // read the last counts from.
    if (kind_ == Kind::primary) device_.primaryGone(this);
}

BlitResult WaylandBlitSurface::GetDC(DrawContext** dc) {
    if (!dc) return DDERR_INVALIDPARAMS;
    // Selected on every call, so a palette created since the last GetDC takes effect.
    dc_.selectPalette(device_.palette());
    *dc = &dc_;
    return DD_OK;
}

// The outputs the compositor described, in the order it named them.
std::vector<const Output*> describedOutputs(Connection& c) {
    // The position in this list is the output's number in both DirectDrawEnumerate and
    // DirectDrawCreate, so both must build it the same way.
    std::vector<const Output*> out;
    for (const auto& o : c.outputs())
        if (o->described) out.push_back(o.get());
    return out;
}

}  // namespace

WaylandBlitter::~WaylandBlitter() {
    if (!gFontsLoaded) return;
    // cairo has to let go of its fontconfig objects before FcFini frees the library's data, so the
    // order matters.
    cairo_debug_reset_static_data();
    FcFini();
    gFontsLoaded = false;
}

BlitResult WaylandBlitter::DirectDrawEnumerate(const DriverCallback& callback) {
    Connection& c = system_.connection();
    const std::vector<const Output*> outputs = describedOutputs(c);
    const std::string compositor = c.compositorName().empty() ? "Wayland compositor" : c.compositorName();
    for (size_t i = 0; i < outputs.size(); ++i) {
        const std::string description = compositor + " wl_shm output " + std::to_string(outputs[i]->width) + " x " +
                                        std::to_string(outputs[i]->height);
        const std::string name = "output " + std::to_string(i);
        DriverIdentity id;
        id.bytes[0] = uint8_t(i);
        // The first output is offered with a null identity, which driverScreen reads back as 0. id
        // lives for one pass of the loop, so a callback that wants to keep it must copy it.
        // Returning false ends the listing.
        if (!callback(i == 0 ? nullptr : &id, description.c_str(), name.c_str())) break;
    }
    return DD_OK;
}

BlitResult WaylandBlitter::DirectDrawCreate(const DriverIdentity* identity, std::unique_ptr<BlitDevice>& device) {
    device.reset();
    const int output = driverScreen(identity);
    // With no output described, even the null identity's 0 is refused, since 0 >= 0.
    if (output >= int(describedOutputs(system_.connection()).size())) return DDERR_NODIRECTDRAWHW;
    device = std::make_unique<WaylandBlitDevice>(system_, output);
    return DD_OK;
}

int WaylandBlitter::driverScreen(const DriverIdentity* identity) { return identity ? identity->bytes[0] : 0; }

}  // namespace platform::wayland
