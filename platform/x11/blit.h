// The blit surfaces of blitter.h over X11: a device per display driver
// (the X screens and the XRandR providers that drive none), the program's
// window as the primary surface, pixmaps as off-screen ("video memory")
// surfaces, MIT-SHM images as system-memory surfaces, a palette, plain,
// stretched (XRender) and colour-filled blits, the vertical-blank wait
// (Present), drawing contexts on surfaces, locks and colour keys.
//
// Surfaces are never lost on X11; a test seam (injectBlitFailure) makes any
// call fail with a chosen code, so every failure path of a program can be
// driven. Each call sends its requests and nothing more: no flush, sync or
// allocation of its own, except where the call needs the server's answer
// (lock, a failed creation, the vertical-blank wait).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include <X11/Xlib.h>

#include "platform/ws/blitter.h"
#include "platform/x11/draw2d.h"

namespace platform {

// Calls back once per display driver (the default screen first, with no
// identity; then the display's other screens and XRandR providers) until
// the callback returns false.
BlitResult DirectDrawEnumerate(const DriverCallback& callback);
// The X screen a driver draws on (the default screen for none).
int driverScreen(const DriverIdentity* identity);

// The blitter of the X11 window system: the three calls above.
ws::Blitter& x11Blitter();

// The calls the test seam can make fail.
enum class BlitCall {
    Enumerate,
    Create,
    GetCaps,
    SetCooperativeLevel,
    CreateSurface,
    CreatePalette,
    SetPalette,
    Blt,
    BltFast,
    WaitForVerticalBlank,
    GetDC,
    Lock,
    Restore,
    SetColorKey,
    GetSurfaceDesc,
};
constexpr int kBlitCallCount = static_cast<int>(BlitCall::GetSurfaceDesc) + 1;

// Test seam: after `after` successful calls of the kind, the next `times`
// calls fail with code (times < 0: every later call). A new injection for a
// kind replaces the earlier one.
void injectBlitFailure(BlitCall call, BlitResult code, int after = 0, int times = 1);
// Makes the call numbered after + 1 of that kind also send a request the
// server refuses (freeing a pixmap that does not exist), so that an X
// error arrives while a program runs; the call itself succeeds.
void injectXError(BlitCall call, int after = 0);
void clearBlitFailures();
// True while failures are injected; every call then goes through the seam.
extern bool gBlitSeamActive;
inline bool blitSeamActive() { return gBlitSeamActive; }
// How many calls of the kind were made while failures were injected
// (failed ones included), since the last clearBlitFailures.
int blitCallCount(BlitCall call);

class X11BlitSurface;

class X11BlitPalette final : public BlitPalette {
public:
    ~X11BlitPalette() override;
    const X11Palette& palette() const { return *palette_; }

private:
    friend class X11BlitDevice;
    friend class X11BlitSurface;
    std::unique_ptr<X11Palette> palette_;
};

class X11BlitDevice final : public BlitDevice {
public:
    // Makes the device of a display driver (null identity: the default screen).
    static BlitResult DirectDrawCreate(const DriverIdentity* identity, std::unique_ptr<BlitDevice>& device);
    ~X11BlitDevice() override;
    X11BlitDevice(const X11BlitDevice&) = delete;
    X11BlitDevice& operator=(const X11BlitDevice&) = delete;

    BlitResult GetCaps(DriverCaps* driver, DriverCaps* emulation) override;
    // The window must be a ProgramWindow on the device's screen.
    BlitResult SetCooperativeLevel(ws::MainWindow& window, uint32_t flags) override;
    // DDSCAPS_PRIMARYSURFACE: the window; DDSCAPS_SYSTEMMEMORY: a shared
    // memory image; otherwise a pixmap.
    BlitResult CreateSurface(const SurfaceDesc& desc, std::unique_ptr<BlitSurface>& surface) override;
    BlitResult CreatePalette(uint32_t caps, const PaletteColour entries[256],
                             std::unique_ptr<BlitPalette>& palette) override;
    BlitResult WaitForVerticalBlank(uint32_t flags) override;

    int bitsPerPixel() const override { return bitsPerPixel_; }
    const X11Palette* palette() const { return palette_; }

private:
    friend class X11BlitSurface;
    X11BlitDevice() = default;
    BlitResult createSurface(const SurfaceDesc& desc, std::unique_ptr<X11BlitSurface>& out);
    // The three kinds of surface CreateSurface makes.
    BlitResult createPrimarySurface(std::unique_ptr<X11BlitSurface>& out);
    BlitResult createVideoMemorySurface(int width, int height, std::unique_ptr<X11BlitSurface>& out);
    BlitResult createSystemMemorySurface(int width, int height, std::unique_ptr<X11BlitSurface>& out);
    // A surface drawn through a window or pixmap, with its GC, XRender
    // picture and drawing context.
    std::unique_ptr<X11BlitSurface> drawableSurface(Drawable drawable, int width, int height);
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

class X11BlitSurface final : public BlitSurface {
public:
    ~X11BlitSurface() override;

    // The copy between two drawables that lie inside their surfaces, the
    // tiles' case, is made right here.
    BlitResult BltFast(int x, int y, BlitSurface* from, const BlitRect* srcRect, uint32_t flags) override {
        X11BlitSurface* source = sameFamily(from) ? static_cast<X11BlitSurface*>(from) : nullptr;
        if (!blitSeamActive() && source && srcRect && drawable_ && source->drawable_ && srcRect->left >= 0 &&
            srcRect->top >= 0 && srcRect->right <= source->width_ && srcRect->bottom <= source->height_ &&
            srcRect->right > srcRect->left && srcRect->bottom > srcRect->top && x >= 0 && y >= 0 &&
            x + srcRect->width() <= width_ && y + srcRect->height() <= height_) [[likely]] {
            XCopyArea(display_, source->drawable_, drawable_, gc_, srcRect->left, srcRect->top,
                      static_cast<unsigned>(srcRect->width()), static_cast<unsigned>(srcRect->height()), x, y);
            return DD_OK;
        }
        return bltFastChecked(x, y, from, srcRect, flags);
    }
    BlitResult Blt(const BlitRect* destRect, BlitSurface* source, const BlitRect* srcRect, uint32_t flags,
                   uint32_t fillColour) override;
    BlitResult GetDC(DrawContext** dc) override;
    BlitResult ReleaseDC(DrawContext* dc) override;
    BlitResult Lock(uint32_t* firstWord, int* rgbBitCount) override;
    BlitResult Unlock() override;
    BlitResult Restore() override;
    BlitResult SetColorKey(uint32_t flags, uint32_t lowValue, uint32_t highValue) override;
    BlitResult GetSurfaceDesc(int* width, int* height) override;
    BlitResult SetPalette(BlitPalette* palette) override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    bool systemMemory() const { return image_ != nullptr; }
    uint32_t colourKey() const override { return keyLow_; }
    bool hasColourKey() const override { return hasKey_; }

    // The X objects behind the surface, for measuring the layer against
    // the same requests made directly: the window or pixmap (0 for system
    // memory), its XRender picture, the system-memory image and whether it
    // is shared with the server.
    Drawable xDrawable() const { return drawable_; }
    unsigned long xPicture() const { return picture_; }
    XImage* xImage() const { return image_; }
    bool xShared() const { return shared_; }

    // The surface of a blit's source: null for none or one of another back end.
    static X11BlitSurface* of(BlitSurface* surface);

private:
    friend class X11BlitDevice;
    explicit X11BlitSurface(X11BlitDevice& device);
    bool drawable() const { return drawable_ != 0; }
    BlitResult bltFastChecked(int x, int y, BlitSurface* source, const BlitRect* srcRect, uint32_t flags);
    BlitResult copyInto(const BlitRect& dest, X11BlitSurface& source, const BlitRect& src);
    BlitResult readBackInto(const BlitRect& dest, X11BlitSurface& source, const BlitRect& src);
    BlitResult copyImageRows(const BlitRect& dest, const X11BlitSurface& source, const BlitRect& src);
    BlitResult stretchInto(const BlitRect& dest, X11BlitSurface& source, const BlitRect& src);
    BlitResult stretchIntoImage(const BlitRect& dest, X11BlitSurface& source, const BlitRect& src);
    void fillImage(const BlitRect& dest, uint32_t value);

    X11BlitDevice& device_;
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
