// The blit objects of a run and the picture utilities that fill them:
// initDirectDraw makes the device, the primary surface, the palette, the
// two picture surfaces and the system-memory surface; restoreAll brings the
// surfaces and their pictures back after a loss.
#pragma once
#include <memory>
#include <vector>

#include "flitterdeck/state.h"
#include "platform/ws/blitter.h"

namespace flitterdeck {

constexpr platform::Colour CLR_INVALID = 0xFFFFFFFFu;

// A picture loaded into memory: width x height colours (0x00BBGGRR), top
// row first.
struct LoadedPicture {
    int width = 0, height = 0;
    std::vector<platform::Colour> colours;
};

// Loads the picture of that name: the built-in one (name ignoring case),
// else a BMP file of that name. Width and height other than 0 scale it.
// Null when neither exists or the file is not a picture.
std::unique_ptr<LoadedPicture> loadPicture(const char* name, int width, int height);

// Makes every blit object; false after failExit when one cannot be made.
bool initDirectDraw(FlitterdeckState& s);

std::unique_ptr<platform::BlitSurface> DDLoadBitmap(platform::BlitDevice& device, const char* name, int width,
                                                    int height);
platform::BlitResult reloadBitmap(platform::BlitSurface* surface, const char* name);
// Copies the (x, y, width, height) part of the picture, scaled, onto the
// whole surface; width and height 0 mean the picture's own.
platform::BlitResult DDCopyBitmap(platform::BlitSurface* surface, const LoadedPicture* picture, int x, int y,
                                  int width, int height);

// The 256 colours of a palette: a 3-3-2 colour cube, with the colour table
// of the named picture (built-in first, then a BMP file) over it.
void paletteColours(const char* name, platform::PaletteColour (&entries)[256]);
std::unique_ptr<platform::BlitPalette> DDLoadPalette(platform::BlitDevice& device, const char* name);

// The pixel value the colour becomes on the surface (CLR_INVALID: the
// pixel now at (0, 0)); CLR_INVALID when the surface cannot be locked.
uint32_t matchColour(platform::BlitSurface* surface, platform::Colour colour);
platform::BlitResult setColourKey(platform::BlitSurface* surface, platform::Colour colour);

// Restores every surface and reloads both pictures; DD_OK, or the code of
// the first restore that failed.
platform::BlitResult restoreAll(FlitterdeckState& s);

}  // namespace flitterdeck
