/*
 * Converts bottom-up 24-bit pictures to the display's pixel format and puts them on an X window,
 * either by way of a pixmap filled once or straight from the caller's array. Both ways run through
 * sendRows, which alternates between two process-wide strips: PixelConverter writes upright rows
 * into one, which is then put on the drawable. The strips are made on first use, so the display
 * has to be open by then, and a completed sendRows leaves no put pending on them. The classes at
 * the end offer this through ws::PictureDisplay and call for a repaint when the window is exposed.
 */
#include "platform/x11/image_blit.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define IMAGE_BLIT_X86 1
#endif

#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/window.h"

namespace platform {

namespace {

constexpr int kStripBytes = 4 << 20;  // rows converted and sent at once

// The two strips that converted rows wait in: shared with the server where
// it can attach them, else plain memory for XPutImage. Made once and kept
// for the process (the shared segments are marked for removal at once, so
// they go with the process).
struct Strips {
    bool shared = false;
    XShmSegmentInfo info[2] = {};
    uint8_t* data[2] = {};
};

// Takes a half-finished attachShared into account: a segment never reached still has a null
// address, and a failed shmat left -1, so both are passed over.
void detachAll(Strips& s) {
    for (XShmSegmentInfo& info : s.info)
        if (info.shmaddr && info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info.shmaddr);
}

// Makes and maps both segments, then offers them to the server. The data pointers are set only
// after everything has worked, so on false they are still null and strips() can fill them with
// plain memory.
bool attachShared(Strips& s) {
    Display* d = xDisplay();
    if (!XShmQueryExtension(d)) return false;
    for (XShmSegmentInfo& info : s.info) {
        info.shmid = shmget(IPC_PRIVATE, kStripBytes, IPC_CREAT | 0600);
        if (info.shmid < 0) return false;
        info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        shmctl(info.shmid, IPC_RMID, nullptr);  // removed once both sides let go
        if (info.shmaddr == reinterpret_cast<char*>(-1)) return false;
        // The server only reads the strips; this process is the one that writes them.
        info.readOnly = True;
    }
    // A server on another machine refuses the attach (BadAccess), which
    // only a round trip brings back.
    XErrorTrap trap;
    for (XShmSegmentInfo& info : s.info) XShmAttach(d, &info);
    if (trap.failed()) return false;
    for (int i = 0; i < 2; ++i) s.data[i] = reinterpret_cast<uint8_t*>(s.info[i].shmaddr);
    return true;
}

// The first call decides between shared and plain memory for the rest of the process. A malloc
// that fails leaves a null pointer here, which sendRows tests before it draws.
Strips& strips() {
    static Strips* made = [] {
        auto* s = new Strips;
        s->shared = attachShared(*s);
        if (!s->shared) {
            detachAll(*s);
            for (uint8_t*& data : s->data) data = static_cast<uint8_t*>(std::malloc(kStripBytes));
        }
        return s;
    }();
    return *made;
}

// Wraps strip b in an XImage header without copying pixels. The row length is left to Xlib and can
// differ between the two kinds: 5 pixels of 16 bits take 10 bytes in the plain image, padded to 16
// bits, but 12 where rows are padded to 32. Callers therefore step by bytes_per_line of the image
// they got.
XImage* stripImage(const Strips& s, int b, int width, int rows, int bytesPerPixel) {
    Display* d = xDisplay();
    XImage* image;
    if (s.shared) {
        image = XShmCreateImage(d, xVisual(), static_cast<unsigned>(xDepth()), ZPixmap,
                                reinterpret_cast<char*>(s.data[b]), const_cast<XShmSegmentInfo*>(&s.info[b]),
                                static_cast<unsigned>(width), static_cast<unsigned>(rows));
    } else {
        image = XCreateImage(d, xVisual(), static_cast<unsigned>(xDepth()), ZPixmap, 0,
                             reinterpret_cast<char*>(s.data[b]), static_cast<unsigned>(width),
                             static_cast<unsigned>(rows), bytesPerPixel * 8, 0);
    }
    if (image) {
        // The rows are written in this machine's byte order; Xlib swaps
        // them for a server of the other order.
        image->byte_order = (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) ? LSBFirst : MSBFirst;
    }
    return image;
}

// Frees the header only. XDestroyImage would also free the data of a plain image, and with it a
// strip that later draws still need. A put already issued does not depend on the header.
void freeImage(XImage* image) {
    image->data = nullptr;  // the strip belongs to Strips
    image->obdata = nullptr;
    XDestroyImage(image);
}

// Sends w x h pixels to (destX, destY) of the drawable, strip by strip:
// fill(strip, stride, top, rows) converts picture rows top .. top + rows - 1
// into a strip while the server still copies the previous one. Every put
// is complete when this returns, so the strips can be used again.
template <class Fill>
bool sendRows(Drawable drawable, GC gc, int destX, int destY, int w, int h, int bytesPerPixel, Fill fill) {
    Strips& s = strips();
    if (!s.data[0] || !s.data[1]) return false;
    Display* d = xDisplay();
    // Room for the rows with their padding to 32 bits.
    const int stride = (w * bytesPerPixel + 3) & ~3;
    // For 1920 x 1080 at 4 bytes a pixel the stride is 7680, so 4194304 / 7680 gives 546 rows and
    // the picture goes out as strips of 546 and 534 rows.
    const int stripRows = std::max(1, std::min(h, kStripBytes / stride));
    for (int top = 0, i = 0; top < h; top += stripRows, ++i) {
        const int rows = std::min(stripRows, h - top);
        const int b = i & 1;
        XImage* image = stripImage(s, b, w, rows, bytesPerPixel);
        if (!image) return false;
        // Converting comes before the XSync below, so this work overlaps with the server's copy of
        // the other strip. Strip 2 reuses the buffer of strip 0, whose copy was waited for while
        // strip 1 was being sent.
        fill(s.data[b], image->bytes_per_line, top, rows);
        if (s.shared) {
            // The strip before this one is out of the other buffer once the
            // server has answered; the one before that was waited for then.
            if (i > 0) XSync(d, False);
            // The last argument asks for no completion event, which is why XSync serves as the
            // sign that the server has finished reading.
            XShmPutImage(d, drawable, gc, image, 0, 0, destX, destY + top, static_cast<unsigned>(w),
                         static_cast<unsigned>(rows), False);
            // Without the flush the request could sit in Xlib's buffer while the next strip is
            // converted, and the two sides would no longer work in parallel.
            XFlush(d);
        } else {
            // XPutImage has taken the pixels out of the strip when it returns, so this path needs
            // no wait before the buffer is reused.
            XPutImage(d, drawable, gc, image, 0, 0, destX, destY + top, static_cast<unsigned>(w),
                      static_cast<unsigned>(rows));
        }
        freeImage(image);
    }
    // Waits for the last strip, which the loop has not done; the next call starts writing to
    // buffer 0 without waiting.
    if (s.shared) XSync(d, False);
    return true;
}

// Level 0 .. 5 of a channel value in the colour cube.
int cubeLevel(int v) { return (v * 5 + 127) / 255; }

// The 216 pixels of the colour cube (red major), allocated once in the
// colormap the program's windows use; where a cell cannot be had, the
// nearest colour the colormap holds.
const uint8_t* colourCube() {
    static uint8_t cube[216];
    static bool made = false;
    if (made) return cube;
    Display* d = xDisplay();
    Visual* v = xVisual();
    // The cells must come from the colormap the windows show, or the pixel values would stand for
    // other colours there.
    const Colormap map = fl_colormap ? fl_colormap : DefaultColormap(d, xScreen());
    // At most 256 entries, since a cube pixel is stored in one byte.
    const int cells = std::min(256, v->map_entries);
    std::vector<XColor> existing;
    for (int i = 0; i < 216; ++i) {
        XColor c{};
        // The index splits into base-6 digits, red first: 100 is 2, 4, 4, as 2 * 36 + 4 * 6 + 4,
        // and each digit is scaled so that 5 becomes 0xFFFF.
        c.red = static_cast<unsigned short>((i / 36) * 0xFFFF / 5);
        c.green = static_cast<unsigned short>((i / 6 % 6) * 0xFFFF / 5);
        c.blue = static_cast<unsigned short>((i % 6) * 0xFFFF / 5);
        c.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(d, map, &c)) {
            cube[i] = static_cast<uint8_t>(c.pixel);
            continue;
        }
        // The colormap is read once, at the first refusal, and the copy serves later refusals too,
        // which saves a round trip for each.
        if (existing.empty()) {
            existing.resize(static_cast<size_t>(cells));
            for (int p = 0; p < cells; ++p) existing[p].pixel = static_cast<unsigned long>(p);
            XQueryColors(d, map, existing.data(), cells);
        }
        long best = LONG_MAX;
        for (const XColor& e : existing) {
            // Differences are cut to 8 bits, so the sum of squares stays below 200000 and fits a
            // 32-bit long.
            const long dr = (long(e.red) - c.red) >> 8, dg = (long(e.green) - c.green) >> 8,
                       db = (long(e.blue) - c.blue) >> 8;
            const long dist = dr * dr + dg * dg + db * db;
            // On equal distance the lowest pixel value stays.
            if (dist < best) {
                best = dist;
                cube[i] = static_cast<uint8_t>(e.pixel);
            }
        }
    }
    made = true;
    return cube;
}

#ifdef IMAGE_BLIT_X86
// Four pixels a step: twelve bytes spread into four 32-bit words with a
// zero top byte. Each load takes 16 bytes, so the loop stops while at least
// six pixels remain.
__attribute__((target("ssse3"))) int convertPlain32Ssse3(const uint8_t* src, uint32_t* dst, int count) {
    // An index with its top bit set makes the shuffle write a zero byte, which becomes the unused
    // top byte of the word.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
    int i = 0;
    // The fourth load reads bytes 36 to 51, past the 48 bytes of these 16 pixels; the two extra
    // pixels asked for keep it inside the row.
    for (; i + 16 + 2 <= count; i += 16) {
        const uint8_t* s = src + 3 * i;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 24));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 36));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi8(a, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_shuffle_epi8(b, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_shuffle_epi8(c, spread));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 12), _mm_shuffle_epi8(e, spread));
    }
    for (; i + 6 <= count; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi8(a, spread));
    }
    return i;
}

// Has to be asked before convertPlain32Ssse3 is called, as a processor without SSSE3 would stop on
// its instructions.
bool haveSsse3() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

}  // namespace

// Builds the word by shifts, so the result is the same in either byte order: bytes 0x10, 0x20,
// 0x30 give 0x00302010.
void convertPlain32Scalar(const uint8_t* src, uint32_t* dst, int count) {
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<uint32_t>(src[3 * i]) | static_cast<uint32_t>(src[3 * i + 1]) << 8 |
                 static_cast<uint32_t>(src[3 * i + 2]) << 16;
}

// The scalar loop picks up where the vector code stopped, or does the whole row when done is still
// 0.
void convertPlain32(const uint8_t* src, uint32_t* dst, int count) {
    int done = 0;
#ifdef IMAGE_BLIT_X86
    if (haveSsse3()) done = convertPlain32Ssse3(src, dst, count);
#endif
    convertPlain32Scalar(src + 3 * done, dst + done, count - done);
}

// Asking makes the strips if nothing has been drawn yet.
bool sharedMemoryImages() { return strips().shared; }

// Fills one table per channel so that convertRow needs three lookups and no arithmetic on masks. A
// visual that fits neither branch leaves usable_ false, and the drawing code tests that before it
// converts.
PixelConverter::PixelConverter() {
    Visual* v = xVisual();
    const int bpp = xBitsPerPixel();
    if ((v->c_class == TrueColor || v->c_class == DirectColor) && (bpp == 32 || bpp == 16)) {
        bytesPerPixel_ = bpp / 8;
        for (int i = 0; i < 256; ++i) {
            const uint8_t c = static_cast<uint8_t>(i);
            // Each table holds one channel with the others at zero, so the three values can be
            // joined with OR.
            red_[i] = static_cast<uint32_t>(trueColourPixel(c, 0, 0));
            green_[i] = static_cast<uint32_t>(trueColourPixel(0, c, 0));
            blue_[i] = static_cast<uint32_t>(trueColourPixel(0, 0, c));
        }
        // With these masks the B, G, R bytes already form the pixel value, and the tables can be
        // bypassed.
        plain32_ = bpp == 32 && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
        usable_ = true;
    } else if (bpp == 8 && xDepth() == 8) {
        bytesPerPixel_ = 1;
        for (int i = 0; i < 256; ++i) {
            // The tables hold parts of a cube index here, not pixels: red 255, green 128 and blue
            // 0 give 180 + 18 + 0 = 198. The largest sum is 215, the last entry of the cube.
            red_[i] = static_cast<uint32_t>(cubeLevel(i) * 36);
            green_[i] = static_cast<uint32_t>(cubeLevel(i) * 6);
            blue_[i] = static_cast<uint32_t>(cubeLevel(i));
        }
        cube_ = colourCube();
        usable_ = true;
    }
}

// dst has to be aligned for the pixel size, since whole 16- or 32-bit values are stored through
// it.
void PixelConverter::convertRow(const uint8_t* src, uint8_t* dst, int count) const {
    if (plain32_) {
        convertPlain32(src, reinterpret_cast<uint32_t*>(dst), count);
    } else if (bytesPerPixel_ == 4) {
        uint32_t* out = reinterpret_cast<uint32_t*>(dst);
        for (int i = 0; i < count; ++i) out[i] = blue_[src[3 * i]] | green_[src[3 * i + 1]] | red_[src[3 * i + 2]];
    } else if (bytesPerPixel_ == 2) {
        uint16_t* out = reinterpret_cast<uint16_t*>(dst);
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<uint16_t>(blue_[src[3 * i]] | green_[src[3 * i + 1]] | red_[src[3 * i + 2]]);
    } else {
        for (int i = 0; i < count; ++i) dst[i] = cube_[blue_[src[3 * i]] + green_[src[3 * i + 1]] + red_[src[3 * i + 2]]];
    }
}

// Any failure after the allocation returns through the unique_ptr, whose destructor frees what has
// been made so far.
std::unique_ptr<DeviceImage> DeviceImage::create(Window window, const uint8_t* pixels, int width, int height) {
    PixelConverter converter;
    // X coordinates are signed 16-bit numbers, hence the limit of 32767. It also keeps a row at
    // 131068 bytes or less, well within a strip.
    if (!converter.usable() || width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    Display* d = xDisplay();
    std::unique_ptr<DeviceImage> image(new DeviceImage);
    {
        // The server answers a pixmap it cannot make with BadAlloc, which
        // only a round trip brings back.
        XErrorTrap trap;
        image->pixmap_ = XCreatePixmap(d, window, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                       static_cast<unsigned>(xDepth()));
        if (trap.failed()) {
            // The id was handed out by Xlib although no pixmap exists; clearing it keeps the
            // destructor from freeing it.
            image->pixmap_ = 0;
            return nullptr;
        }
    }
    image->gc_ = XCreateGC(d, image->pixmap_, 0, nullptr);
    // Otherwise each XCopyArea with this GC would bring back a NoExpose or GraphicsExpose event.
    XSetGraphicsExposures(d, image->gc_, False);
    image->width_ = width;
    image->height_ = height;

    const size_t stride3 = static_cast<size_t>(width) * 3;
    XErrorTrap trap;
    const bool sent =
        sendRows(image->pixmap_, image->gc_, 0, 0, width, height, converter.bytesPerPixel(),
                 [&](uint8_t* strip, int stride, int top, int rows) {
                     for (int r = 0; r < rows; ++r) {
                         // Turns the picture upright: at height 1080 the first row sent is stored
                         // row 1079, and the first row of a strip starting at 546 is stored row
                         // 533.
                         const int stored = height - 1 - (top + r);
                         converter.convertRow(pixels + stored * stride3, strip + static_cast<size_t>(r) * stride, width);
                     }
                 });
    // A pixmap the server could not fill is no device image.
    if (!sent || trap.failed()) return nullptr;
    return image;
}

DeviceImage::~DeviceImage() {
    Display* d = xDisplay();
    if (gc_) XFreeGC(d, gc_);
    if (pixmap_) XFreePixmap(d, pixmap_);
}

// The copy happens inside the server, with no pixels sent. The GC was made on the pixmap, so the
// window must have the same root and depth. The request is queued, not flushed.
void DeviceImage::copyTo(Window window, int destX, int destY, int w, int h, int srcX, int srcY) const {
    XCopyArea(xDisplay(), pixmap_, window, gc_, srcX, srcY, static_cast<unsigned>(w), static_cast<unsigned>(h), destX,
              destY);
}

// The conversion tables are built once with the drawer and reused for every draw.
PixelDrawer::PixelDrawer(Window window) : window_(window), gc_(XCreateGC(xDisplay(), window, 0, nullptr)) {
    XSetGraphicsExposures(xDisplay(), gc_, False);
}

PixelDrawer::~PixelDrawer() { XFreeGC(xDisplay(), gc_); }

// The caller must supply h stored rows and keep srcX + w within rowPixels; neither is checked
// here.
bool PixelDrawer::draw(int destX, int destY, int w, int h, const uint8_t* bits, int rowPixels, int srcX) {
    if (!converter_.usable() || w <= 0 || h <= 0) return false;
    const size_t stride3 = static_cast<size_t>(rowPixels) * 3;
    return sendRows(window_, gc_, destX, destY, w, h, converter_.bytesPerPixel(),
                    [&](uint8_t* strip, int stride, int top, int rows) {
                        for (int r = 0; r < rows; ++r) {
                            const int stored = h - 1 - (top + r);
                            // With rowPixels 640 and srcX 10, stored row 2 starts reading at byte
                            // 2 * 1920 + 30 = 3870.
                            converter_.convertRow(bits + stored * stride3 + static_cast<size_t>(srcX) * 3,
                                                  strip + static_cast<size_t>(r) * stride, w);
                        }
                    });
}

ExposeWatch::ExposeWatch(Window window, void (*handler)(void*), void* ctx)
    : window_(window), handler_(handler), ctx_(ctx) {
    // FLTK keeps this pointer until the handler is removed, so the object must stay at its
    // address.
    Fl::add_system_handler(&ExposeWatch::onEvent, this);
}

ExposeWatch::~ExposeWatch() { Fl::remove_system_handler(&ExposeWatch::onEvent); }

// count tells how many expose events of the group still follow, so 0 marks the last. Returning 0
// lets FLTK go on to handle the event itself.
int ExposeWatch::onEvent(void* event, void* data) {
    auto* self = static_cast<ExposeWatch*>(data);
    const XEvent* e = static_cast<const XEvent*>(event);
    if (e->type == Expose && e->xexpose.window == self->window_ && e->xexpose.count == 0) self->handler_(self->ctx_);
    return 0;
}

namespace {

// Owns the pixmap and remembers the window it is copied to, which must still exist when copyTo is
// called.
class X11Picture final : public DevicePicture {
public:
    X11Picture(std::unique_ptr<DeviceImage> image, Window window) : image_(std::move(image)), window_(window) {}
    void copyTo(int destX, int destY, int w, int h, int srcX, int srcY) const override {
        image_->copyTo(window_, destX, destY, w, h, srcX, srcY);
    }
    int width() const override { return image_->width(); }
    int height() const override { return image_->height(); }

private:
    std::unique_ptr<DeviceImage> image_;
    Window window_;
};

// The order of the members matters: watch_ comes last, so repaint_ is ready before an expose can
// arrive, and the watch is removed before repaint_ is destroyed.
class X11WindowPictures final : public ws::WindowPictures {
public:
    X11WindowPictures(Window window, std::function<void()> repaint)
        : window_(window), drawer_(window), repaint_(std::move(repaint)), watch_(window, &onExpose, this) {}
    std::unique_ptr<DevicePicture> makePicture(const uint8_t* pixels, int width, int height) override {
        std::unique_ptr<DeviceImage> image = DeviceImage::create(window_, pixels, width, height);
        if (!image) return nullptr;
        return std::make_unique<X11Picture>(std::move(image), window_);
    }
    bool draw(int destX, int destY, int w, int h, const uint8_t* bits, int rowPixels, int srcX) override {
        return drawer_.draw(destX, destY, w, h, bits, rowPixels, srcX);
    }
    bool sharedMemory() const override { return sharedMemoryImages(); }

private:
    static void onExpose(void* ctx) {
        auto* self = static_cast<X11WindowPictures*>(ctx);
        // An empty repaint function is allowed and simply means no call.
        if (self->repaint_) self->repaint_();
    }
    Window window_;
    PixelDrawer drawer_;
    std::function<void()> repaint_;
    ExposeWatch watch_;
};

class X11PictureDisplay final : public ws::PictureDisplay {
public:
    std::unique_ptr<ws::WindowPictures> picturesFor(ws::MainWindow& window, std::function<void()> repaint) override {
        // Only a ProgramWindow can supply an X window id; another kind of window gets null. The id
        // is read once, so the pictures stay bound to that X window.
        auto* programWindow = dynamic_cast<ProgramWindow*>(&window);
        if (!programWindow) return nullptr;
        return std::make_unique<X11WindowPictures>(programWindow->xid(), std::move(repaint));
    }
};

}  // namespace

ws::PictureDisplay& x11Pictures() {
    static X11PictureDisplay display;
    return display;
}

}  // namespace platform
