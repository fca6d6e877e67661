#include "platform/x11/image_blit.h"

#include <algorithm>
#include <cstring>

#include <FL/Fl.H>
#include <X11/Xutil.h>

#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"

namespace platform {

namespace {

XImage* makeImage(int width, int height, int bytesPerPixel, uint8_t* data) {
    Display* d = xDisplay();
    XImage* image = XCreateImage(d, xVisual(), static_cast<unsigned>(xDepth()), ZPixmap, 0,
                                 reinterpret_cast<char*>(data), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), bytesPerPixel * 8, width * bytesPerPixel);
    if (image) {
        // The rows are written in this machine's byte order; Xlib swaps
        // them for a server of the other order.
        image->byte_order = (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) ? LSBFirst : MSBFirst;
    }
    return image;
}

void freeImage(XImage* image) {
    image->data = nullptr;  // the rows belong to the caller
    XDestroyImage(image);
}

constexpr int kStripBytes = 4 << 20;  // rows converted at once when filling a pixmap

}  // namespace

PixelConverter::PixelConverter() {
    Visual* v = xVisual();
    if (v->c_class != TrueColor && v->c_class != DirectColor) return;
    const int bpp = xBitsPerPixel();
    if (bpp != 32 && bpp != 16) return;
    bytesPerPixel_ = bpp / 8;
    for (int i = 0; i < 256; ++i) {
        const uint8_t c = static_cast<uint8_t>(i);
        red_[i] = static_cast<uint32_t>(trueColourPixel(c, 0, 0));
        green_[i] = static_cast<uint32_t>(trueColourPixel(0, c, 0));
        blue_[i] = static_cast<uint32_t>(trueColourPixel(0, 0, c));
    }
    plain32_ = bpp == 32 && v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
    usable_ = true;
}

void PixelConverter::convertRow(const uint8_t* src, uint8_t* dst, int count) const {
    if (plain32_) {
        uint32_t* out = reinterpret_cast<uint32_t*>(dst);
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<uint32_t>(src[3 * i]) | static_cast<uint32_t>(src[3 * i + 1]) << 8 |
                     static_cast<uint32_t>(src[3 * i + 2]) << 16;
    } else if (bytesPerPixel_ == 4) {
        uint32_t* out = reinterpret_cast<uint32_t*>(dst);
        for (int i = 0; i < count; ++i) out[i] = blue_[src[3 * i]] | green_[src[3 * i + 1]] | red_[src[3 * i + 2]];
    } else {
        uint16_t* out = reinterpret_cast<uint16_t*>(dst);
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<uint16_t>(blue_[src[3 * i]] | green_[src[3 * i + 1]] | red_[src[3 * i + 2]]);
    }
}

std::unique_ptr<DeviceImage> DeviceImage::create(Window window, const uint8_t* pixels, int width, int height) {
    PixelConverter converter;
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
            image->pixmap_ = 0;
            return nullptr;
        }
    }
    image->gc_ = XCreateGC(d, image->pixmap_, 0, nullptr);
    XSetGraphicsExposures(d, image->gc_, False);
    image->width_ = width;
    image->height_ = height;

    const int bpp = converter.bytesPerPixel();
    const int stripRows = std::max(1, std::min(height, kStripBytes / (width * bpp)));
    std::vector<uint8_t> strip(static_cast<size_t>(stripRows) * width * bpp);
    XImage* x = makeImage(width, stripRows, bpp, strip.data());
    if (!x) return nullptr;
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int top = 0; top < height; top += stripRows) {
        const int rows = std::min(stripRows, height - top);
        for (int r = 0; r < rows; ++r) {
            const int stored = height - 1 - (top + r);
            converter.convertRow(pixels + stored * stride, strip.data() + static_cast<size_t>(r) * width * bpp, width);
        }
        XPutImage(d, image->pixmap_, image->gc_, x, 0, 0, 0, top, static_cast<unsigned>(width),
                  static_cast<unsigned>(rows));
    }
    freeImage(x);
    // The strip buffer is freed on return, so the server must have taken
    // every row; a pixmap the server could not fill is no device image.
    {
        XErrorTrap trap;
        if (trap.failed()) return nullptr;
    }
    return image;
}

DeviceImage::~DeviceImage() {
    Display* d = xDisplay();
    if (gc_) XFreeGC(d, gc_);
    if (pixmap_) XFreePixmap(d, pixmap_);
}

void DeviceImage::copyTo(Window window, int destX, int destY, int w, int h, int srcX, int srcY) const {
    XCopyArea(xDisplay(), pixmap_, window, gc_, srcX, srcY, static_cast<unsigned>(w), static_cast<unsigned>(h), destX,
              destY);
}

PixelDrawer::PixelDrawer(Window window) : window_(window), gc_(XCreateGC(xDisplay(), window, 0, nullptr)) {
    XSetGraphicsExposures(xDisplay(), gc_, False);
}

PixelDrawer::~PixelDrawer() { XFreeGC(xDisplay(), gc_); }

bool PixelDrawer::draw(int destX, int destY, int w, int h, const uint8_t* bits, int rowPixels, int srcX) {
    if (!converter_.usable() || w <= 0 || h <= 0) return false;
    const int bpp = converter_.bytesPerPixel();
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    // Rows go out in strips so the conversion buffer stays small.
    const int stripRows = std::max(1, std::min(h, static_cast<int>(kStripBytes / rowBytes)));
    if (rows_.size() < stripRows * rowBytes) rows_.resize(stripRows * rowBytes);
    XImage* x = makeImage(w, stripRows, bpp, rows_.data());
    if (!x) return false;
    const size_t stride = static_cast<size_t>(rowPixels) * 3;
    Display* d = xDisplay();
    for (int top = 0; top < h; top += stripRows) {
        const int rows = std::min(stripRows, h - top);
        for (int r = 0; r < rows; ++r) {
            const int stored = h - 1 - (top + r);
            converter_.convertRow(bits + stored * stride + static_cast<size_t>(srcX) * 3, rows_.data() + r * rowBytes,
                                  w);
        }
        XPutImage(d, window_, gc_, x, 0, 0, destX, destY + top, static_cast<unsigned>(w), static_cast<unsigned>(rows));
    }
    freeImage(x);
    return true;
}

ExposeWatch::ExposeWatch(Window window, void (*handler)(void*), void* ctx)
    : window_(window), handler_(handler), ctx_(ctx) {
    Fl::add_system_handler(&ExposeWatch::onEvent, this);
}

ExposeWatch::~ExposeWatch() { Fl::remove_system_handler(&ExposeWatch::onEvent); }

int ExposeWatch::onEvent(void* event, void* data) {
    auto* self = static_cast<ExposeWatch*>(data);
    const XEvent* e = static_cast<const XEvent*>(event);
    if (e->type == Expose && e->xexpose.window == self->window_ && e->xexpose.count == 0) self->handler_(self->ctx_);
    return 0;
}

}  // namespace platform
