/*
 * Draws shapes, text, pixel blocks and copies on X windows and pixmaps with core Xlib requests,
 * and converts between RGB colours and pixel values. Callers start at x11Canvas2D(), which makes
 * contexts for windows, off-screen bitmaps that carry their own context, and palettes. A colour
 * becomes a pixel in one of three ways: packed by the visual's masks, matched to the nearest entry
 * of a palette that has its own colormap, or allocated in the default colormap. Allocated colours
 * are remembered in tables shared by all contexts, which colourOfPixel() uses to go back without a
 * round trip. The display must be open before anything here is called.
 */
#include "platform/x11/draw2d.h"
#include "platform/x11/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include <X11/Xutil.h>

#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"

namespace platform {

namespace {

// Scales an 8-bit intensity to the width of a mask field. A narrow field keeps the high bits: 200
// in a 5-bit field at shift 11 is 200 >> 3 = 25, stored as 25 << 11 = 51200. A wide field leaves
// its low bits zero: with 10 bits the value moves up by two more places than the shift.
unsigned long packChannel(uint8_t v, MaskField c) {
    if (c.bits >= 8) return static_cast<unsigned long>(v) << (c.shift + c.bits - 8);
    return static_cast<unsigned long>(v >> (8 - c.bits)) << c.shift;
}

// Reverses packChannel(), though bits dropped by a narrow field are filled in, not recovered. The
// 25 stored for 200 in a 5-bit field becomes 25 << 3 = 200, then 200 | (200 >> 5) = 206; the full
// value 31 becomes 248 | 7 = 255.
uint8_t unpackChannel(unsigned long pixel, MaskField c) {
    unsigned long x = (pixel >> c.shift) & ((1ul << c.bits) - 1);
    if (c.bits >= 8) return static_cast<uint8_t>(x >> (c.bits - 8));
    // An empty mask must leave here: with zero bits the loop below would never advance.
    if (c.bits == 0) return 0;
    // Repeat the high bits into the low ones, so full intensity reads 255.
    unsigned long v = x << (8 - c.bits);
    // Each pass copies the bits above into the next gap, so fields of one to three bits need
    // several passes.
    for (int filled = c.bits; filled < 8; filled += c.bits) v |= v >> c.bits;
    return static_cast<uint8_t>(v);
}

// The colours allocated in the default colormap, by pixel value, so that a
// pixel read back is known without asking the server.
std::unordered_map<uint64_t, uint32_t>& allocatedColours() {
    // Filled by rgbPixel() and read by colourOfPixel(). The key has the screen number in its upper
    // 32 bits, because the same pixel value can mean different colours on two screens.
    static std::unordered_map<uint64_t, uint32_t> colours;
    return colours;
}

unsigned long truePixel(const Visual* v, uint8_t r, uint8_t g, uint8_t b) {
    return packChannel(r, maskField(v->red_mask)) | packChannel(g, maskField(v->green_mask)) |
           packChannel(b, maskField(v->blue_mask));
}

// A pixel holds its colour packed on TrueColor, and on DirectColor through
// the program's linear colormap (packedPixels); on every other screen,
// DirectColor with the default colormap among them, it goes through the
// colormap.
unsigned long rgbPixel(int screen, bool packed, uint8_t r, uint8_t g, uint8_t b) {
    Display* d = xDisplay();
    if (packed) return truePixel(DefaultVisual(d, screen), r, g, b);
    // Without the colour in the pixel value the server picks the cell, a
    // round trip. Cells allocated in the default colormap are never freed,
    // so each colour is asked for once: a timed loop that sets pixels in an
    // RGB colour (the read-back after every iteration) then makes no round
    // trip of its own.
    static std::unordered_map<uint64_t, unsigned long> allocated;
    // Red is in the lowest byte, the same layout a Colour has, so colourOfPixel() can return the
    // stored value as it is.
    const uint32_t colour = r | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
    const uint64_t key = colour | (static_cast<uint64_t>(screen) << 32);
    if (const auto found = allocated.find(key); found != allocated.end()) return found->second;
    XColor c;
    // X intensities have 16 bits; multiplying by 257 repeats the byte, so 255 becomes 65535 and
    // 128 becomes 0x8080.
    c.red = static_cast<unsigned short>(r * 257);
    c.green = static_cast<unsigned short>(g * 257);
    c.blue = static_cast<unsigned short>(b * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(d, DefaultColormap(d, screen), &c)) {
        allocated.emplace(key, c.pixel);
        // The server may give two close colours the same cell. emplace() then keeps the first
        // colour recorded for that pixel.
        allocatedColours().emplace(c.pixel | (static_cast<uint64_t>(screen) << 32), colour);
        return c.pixel;
    }
    // With no cell to be had, the colour falls to white or black by its sum: 128 + 128 + 128 = 384
    // still gives black. The result is not remembered, so the next call asks the server again.
    return (r + g + b) > 384 ? WhitePixel(d, screen) : BlackPixel(d, screen);
}

// Tries the names in order and keeps the first font that loads for the rest of the run; all
// contexts share it, so none may free it. When no name loads the result is null, and the next call
// tries again.
XFontStruct* loadTextFont() {
    static XFontStruct* font = nullptr;
    if (font) return font;
    Display* d = xDisplay();
    for (const char* name : {"-misc-fixed-medium-r-normal--15-*-*-*-*-*-iso8859-1", "9x15", "fixed"}) {
        if ((font = XLoadQueryFont(d, name))) break;
    }
    return font;
}

}  // namespace

// Gives the widest advance and the full line height of the font textOut() draws with. Without a
// font it returns false and leaves both arguments untouched.
bool textCellSize(int& width, int& height) {
    const XFontStruct* font = loadTextFont();
    if (!font) return false;
    width = font->max_bounds.width;
    height = font->ascent + font->descent;
    return true;
}

// Packs by the visual's masks without asking packedPixels(), so the result stands for the colour
// only on a screen whose pixels hold their colour.
unsigned long trueColourPixel(uint8_t red, uint8_t green, uint8_t blue) {
    return truePixel(xVisual(), red, green, blue);
}

// ---- Palette ----

std::unique_ptr<X11Palette> X11Palette::create(const PaletteColour* entries, int count) {
    std::unique_ptr<X11Palette> p(new X11Palette());
    // entries_ and pixels_ are walked over 256 slots below, whatever the count given, so the copy
    // must not exceed that.
    count = std::clamp(count, 0, 256);
    std::copy(entries, entries + count, p->entries_);
    Display* d = xDisplay();
    Visual* v = xVisual();
    const bool packed = packedPixels(xScreen());
    if (packed) {
        for (int i = 0; i < 256; ++i)
            p->pixels_[i] = truePixel(v, p->entries_[i].red, p->entries_[i].green, p->entries_[i].blue);
    } else if ((v->c_class == PseudoColor || v->c_class == GrayScale) && v->map_entries >= 256) {
        // Colormaps of this visual are written by their clients: the
        // palette's entries go into one of its own, never the default one.
        XErrorTrap trap;
        // AllocAll makes every cell writable by this client, which XStoreColors() requires. Cell i
        // then holds entry i, so a palette index is its own pixel value.
        Colormap cmap = XCreateColormap(d, RootWindow(d, xScreen()), v, AllocAll);
        XColor cells[256];
        for (int i = 0; i < 256; ++i) {
            cells[i].pixel = static_cast<unsigned long>(i);
            cells[i].red = static_cast<unsigned short>(p->entries_[i].red * 257);
            cells[i].green = static_cast<unsigned short>(p->entries_[i].green * 257);
            cells[i].blue = static_cast<unsigned short>(p->entries_[i].blue * 257);
            cells[i].flags = DoRed | DoGreen | DoBlue;
            p->pixels_[i] = static_cast<unsigned long>(i);
        }
        XStoreColors(d, cmap, cells, 256);
        // XCreateColormap() returns an id before the server has accepted it, so failure shows only
        // once failed() has waited for the requests. colormap_ is set after that, and the
        // destructor never frees an id that was refused.
        if (trap.failed()) return nullptr;
        p->colormap_ = cmap;
    } else {
        // The entries share the default colormap here, at up to one round trip for each colour not
        // met before. colormap_ stays unset, so realizeFor() has nothing to do for such a palette.
        for (int i = 0; i < 256; ++i)
            p->pixels_[i] =
                rgbPixel(xScreen(), packed, p->entries_[i].red, p->entries_[i].green, p->entries_[i].blue);
    }
    return p;
}

X11Palette::~X11Palette() {
    // The window must get its former colormap back before this one is freed, or it would be left
    // with none.
    restore();
    if (colormap_) XFreeColormap(xDisplay(), colormap_);
}

// Searches all 256 entries for the smallest squared RGB distance; on a tie the lowest index wins.
// Between black and white entries, (100, 0, 0) is 10000 from black and 154075 from white, so black
// is taken. The last answer is kept, so a run of one colour costs a single search.
unsigned long X11Palette::nearestPixel(Colour c) const {
    if (c == lastColour_) return lastPixel_;
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    // The starting distance only has to exceed the largest possible one, 3 * 255 * 255 = 195075.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int dr = entries_[i].red - r, dg = entries_[i].green - g, db = entries_[i].blue - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    lastColour_ = c;
    lastPixel_ = pixels_[best];
    return lastPixel_;
}

// Serves one window at a time: while one is held, further calls do nothing until restore() lets it
// go. The window's present colormap is saved first, because restore() needs it.
void X11Palette::realizeFor(Window window) {
    if (!colormap_ || window_) return;
    Display* d = xDisplay();
    XWindowAttributes attrs;
    XGetWindowAttributes(d, window, &attrs);
    previous_ = attrs.colormap;
    window_ = window;
    XSetWindowColormap(d, window, colormap_);
    // Setting the window's attribute does not load the colormap into the screen; installing it
    // does.
    XInstallColormap(d, colormap_);
}

// Can be called repeatedly, since clearing window_ makes later calls return at once and allows a
// new realizeFor(). The window must still exist, as the first request names it.
void X11Palette::restore() {
    if (!window_) return;
    Display* d = xDisplay();
    XSetWindowColormap(d, window_, previous_);
    if (previous_) XInstallColormap(d, previous_);
    window_ = 0;
}

// ---- DrawContext ----

namespace {

// The screen a drawable belongs to (one round trip, only when the display
// has more than one screen).
int screenOfDrawable(Display* d, Drawable drawable) {
    if (ScreenCount(d) == 1) return 0;
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // When the server cannot describe the drawable, the default screen is assumed.
    if (!XGetGeometry(d, drawable, &root, &x, &y, &w, &h, &border, &depth)) return xScreen();
    for (int s = 0; s < ScreenCount(d); ++s)
        if (RootWindow(d, s) == root) return s;
    return xScreen();
}

}  // namespace

// Keeps a separate GC for each kind of drawing, so that changing the pen, for instance, leaves
// fills and text alone. The screen is found first because the visual, the depth and the black and
// white pixels depend on it. The drawable is expected to have its screen's default depth and is
// not owned.
X11DrawContext::X11DrawContext(Drawable drawable) : display_(xDisplay()), drawable_(drawable) {
    Display* d = xDisplay();
    screen_ = screenOfDrawable(d, drawable);
    visual_ = DefaultVisual(d, screen_);
    depth_ = DefaultDepth(d, screen_);
    packed_ = packedPixels(screen_);
    XGCValues values;
    // Otherwise each XCopyArea() would also send exposure events, which would pile up in the
    // program's queue.
    values.graphics_exposures = False;
    values.foreground = blackPixelOf(screen_);
    values.background = whitePixelOf(screen_);
    const unsigned long common = GCGraphicsExposures | GCForeground | GCBackground;
    fillGC_ = XCreateGC(d, drawable, common, &values);
    pointGC_ = XCreateGC(d, drawable, common, &values);
    copyGC_ = XCreateGC(d, drawable, common, &values);
    values.line_width = 0;
    // CapNotLast leaves out the final point of a thin line, so its end position is exclusive.
    values.cap_style = CapNotLast;
    values.join_style = JoinMiter;
    penGC_ = XCreateGC(d, drawable, common | GCLineWidth | GCCapStyle | GCJoinStyle, &values);
    textGC_ = XCreateGC(d, drawable, common, &values);
    font_ = loadTextFont();
    if (font_) XSetFont(d, textGC_, font_->fid);
    // A new context draws with a black one-pixel pen and a white brush.
    pen_ = Pen{1, values.foreground};
    brush_ = Brush{values.background};
    // fillGC_ was created with a black foreground. It must agree with brush_, because fillRect()
    // compares against brush_ to decide whether to change it.
    XSetForeground(d, fillGC_, brush_.pixel);
    pointPixel_ = values.foreground;
    // The text pixels mirror what textGC_ holds, which lets the colour setters skip requests that
    // would change nothing.
    textPixel_ = values.foreground;
    backPixel_ = values.background;
}

X11DrawContext::~X11DrawContext() {
    Display* d = display_;
    // Only the GCs belong to the context; the drawable and the shared font stay.
    for (GC gc : {fillGC_, penGC_, pointGC_, copyGC_, textGC_}) XFreeGC(d, gc);
}

// The palette is borrowed and must outlive its selection. The pen and brush already hold pixel
// values, so the change does not reach them.
const Palette* X11DrawContext::selectPalette(const Palette* palette) {
    const Palette* old = palette_;
    // Contexts of this back end are given palettes of this back end.
    palette_ = static_cast<const X11Palette*>(palette);
    return old;
}

unsigned long X11DrawContext::otherPixelOf(Colour c) const {
    // This test must come before the others: they look at the low three bytes alone and would take
    // 0x01000005 for a dark red.
    if (c & 0x01000000u) return blackPixelOf(screen_);  // no palette selected
    // A window showing the palette's own colours draws an RGB colour in the
    // nearest of them.
    if (palette_ && palette_->ownColormap()) return palette_->nearestPixel(c);
    return rgbPixel(screen_, packed_, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Follows the same order as the conversion to pixels: masks, then the palette's own colormap, then
// the colours already allocated. Only a pixel none of these knows costs a round trip to the
// server.
Colour X11DrawContext::colourOfPixel(unsigned long pixel) const {
    const Visual* v = visual_;
    if (packed_) {
        return rgb(unpackChannel(pixel, maskField(v->red_mask)), unpackChannel(pixel, maskField(v->green_mask)),
                   unpackChannel(pixel, maskField(v->blue_mask)));
    }
    if (palette_ && palette_->ownColormap() && pixel < 256) {
        const PaletteColour& e = palette_->entry(static_cast<int>(pixel));
        return rgb(e.red, e.green, e.blue);
    }
    if (const auto found = allocatedColours().find(pixel | (static_cast<uint64_t>(screen_) << 32));
        found != allocatedColours().end()) {
        // The colour asked for; the cell holds it at the server's precision,
        // which a read-back of the pixel reports the same way.
        return found->second;
    }
    Display* d = display_;
    XColor c;
    c.pixel = pixel;
    XQueryColor(d, DefaultColormap(d, screen_), &c);
    return rgb(c.red >> 8, c.green >> 8, c.blue >> 8);
}

Pen X11DrawContext::selectPen(const Pen& pen) {
    Pen old = pen_;
    pen_ = pen;
    applyPen();
    return old;
}

void X11DrawContext::applyPen() {
    XGCValues values;
    values.foreground = pen_.pixel;
    // A pen one pixel wide is drawn with the server's thin-line algorithm.
    values.line_width = pen_.width > 1 ? pen_.width : 0;
    XChangeGC(display_, penGC_, GCForeground | GCLineWidth, &values);
}

Brush X11DrawContext::selectBrush(const Brush& brush) {
    Brush old = brush_;
    brush_ = brush;
    XSetForeground(display_, fillGC_, brush_.pixel);
    return old;
}

// The right and bottom edges are exclusive. With left 10 and right 15, w is 5: the outline runs
// from 10 to 14, since XDrawRectangle() covers one pixel more than the width it is given, and the
// inside fills 11 to 13.
void X11DrawContext::rectangle(int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return;
    Display* d = display_;
    // A box two pixels wide or high has no inside, and a negative size would turn into a huge
    // unsigned one.
    if (w > 2 && h > 2) XFillRectangle(d, drawable_, fillGC_, left + 1, top + 1, w - 2, h - 2);
    XDrawRectangle(d, drawable_, penGC_, left, top, w - 1, h - 1);
}

void X11DrawContext::ellipse(int left, int top, int right, int bottom) {
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return;
    Display* d = display_;
    // X counts angles in 64ths of a degree, so 360 * 64 is the full turn. The outline comes
    // second, so that it covers the rim of the fill.
    XFillArc(d, drawable_, fillGC_, left, top, w - 1, h - 1, 0, 360 * 64);
    XDrawArc(d, drawable_, penGC_, left, top, w - 1, h - 1, 0, 360 * 64);
}

void X11DrawContext::fillRect(int left, int top, int right, int bottom, const Brush& brush) {
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0) return;
    Display* d = display_;
    if (brush.pixel != brush_.pixel) XSetForeground(d, fillGC_, brush.pixel);
    XFillRectangle(d, drawable_, fillGC_, left, top, w, h);
    // The selected brush goes back into fillGC_, so that later shapes are filled with it.
    if (brush.pixel != brush_.pixel) XSetForeground(d, fillGC_, brush_.pixel);
}

Colour X11DrawContext::getPixel(int x, int y) {
    // One round trip and nothing more: a point outside the drawable gives no
    // image (the error is reported by the display's error handler).
    XImage* image = XGetImage(display_, drawable_, x, y, 1, 1, AllPlanes, ZPixmap);
    // All bits set tells the caller that no pixel could be read.
    if (!image) return 0xFFFFFFFFu;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return colourOfPixel(pixel);
}

void X11DrawContext::bitBlt(int destX, int destY, int width, int height, const DrawContext& source, int srcX,
                         int srcY) {
    if (width <= 0 || height <= 0) return;
    // Contexts of this back end copy from contexts of this back end.
    const auto& from = static_cast<const X11DrawContext&>(source);
    // The server does the copy without sending pixels to the program. Both drawables must have the
    // same depth and screen, or the request fails with BadMatch.
    XCopyArea(display_, from.drawable_, drawable_, copyGC_, srcX, srcY, static_cast<unsigned>(width),
              static_cast<unsigned>(height), destX, destY);
}

// Takes width * height colours, row by row from the top, builds an image in the program's memory
// and sends it in one go.
void X11DrawContext::putColours(int x, int y, int width, int height, const Colour* colours) {
    if (width <= 0 || height <= 0) return;
    Display* d = display_;
    // Created without data so that Xlib works out bytes_per_line, padding included; the buffer is
    // sized from that.
    XImage* image = XCreateImage(d, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image) return;
    // The buffer has to come from malloc(), because XDestroyImage() releases it with the image.
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    // Starts with a value that differs from the first colour, so the first pixel is always
    // converted. After that, a run of equal colours is converted once.
    Colour last = ~colours[0];
    unsigned long pixel = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const Colour c = colours[static_cast<size_t>(row) * width + col];
            if (c != last) {
                pixel = pixelOf(c);
                last = c;
            }
            XPutPixel(image, col, row, pixel);
        }
    }
    XPutImage(d, drawable_, copyGC_, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XDestroyImage(image);  // frees the pixels too
}

void X11DrawContext::setTextColour(Colour c) {
    const unsigned long pixel = pixelOf(c);
    if (pixel != textPixel_) XSetForeground(display_, textGC_, pixel);
    textPixel_ = pixel;
}

// The background matters to text because textOut() paints the whole character cell, not just the
// glyph.
void X11DrawContext::setBackgroundColour(Colour c) {
    const unsigned long pixel = pixelOf(c);
    if (pixel != backPixel_) XSetBackground(display_, textGC_, pixel);
    backPixel_ = pixel;
}

// Draws exactly count characters, at most 512, with blanks after the end of a shorter string:
// "abc" with a count of 8 is followed by five blanks, which wipe out longer text drawn there
// before.
void X11DrawContext::textOut(int x, int y, const char* text, int count, int clipLeft, int clipTop, int clipRight,
                          int clipBottom) {
    if (count <= 0 || !font_) return;
    char line[512];
    count = std::min<int>(count, sizeof line);
    const size_t len = strnlen(text, static_cast<size_t>(count));
    std::memcpy(line, text, len);
    std::memset(line + len, ' ', static_cast<size_t>(count) - len);
    XRectangle clip;
    clip.x = static_cast<short>(clipLeft);
    clip.y = static_cast<short>(clipTop);
    // A clip box turned inside out becomes empty, and nothing is drawn.
    clip.width = static_cast<unsigned short>(std::max(0, clipRight - clipLeft));
    clip.height = static_cast<unsigned short>(std::max(0, clipBottom - clipTop));
    Display* d = display_;
    // The clip stays in textGC_ after the call, so it is set anew for each string.
    XSetClipRectangles(d, textGC_, 0, 0, &clip, 1, Unsorted);
    // The caller's y is the top of the cell while X wants the baseline, hence the ascent.
    XDrawImageString(d, drawable_, textGC_, x, y + font_->ascent, line, count);
}

// Sends the queued requests without waiting for them to be carried out; syncDisplay() is the call
// that waits.
void X11DrawContext::flush() { XFlush(display_); }

// ---- MemoryBitmap ----

std::unique_ptr<X11MemoryBitmap> X11MemoryBitmap::create(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    Display* d = xDisplay();
    std::unique_ptr<X11MemoryBitmap> b(new X11MemoryBitmap());
    {
        // XCreatePixmap() hands out an id even when the server then refuses the pixmap, for
        // example for lack of memory. The trap turns that into a null result at the price of a
        // round trip.
        XErrorTrap trap;
        b->pixmap_ = XCreatePixmap(d, RootWindow(d, xScreen()), static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), static_cast<unsigned>(xDepth()));
        if (trap.failed()) {
            // Cleared so that the destructor does not free a pixmap that was never made.
            b->pixmap_ = 0;
            return nullptr;
        }
    }
    b->width_ = width;
    b->height_ = height;
    b->dc_ = std::make_unique<X11DrawContext>(b->pixmap_);
    return b;
}

X11MemoryBitmap::~X11MemoryBitmap() {
    // The context draws on the pixmap, so it goes first; left to itself, the member would be
    // destroyed only after this body had run.
    dc_.reset();
    if (pixmap_) XFreePixmap(xDisplay(), pixmap_);
}

// ---- The interface ----

namespace {

// The cast throws std::bad_cast when the window is not a ProgramWindow.
Window windowOf(ws::MainWindow& window) { return dynamic_cast<ProgramWindow&>(window).xid(); }

// Joins the general drawing interface to the X11 classes and holds no state of its own. What it
// makes belongs to the caller, and a bitmap or palette may come back null.
class X11Canvas2D final : public ws::Canvas2D {
public:
    std::unique_ptr<DrawContext> windowContext(ws::MainWindow& window) override {
        return std::make_unique<X11DrawContext>(windowOf(window));
    }
    std::unique_ptr<MemoryBitmap> memoryBitmap(int width, int height) override {
        return X11MemoryBitmap::create(width, height);
    }
    std::unique_ptr<Palette> createPalette(const PaletteColour* entries, int count) override {
        return X11Palette::create(entries, count);
    }
    void realizePalette(Palette& palette, ws::MainWindow& window) override {
        // This cast is unchecked: the palette must be one that createPalette() returned.
        static_cast<X11Palette&>(palette).realizeFor(windowOf(window));
    }
    // The platform:: prefix is needed, since the bare name would find this method and call it
    // again without end.
    bool textCellSize(int& width, int& height) override { return platform::textCellSize(width, height); }
};

}  // namespace

// The one canvas is built on the first call and lasts until the program exits, so callers may keep
// the reference.
ws::Canvas2D& x11Canvas2D() {
    static X11Canvas2D canvas;
    return canvas;
}

}  // namespace platform
