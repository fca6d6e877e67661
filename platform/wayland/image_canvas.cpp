#include "platform/wayland/image_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <cairo.h>
#include <pixman.h>

namespace platform::wayland {

namespace {

// The text face and its size in pixels: a cell close to the 9 x 15 fixed
// font the X back end draws with.
constexpr const char* kTextFace = "monospace";
constexpr double kTextPixels = 14.0;

// cairo's image surfaces hold at most this many pixels a side.
constexpr int kMaxSide = 32767;

void useTextFont(cairo_t* cr) {
    cairo_select_font_face(cr, kTextFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kTextPixels);
    cairo_font_options_t* options = cairo_font_options_create();
    // Whole-pixel advances and glyphs of the text colour only, as a bitmap
    // font draws them.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

struct Memory {
    uint32_t* pixels = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

void freeMemory(Memory& m) {
    if (m.cr) cairo_destroy(m.cr);
    if (m.surface) cairo_surface_destroy(m.surface);
    std::free(m.pixels);
    m = Memory{};
}

// Black pixels of that size, with cairo's surface and context over them
// set up for unsmoothed drawing that replaces what lies below. A size of
// nothing gets nothing and succeeds.
bool makeMemory(int width, int height, Memory& m) {
    m = Memory{};
    if (width <= 0 || height <= 0) return true;
    if (width > kMaxSide || height > kMaxSide) return false;
    const size_t count = size_t(width) * size_t(height);
    m.pixels = static_cast<uint32_t*>(std::malloc(count * 4));
    if (!m.pixels) return false;
    std::fill_n(m.pixels, count, xrgbOf(0));
    m.surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m.pixels), CAIRO_FORMAT_RGB24,
                                                    width, height, width * 4);
    if (cairo_surface_status(m.surface) != CAIRO_STATUS_SUCCESS) {
        freeMemory(m);
        return false;
    }
    m.cr = cairo_create(m.surface);
    if (cairo_status(m.cr) != CAIRO_STATUS_SUCCESS) {
        freeMemory(m);
        return false;
    }
    cairo_set_antialias(m.cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(m.cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_line_cap(m.cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m.cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_width(m.cr, 1.0);
    cairo_set_source_rgb(m.cr, 0, 0, 0);
    useTextFont(m.cr);
    return true;
}

void setSource(cairo_t* cr, uint32_t pixel) {
    cairo_set_source_rgb(cr, ((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0, (pixel & 0xFF) / 255.0);
}

// Text as cairo takes it: UTF-8 from the Latin-1 bytes the programs give,
// control characters as blanks, blanks past the text's end up to count.
size_t utf8Line(const char* text, int count, char* out) {
    size_t n = 0;
    bool ended = false;
    for (int i = 0; i < count; ++i) {
        const unsigned char c = ended ? ' ' : static_cast<unsigned char>(text[i]);
        if (c == 0) {
            ended = true;
            out[n++] = ' ';
        } else if (c < 0x20 || c == 0x7F) {
            out[n++] = ' ';
        } else if (c < 0x80) {
            out[n++] = static_cast<char>(c);
        } else {
            out[n++] = static_cast<char>(0xC0 | (c >> 6));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out[n] = 0;
    return n;
}

}  // namespace

XrgbPalette::XrgbPalette(const PaletteColour* entries, int count) {
    count = std::clamp(count, 0, 256);
    if (entries) std::copy(entries, entries + count, entries_);
    for (int i = 0; i < 256; ++i) pixels_[i] = xrgbOf(rgb(entries_[i].red, entries_[i].green, entries_[i].blue));
}

bool textCell(int& width, int& height, int& ascent) {
    struct Cell {
        bool ok = false;
        int width = 0, height = 0, ascent = 0;
    };
    static const Cell cell = [] {
        Cell c;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cairo_t* cr = cairo_create(s);
        useTextFont(cr);
        cairo_font_extents_t font;
        cairo_text_extents_t m;
        cairo_font_extents(cr, &font);
        cairo_text_extents(cr, "M", &m);
        if (cairo_status(cr) == CAIRO_STATUS_SUCCESS && m.x_advance > 0 && font.ascent + font.descent > 0) {
            c.ok = true;
            c.width = int(std::lround(m.x_advance));
            c.ascent = int(std::lround(font.ascent));
            c.height = c.ascent + int(std::lround(font.descent));
        }
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        return c;
    }();
    if (!cell.ok) return false;
    width = cell.width;
    height = cell.height;
    ascent = cell.ascent;
    return true;
}

ImageDrawContext::ImageDrawContext(int width, int height) {
    // A new context draws with a black one-pixel pen, a white brush and
    // black text on white, as an X context starts.
    pen_ = Pen{1, xrgbOf(rgb(0, 0, 0))};
    brush_ = Brush{xrgbOf(rgb(255, 255, 255))};
    Memory m;
    ok_ = makeMemory(width, height, m);
    if (!ok_) return;
    pixels_ = m.pixels;
    surface_ = m.surface;
    cr_ = m.cr;
    width_ = pixels_ ? width : 0;
    height_ = pixels_ ? height : 0;
}

ImageDrawContext::~ImageDrawContext() { release(); }

void ImageDrawContext::release() {
    Memory m{pixels_, surface_, cr_};
    freeMemory(m);
    pixels_ = nullptr;
    surface_ = nullptr;
    cr_ = nullptr;
}

bool ImageDrawContext::resize(int width, int height) {
    Memory m;
    if (!makeMemory(width, height, m)) return false;
    if (!m.pixels) width = height = 0;
    finishDrawing();
    const int rows = std::min(height, height_), cols = std::min(width, width_);
    for (int y = 0; y < rows; ++y) {
        std::memcpy(m.pixels + size_t(y) * size_t(width), pixels_ + size_t(y) * size_t(width_), size_t(cols) * 4);
    }
    release();
    pixels_ = m.pixels;
    surface_ = m.surface;
    cr_ = m.cr;
    width_ = width;
    height_ = height;
    sourcePixel_ = xrgbOf(0);
    lineWidth_ = 1.0;
    cairoDrew_ = directDrew_ = false;
    damage_ = Box{0, 0, width, height};
    ok_ = true;
    return true;
}

void ImageDrawContext::finishDrawing() const {
    if (cairoDrew_ && surface_) {
        cairo_surface_flush(surface_);
        cairoDrew_ = false;
    }
}

void ImageDrawContext::markDirty() {
    cairo_surface_mark_dirty(surface_);
    directDrew_ = false;
}

Box ImageDrawContext::takeDamage() {
    const Box b = damage_.within(width_, height_);
    damage_ = Box{};
    return b;
}

const Palette* ImageDrawContext::selectPalette(const Palette* palette) {
    const Palette* old = palette_;
    // Contexts of this back end are given palettes of this back end.
    palette_ = static_cast<const XrgbPalette*>(palette);
    return old;
}

Pen ImageDrawContext::selectPen(const Pen& pen) {
    const Pen old = pen_;
    pen_ = pen;
    return old;
}

Brush ImageDrawContext::selectBrush(const Brush& brush) {
    const Brush old = brush_;
    brush_ = brush;
    return old;
}

void ImageDrawContext::cairoSource(uint32_t pixel) {
    if (pixel == sourcePixel_) return;
    setSource(cr_, pixel);
    sourcePixel_ = pixel;
}

void ImageDrawContext::cairoLineWidth(double width) {
    if (width == lineWidth_) return;
    cairo_set_line_width(cr_, width);
    lineWidth_ = width;
}

void ImageDrawContext::fill(int left, int top, int right, int bottom, uint32_t pixel) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (right <= left || bottom <= top) return;
    beforeDirect();
    if (!pixman_fill(pixels_, width_, 32, left, top, right - left, bottom - top, pixel)) {
        for (int y = top; y < bottom; ++y) {
            std::fill_n(pixels_ + size_t(y) * size_t(width_) + size_t(left), right - left, pixel);
        }
    }
    directDrew_ = true;
    damage_.add(left, top, right, bottom);
}

void ImageDrawContext::rectangle(int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || !pixels_) return;
    if (w > 2 && h > 2) fill(left + 1, top + 1, right - 1, bottom - 1, uint32_t(brush_.pixel));
    const uint32_t pen = uint32_t(pen_.pixel);
    if (pen_.width <= 1) {
        fill(left, top, right, top + 1, pen);
        fill(left, bottom - 1, right, bottom, pen);
        fill(left, top + 1, left + 1, bottom - 1, pen);
        fill(right - 1, top + 1, right, bottom - 1, pen);
        return;
    }
    // A wide outline is centred on the one-pixel one, its corners mitred.
    beforeCairo();
    cairoSource(pen);
    cairoLineWidth(pen_.width);
    cairo_rectangle(cr_, left + 0.5, top + 0.5, w - 1, h - 1);
    cairo_stroke(cr_);
    cairoDrew_ = true;
    const int pad = pen_.width / 2 + 1;
    damage_.add(left - pad, top - pad, right + pad, bottom + pad);
}

void ImageDrawContext::ellipse(int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || !pixels_) return;
    if (w <= 2 || h <= 2) {
        // No inside: the outline is the whole box.
        fill(left, top, right, bottom, uint32_t(pen_.pixel));
        return;
    }
    beforeCairo();
    // The outline runs through the centres of the box's edge pixels.
    const double rx = (w - 1) / 2.0, ry = (h - 1) / 2.0;
    cairo_matrix_t m;
    cairo_matrix_init(&m, rx, 0, 0, ry, left + 0.5 + rx, top + 0.5 + ry);
    cairo_new_path(cr_);
    cairo_set_matrix(cr_, &m);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    // The pen's width is in pixels, so the outline is stroked unscaled.
    cairo_identity_matrix(cr_);
    cairoSource(uint32_t(brush_.pixel));
    cairo_fill_preserve(cr_);
    cairoSource(uint32_t(pen_.pixel));
    cairoLineWidth(std::max(pen_.width, 1));
    cairo_stroke(cr_);
    cairoDrew_ = true;
    const int pad = pen_.width / 2 + 1;
    damage_.add(left - pad, top - pad, right + pad, bottom + pad);
}

void ImageDrawContext::fillRect(int left, int top, int right, int bottom, const Brush& brush) {
    fill(left, top, right, bottom, uint32_t(brush.pixel));
}

void ImageDrawContext::lineTo(int x, int y) {
    const int x0 = curX_, y0 = curY_;
    curX_ = x;
    curY_ = y;
    // A line of no length leaves out its only point.
    if (!cr_ || (x0 == x && y0 == y)) return;
    beforeCairo();
    cairoSource(uint32_t(pen_.pixel));
    if (pen_.width > 1) {
        cairoLineWidth(pen_.width);
        cairo_move_to(cr_, x0 + 0.5, y0 + 0.5);
        cairo_line_to(cr_, x + 0.5, y + 0.5);
    } else {
        // A band one pixel high across the line's major axis holds one
        // pixel centre a step along it, as the thin-line algorithm sets
        // one pixel a step: its width across the line is the major step's
        // share of the length (1 for a level or upright line, 0.707 at 45
        // degrees). The band is moved back along the line by a fraction of
        // a pixel, so that the first pixel's centre lies inside its end
        // and the last one's outside the other end whatever the direction.
        const double dx = x - x0, dy = y - y0;
        const double length = std::sqrt(dx * dx + dy * dy);
        cairoLineWidth(std::max(std::fabs(dx), std::fabs(dy)) / length);
        constexpr double kBack = 1.0 / 32;
        const double bx = dx / length * kBack, by = dy / length * kBack;
        cairo_move_to(cr_, x0 + 0.5 - bx, y0 + 0.5 - by);
        cairo_line_to(cr_, x + 0.5 - bx, y + 0.5 - by);
    }
    cairo_stroke(cr_);
    cairoDrew_ = true;
    const int pad = pen_.width / 2 + 1;
    damage_.add(std::min(x0, x) - pad, std::min(y0, y) - pad, std::max(x0, x) + pad + 1, std::max(y0, y) + pad + 1);
}

void ImageDrawContext::setPixel(int x, int y, Colour c) {
    if (unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_)) return;
    beforeDirect();
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = pixelOfColour(c);
    directDrew_ = true;
    damage_.add(x, y, x + 1, y + 1);
}

uint32_t ImageDrawContext::pixelAt(int x, int y) {
    if (unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_)) return 0xFFFFFFFFu;
    finishDrawing();
    // cairo sets the unused top byte; it is no part of the colour.
    return pixels_[size_t(y) * size_t(width_) + size_t(x)] & 0x00FFFFFFu;
}

Colour ImageDrawContext::getPixel(int x, int y) {
    const uint32_t p = pixelAt(x, y);
    return p == 0xFFFFFFFFu ? p : colourOfXrgb(p);
}

void ImageDrawContext::bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX,
                              int srcY) {
    // Contexts of this back end copy from contexts of this back end.
    const auto& from = static_cast<const ImageDrawContext&>(source);
    if (width <= 0 || height <= 0 || !pixels_ || !from.pixels_) return;
    // Both rectangles cut to their pixels, keeping them in step.
    if (srcX < 0) destX -= srcX, width += srcX, srcX = 0;
    if (srcY < 0) destY -= srcY, height += srcY, srcY = 0;
    if (destX < 0) srcX -= destX, width += destX, destX = 0;
    if (destY < 0) srcY -= destY, height += destY, destY = 0;
    width = std::min({width, from.width_ - srcX, width_ - destX});
    height = std::min({height, from.height_ - srcY, height_ - destY});
    if (width <= 0 || height <= 0) return;
    from.finishDrawing();
    beforeDirect();
    const size_t bytes = size_t(width) * 4;
    auto row = [](const ImageDrawContext& c, int x, int y) {
        return c.pixels_ + size_t(y) * size_t(c.width_) + size_t(x);
    };
    if (&from == this) {
        // Within one image the rows go in the order that reads each before
        // it is overwritten; memmove takes care of a row overlapping itself.
        if (destY > srcY) {
            for (int y = height - 1; y >= 0; --y) std::memmove(row(*this, destX, destY + y), row(*this, srcX, srcY + y), bytes);
        } else {
            for (int y = 0; y < height; ++y) std::memmove(row(*this, destX, destY + y), row(*this, srcX, srcY + y), bytes);
        }
    } else if (!pixman_blt(from.pixels_, pixels_, from.width_, width_, 32, 32, srcX, srcY, destX, destY, width, height)) {
        for (int y = 0; y < height; ++y) std::memcpy(row(*this, destX, destY + y), row(from, srcX, srcY + y), bytes);
    }
    directDrew_ = true;
    damage_.add(destX, destY, destX + width, destY + height);
}

void ImageDrawContext::putColours(int x, int y, int width, int height, const Colour* colours) {
    if (width <= 0 || height <= 0 || !colours || !pixels_) return;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, width_), bottom = std::min(y + height, height_);
    if (right <= left || bottom <= top) return;
    beforeDirect();
    Colour last = ~colours[0];
    uint32_t pixel = 0;
    for (int row = top; row < bottom; ++row) {
        const Colour* from = colours + size_t(row - y) * size_t(width) + size_t(left - x);
        uint32_t* to = pixels_ + size_t(row) * size_t(width_);
        for (int col = left; col < right; ++col, ++from) {
            if (*from != last) {
                last = *from;
                pixel = pixelOfColour(last);
            }
            to[col] = pixel;
        }
    }
    directDrew_ = true;
    damage_.add(left, top, right, bottom);
}

void ImageDrawContext::textOut(int x, int y, const char* text, int count, int clipLeft, int clipTop, int clipRight,
                               int clipBottom) {
    if (count <= 0 || !text || !cr_) return;
    if (!fontReady_) {
        if (!textCell(cellWidth_, cellHeight_, cellAscent_)) return;
        fontReady_ = true;
    }
    constexpr int kMost = 511;
    count = std::min(count, kMost);
    // What the text covers: its cells, inside the clip and the pixels.
    Box box{x, y, x + count * cellWidth_, y + cellHeight_};
    box = Box{std::max(box.left, clipLeft), std::max(box.top, clipTop), std::min(box.right, clipRight),
              std::min(box.bottom, clipBottom)}
              .within(width_, height_);
    if (box.empty()) return;
    char line[2 * kMost + 1];
    utf8Line(text, count, line);
    fill(box.left, box.top, box.right, box.bottom, backPixel_);
    beforeCairo();
    cairo_rectangle(cr_, box.left, box.top, box.right - box.left, box.bottom - box.top);
    cairo_clip(cr_);
    cairoSource(textPixel_);
    cairo_move_to(cr_, x, y + cellAscent_);
    cairo_show_text(cr_, line);
    cairo_new_path(cr_);
    cairo_reset_clip(cr_);
    cairoDrew_ = true;
}

}  // namespace platform::wayland
