// Blit surfaces in the shape of the DirectDraw interface the blit speed test
// is written against: a list of display drivers, a device per driver, the
// program's window as the primary surface, off-screen ("video memory") and
// system-memory surfaces, a palette, plain, stretched and colour-filled
// blits, the vertical-blank wait, drawing contexts on surfaces, locks and
// colour keys. The X11 back end (platform/x11/blit) maps them to pixmaps,
// XRender, MIT-SHM and Present; the null back end (platform/null) keeps
// surfaces in memory and records every call.
//
// Every call returns a result code of blit_types.h (DD_OK on success). A
// call sends its requests and nothing more: no flush, sync or allocation of
// its own, except where it needs the display's answer (a lock, a failed
// creation, the vertical-blank wait). Surfaces, palettes and devices of one
// back end work only with each other: a surface of another one is refused
// with DDERR_INVALIDOBJECT.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ws/blit_types.h"
#include "platform/ws/canvas2d.h"

namespace platform {

namespace ws {
class MainWindow;
}

// Called once per display driver (the primary one first, with no identity)
// until it returns false.
using DriverCallback = std::function<bool(const DriverIdentity* identity, const char* description, const char* name)>;

struct DriverCaps {
    bool render = false;        // stretched blits
    bool sharedMemory = false;  // system-memory surfaces shared with the display
    bool present = false;       // vertical-blank wait
};

// The frames a device's primary surface handed to a compositor and what
// became of them (a back end that composes no frames has none).
struct FrameCounts {
    uint64_t committed = 0;  // frames committed
    uint64_t presented = 0;  // of those, shown
    uint64_t discarded = 0;  // replaced by a later one before they were shown
    double refreshHz = 0;    // the refresh measured from the presentations' times, 0 before two
};

struct SurfaceDesc {
    uint32_t flags = 0;  // DDSD_*
    uint32_t caps = 0;   // DDSCAPS_*
    int width = 0, height = 0;
};

class BlitPalette {
public:
    virtual ~BlitPalette() = default;
};

class BlitSurface {
public:
    virtual ~BlitSurface() = default;
    BlitSurface(const BlitSurface&) = delete;
    BlitSurface& operator=(const BlitSurface&) = delete;

    // Copies srcRect of source (the whole source when null) to (x, y).
    virtual BlitResult BltFast(int x, int y, BlitSurface* source, const BlitRect* srcRect, uint32_t flags) = 0;
    // Copies srcRect of source onto destRect, stretched when the sizes
    // differ; with DDBLT_COLORFILL fills destRect with fillColour, a pixel
    // value of this surface's format (at 8 bits per pixel an entry of the
    // attached palette). Null rectangles mean whole surfaces.
    virtual BlitResult Blt(const BlitRect* destRect, BlitSurface* source, const BlitRect* srcRect, uint32_t flags,
                           uint32_t fillColour) = 0;
    // A drawing context on the surface, with the device's palette selected;
    // valid until ReleaseDC.
    virtual BlitResult GetDC(DrawContext** dc) = 0;
    virtual BlitResult ReleaseDC(DrawContext* dc) = 0;
    // Reads the first 32-bit word of the surface's memory (pixels packed
    // from (0, 0) on, low bits first) and the surface's bits per pixel.
    virtual BlitResult Lock(uint32_t* firstWord, int* rgbBitCount) = 0;
    virtual BlitResult Unlock() = 0;
    virtual BlitResult Restore() = 0;
    virtual BlitResult SetColorKey(uint32_t flags, uint32_t lowValue, uint32_t highValue) = 0;
    virtual BlitResult GetSurfaceDesc(int* width, int* height) = 0;
    // Attaches a palette to the primary surface (where the display shows one).
    virtual BlitResult SetPalette(BlitPalette* palette) = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual uint32_t colourKey() const = 0;
    virtual bool hasColourKey() const = 0;

    // Whether other is a surface of the same back end, the only kind a blit
    // takes (one comparison, cheap enough for every blit).
    bool sameFamily(const BlitSurface* other) const { return other && other->family_ == family_; }

protected:
    // family: an address only this back end's surfaces use.
    explicit BlitSurface(const void* family) : family_(family) {}

private:
    const void* family_;
};

class BlitDevice {
public:
    virtual ~BlitDevice() = default;

    virtual BlitResult GetCaps(DriverCaps* driver, DriverCaps* emulation) = 0;
    // Full-screen exclusive access through the window: the window must be
    // shown and cover the screen; one window per device.
    virtual BlitResult SetCooperativeLevel(ws::MainWindow& window, uint32_t flags) = 0;
    // DDSCAPS_PRIMARYSURFACE: the window (SetCooperativeLevel first);
    // DDSCAPS_SYSTEMMEMORY: memory of the program; otherwise off-screen
    // memory of the display. Width and height from the description
    // (DDSD_WIDTH, DDSD_HEIGHT), the window's for the primary.
    virtual BlitResult CreateSurface(const SurfaceDesc& desc, std::unique_ptr<BlitSurface>& surface) = 0;
    virtual BlitResult CreatePalette(uint32_t caps, const PaletteColour entries[256],
                                     std::unique_ptr<BlitPalette>& palette) = 0;
    // Blocks until the next vertical blank begins.
    virtual BlitResult WaitForVerticalBlank(uint32_t flags) = 0;
    // The primary surface's frames so far; false where the display takes
    // no frames (the X server draws into the window as it goes).
    virtual bool frameCounts(FrameCounts& counts) const {
        (void)counts;
        return false;
    }

    virtual int bitsPerPixel() const = 0;
};

namespace ws {

// The blit side of a window system: its display drivers and their devices.
class Blitter {
public:
    virtual ~Blitter() = default;
    virtual BlitResult DirectDrawEnumerate(const DriverCallback& callback) = 0;
    // The device of a display driver (null identity: the primary one).
    virtual BlitResult DirectDrawCreate(const DriverIdentity* identity, std::unique_ptr<BlitDevice>& device) = 0;
    // The screen a driver draws on, as WindowRequest::screen and
    // WindowSystem::screenFactsOf take it.
    virtual int driverScreen(const DriverIdentity* identity) = 0;
};

}  // namespace ws
}  // namespace platform
