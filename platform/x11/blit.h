// Blit surfaces over X11, in the shape of the DirectDraw interface the blit
// speed test is written against: a device per display driver, the program's
// window as the primary surface, pixmaps as off-screen ("video memory")
// surfaces, MIT-SHM images as system-memory surfaces, a palette, plain,
// stretched (XRender) and colour-filled blits, the vertical-blank wait
// (Present), drawing contexts on surfaces, locks and colour keys.
//
// Every call returns a DirectDraw result code (DD_OK on success). Surfaces
// are never lost on X11; a test seam (injectBlitFailure) makes any call fail
// with a chosen code, so every failure path of a program can be driven.
// Each call sends its requests and nothing more: no flush, sync or
// allocation of its own, except where the call needs the server's answer
// (lock, a failed creation, the vertical-blank wait).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include <X11/Xlib.h>

#include "platform/x11/blit_types.h"
#include "platform/x11/draw2d.h"

namespace platform {

class ProgramWindow;

// Calls back once per display driver (the default screen first, with no
// identity; then the display's other screens and XRandR providers) until
// the callback returns false.
using DriverCallback = std::function<bool(const DriverIdentity* identity, const char* description, const char* name)>;
BlitResult DirectDrawEnumerate(const DriverCallback& callback);
// The X screen a driver draws on (the default screen for none).
int driverScreen(const DriverIdentity* identity);

struct DriverCaps {
    bool render = false;        // stretched blits
    bool sharedMemory = false;  // system-memory surfaces shared with the server
    bool present = false;       // vertical-blank wait
};

struct SurfaceDesc {
    uint32_t flags = 0;  // DDSD_*
    uint32_t caps = 0;   // DDSCAPS_*
    int width = 0, height = 0;
};

class BlitSurface;

class BlitPalette {
public:
    ~BlitPalette();
    const X11Palette& palette() const { return *palette_; }

private:
    friend class BlitDevice;
    friend class BlitSurface;
    std::unique_ptr<X11Palette> palette_;
};

class BlitDevice {
public:
    // Makes the device of a display driver (null identity: the default screen).
    static BlitResult DirectDrawCreate(const DriverIdentity* identity, std::unique_ptr<BlitDevice>& device);
    ~BlitDevice();
    BlitDevice(const BlitDevice&) = delete;
    BlitDevice& operator=(const BlitDevice&) = delete;

    BlitResult GetCaps(DriverCaps* driver, DriverCaps* emulation);
    // Full-screen exclusive access through the window: the window must be
    // shown and cover the screen; one window per device.
    BlitResult SetCooperativeLevel(ProgramWindow& window, uint32_t flags);
    // DDSCAPS_PRIMARYSURFACE: the window; DDSCAPS_SYSTEMMEMORY: a shared
    // memory image; otherwise a pixmap. Width and height from the
    // description (DDSD_WIDTH, DDSD_HEIGHT), the window's for the primary.
    BlitResult CreateSurface(const SurfaceDesc& desc, std::unique_ptr<BlitSurface>& surface);
    BlitResult CreatePalette(uint32_t caps, const PaletteColour entries[256], std::unique_ptr<BlitPalette>& palette);
    // Blocks until the next vertical blank begins.
    BlitResult WaitForVerticalBlank(uint32_t flags);

    int bitsPerPixel() const { return bitsPerPixel_; }
    const X11Palette* palette() const { return palette_; }

private:
    friend class BlitSurface;
    BlitDevice() = default;
    // The three kinds of surface CreateSurface makes.
    BlitResult createPrimarySurface(std::unique_ptr<BlitSurface>& out);
    BlitResult createVideoMemorySurface(int width, int height, std::unique_ptr<BlitSurface>& out);
    BlitResult createSystemMemorySurface(int width, int height, std::unique_ptr<BlitSurface>& out);
    // A surface drawn through a window or pixmap, with its GC, XRender
    // picture and drawing context.
    std::unique_ptr<BlitSurface> drawableSurface(Drawable drawable, int width, int height);
    int screen_ = 0;
    int bitsPerPixel_ = 0;
    Window window_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    const X11Palette* palette_ = nullptr;  // attached to the primary surface
    // The palette whose pixels 8-bit fills go through: one without a
    // colormap of its own, in which pixel n is not entry n.
    const X11Palette* fillPalette_ = nullptr;
    struct VblankHolder;
    std::unique_ptr<VblankHolder> vblank_;
    DriverCaps caps_;
};

class BlitSurface {
public:
    ~BlitSurface();
    BlitSurface(const BlitSurface&) = delete;
    BlitSurface& operator=(const BlitSurface&) = delete;

    // Copies srcRect of source to (x, y). The copy between two drawables
    // that lie inside their surfaces, the tiles' case, is made right here.
    BlitResult BltFast(int x, int y, BlitSurface* source, const BlitRect* srcRect, uint32_t flags) {
        if (!blitSeamActive() && source && srcRect && drawable_ && source->drawable_ && srcRect->left >= 0 &&
            srcRect->top >= 0 && srcRect->right <= source->width_ && srcRect->bottom <= source->height_ &&
            srcRect->right > srcRect->left && srcRect->bottom > srcRect->top && x >= 0 && y >= 0 &&
            x + srcRect->width() <= width_ && y + srcRect->height() <= height_) [[likely]] {
            XCopyArea(display_, source->drawable_, drawable_, gc_, srcRect->left, srcRect->top,
                      static_cast<unsigned>(srcRect->width()), static_cast<unsigned>(srcRect->height()), x, y);
            return DD_OK;
        }
        return bltFastChecked(x, y, source, srcRect, flags);
    }
    // Copies srcRect of source onto destRect, stretched when the sizes
    // differ; with DDBLT_COLORFILL fills destRect with fillColour, a pixel
    // value of this surface's format (at 8 bits per pixel an entry of the
    // attached palette). Null rectangles mean whole surfaces.
    BlitResult Blt(const BlitRect* destRect, BlitSurface* source, const BlitRect* srcRect, uint32_t flags,
                   uint32_t fillColour);
    // A drawing context on the surface, with the device's palette selected.
    BlitResult GetDC(DrawContext** dc);
    BlitResult ReleaseDC(DrawContext* dc);
    // Reads the first 32-bit word of the surface's memory (pixels packed
    // from (0, 0) on, low bits first) and the surface's bits per pixel.
    BlitResult Lock(uint32_t* firstWord, int* rgbBitCount);
    BlitResult Unlock();
    BlitResult Restore();
    BlitResult SetColorKey(uint32_t flags, uint32_t lowValue, uint32_t highValue);
    BlitResult GetSurfaceDesc(int* width, int* height);
    BlitResult SetPalette(BlitPalette* palette);

    int width() const { return width_; }
    int height() const { return height_; }
    bool systemMemory() const { return image_ != nullptr; }
    uint32_t colourKey() const { return keyLow_; }
    bool hasColourKey() const { return hasKey_; }

    // The X objects behind the surface, for measuring the layer against
    // the same requests made directly: the window or pixmap (0 for system
    // memory), its XRender picture, the system-memory image and whether it
    // is shared with the server.
    Drawable xDrawable() const { return drawable_; }
    unsigned long xPicture() const { return picture_; }
    XImage* xImage() const { return image_; }
    bool xShared() const { return shared_; }

private:
    friend class BlitDevice;
    explicit BlitSurface(BlitDevice& device);
    bool drawable() const { return drawable_ != 0; }
    BlitResult bltFastChecked(int x, int y, BlitSurface* source, const BlitRect* srcRect, uint32_t flags);
    BlitResult copyInto(const BlitRect& dest, BlitSurface& source, const BlitRect& src);
    BlitResult readBackInto(const BlitRect& dest, BlitSurface& source, const BlitRect& src);
    BlitResult copyImageRows(const BlitRect& dest, const BlitSurface& source, const BlitRect& src);
    BlitResult stretchInto(const BlitRect& dest, BlitSurface& source, const BlitRect& src);
    BlitResult stretchIntoImage(const BlitRect& dest, BlitSurface& source, const BlitRect& src);
    void fillImage(const BlitRect& dest, uint32_t value);

    BlitDevice& device_;
    Display* display_ = nullptr;
    int width_ = 0, height_ = 0;
    bool primary_ = false;
    Drawable drawable_ = 0;     // window or pixmap
    bool ownsPixmap_ = false;
    unsigned long picture_ = 0; // XRender picture of the drawable (stretched blits)
    XImage* image_ = nullptr;   // system memory
    bool shared_ = false;       // image_ lives in a shared segment
    void* shmInfo_ = nullptr;
    GC gc_ = nullptr;
    std::unique_ptr<X11DrawContext> dc_;
    uint32_t keyLow_ = 0, keyHigh_ = 0;
    bool hasKey_ = false;
    bool locked_ = false;
};

}  // namespace platform
