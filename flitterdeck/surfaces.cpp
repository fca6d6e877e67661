/*
 * Creates the palette and the surfaces the tests blit with, and refills the picture surfaces after
 * a loss. A picture name is looked up among the built-in bitmaps and then as a file, decoded to a
 * LoadedPicture, and sampled onto a surface through a drawing context. Palettes take the same name
 * lookup but read the colour table directly. initDirectDraw builds the objects into the state in
 * order and leaves through failExit at the first failure; restoreAll needs all four surfaces to
 * exist already.
 */
#include "flitterdeck/surfaces.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "flitterdeck/resources/pictures.h"
#include "flitterdeck/startup.h"
#include "flitterdeck/texts.h"
#include "platform/geometry/picture.h"
#include "support/bmp_file.h"
#include "support/file_names.h"

namespace flitterdeck {

using platform::BlitResult;
using platform::BlitSurface;
using platform::Colour;
using platform::DD_OK;
using platform::DrawContext;

namespace {

// Adds no newline, so the text has to bring its own.
void debugOutput(const char* text) { std::fprintf(stderr, "flitterdeck: %s", text); }

// The decoded picture as colours; null (the reason on standard error) when
// the file was refused, so a damaged picture takes the missing-picture path.
std::unique_ptr<LoadedPicture> fromDecoded(bool decoded, const platform::Picture& rgb, const std::string& why) {
    if (!decoded) {
        std::fprintf(stderr, "flitterdeck: %s\n", why.c_str());
        return nullptr;
    }
    auto picture = std::make_unique<LoadedPicture>();
    picture->width = rgb.width;
    picture->height = rgb.height;
    // The size_t cast comes before the multiplication, so the product is not computed in int. Each
    // colour is then built from three consecutive bytes: pixel 2 uses bytes 6, 7 and 8.
    picture->colours.resize(static_cast<size_t>(rgb.width) * rgb.height);
    for (size_t i = 0; i < picture->colours.size(); ++i)
        picture->colours[i] = platform::rgb(rgb.pixels[3 * i], rgb.pixels[3 * i + 1], rgb.pixels[3 * i + 2]);
    return picture;
}

// A built-in picture is a packed bitmap; the decoder wants a file, so it
// gets the 14-byte file header in front.
std::unique_ptr<LoadedPicture> decodeResource(const BitmapResource& r) {
    // A bitmap information header takes 40 bytes, so a smaller resource cannot hold one. This
    // refusal prints nothing, unlike one by the decoder.
    if (r.size < 40) return nullptr;
    const std::vector<unsigned char> file = support::bmpFileOf(r.dib, r.size);
    platform::Picture rgb;
    std::string why;
    const bool decoded = platform::decodePicture(file.data(), file.size(), 3, rgb, why);
    return fromDecoded(decoded, rgb, why);
}

// The part (x, y, width, height) of the picture sampled onto outWidth x
// outHeight colours, each taking the picture pixel it falls on; outside the
// picture is black.
std::vector<Colour> samplePart(const LoadedPicture& p, int x, int y, int width, int height, int outWidth,
                               int outHeight) {
    std::vector<Colour> out(static_cast<size_t>(outWidth) * outHeight);
    for (int row = 0; row < outHeight; ++row) {
        // Integer division rounds down, so enlarging repeats pixels and shrinking skips them: 64
        // picture rows onto 128 lines give rows 0, 0, 1, 1 and so on, onto 32 lines rows 0, 2, 4.
        const int py = y + row * height / outHeight;
        for (int col = 0; col < outWidth; ++col) {
            const int px = x + col * width / outWidth;
            const bool inside = px >= 0 && py >= 0 && px < p.width && py < p.height;
            out[static_cast<size_t>(row) * outWidth + col] =
                inside ? p.colours[static_cast<size_t>(py) * p.width + px] : 0;
        }
    }
    return out;
}

// A width or height of 0 keeps the picture's own, each on its own, so proportions may change: 128
// x 64 asked for as 64 x 0 becomes 64 x 64. Null passes through, which lets callers hand over a
// failed decode unchecked.
std::unique_ptr<LoadedPicture> scaled(std::unique_ptr<LoadedPicture> p, int width, int height) {
    if (!p || ((width == 0 || width == p->width) && (height == 0 || height == p->height))) return p;
    auto out = std::make_unique<LoadedPicture>();
    out->width = width ? width : p->width;
    out->height = height ? height : p->height;
    out->colours = samplePart(*p, 0, 0, p->width, p->height, out->width, out->height);
    return out;
}

}  // namespace

// A built-in picture wins over a file of the same name, but one that cannot be decoded falls
// through to the file. Null means that no name was given or that neither source gave a picture.
std::unique_ptr<LoadedPicture> loadPicture(const char* name, int width, int height) {
    if (!name) return nullptr;
    if (const BitmapResource* r = findBitmapResource(name)) {
        if (auto p = decodeResource(*r)) return scaled(std::move(p), width, height);
    }
    const std::string path = support::resolveFileName(name);
    platform::Picture rgb;
    std::string why;
    const bool decoded = platform::readPicture(path.c_str(), 3, rgb, why);
    return scaled(fromDecoded(decoded, rgb, why), width, height);
}

// Samples the chosen part over the whole surface, so nothing of the old contents stays. The result
// is that of GetDC; E_FAIL stands for a null surface or picture.
BlitResult DDCopyBitmap(BlitSurface* surface, const LoadedPicture* picture, int x, int y, int width, int height) {
    if (!surface || !picture) return platform::E_FAIL;
    surface->Restore();
    // 0 means the picture's full size, not what is left beyond x or y. With x = 10 and a surface
    // as wide as the picture, the last 10 columns fall outside it and turn black.
    if (width == 0) width = picture->width;
    if (height == 0) height = picture->height;
    int surfaceWidth = 0, surfaceHeight = 0;
    surface->GetSurfaceDesc(&surfaceWidth, &surfaceHeight);
    DrawContext* dc = nullptr;
    const BlitResult r = surface->GetDC(&dc);
    if (r == DD_OK) {
        // The picture part scaled onto the whole surface.
        const std::vector<Colour> colours = samplePart(*picture, x, y, width, height, surfaceWidth, surfaceHeight);
        dc->putColours(0, 0, surfaceWidth, surfaceHeight, colours.data());
        surface->ReleaseDC(dc);
    }
    return r;
}

// The surface takes its size from the picture after scaling, so the copy below is pixel for pixel.
// Null when the picture cannot be loaded or the surface cannot be created.
std::unique_ptr<BlitSurface> DDLoadBitmap(platform::BlitDevice& device, const char* name, int width, int height) {
    const std::unique_ptr<LoadedPicture> picture = loadPicture(name, width, height);
    if (!picture) return nullptr;
    platform::SurfaceDesc desc;
    desc.flags = platform::DDSD_CAPS | platform::DDSD_HEIGHT | platform::DDSD_WIDTH;
    desc.caps = platform::DDSCAPS_OFFSCREENPLAIN;
    desc.width = picture->width;
    desc.height = picture->height;
    std::unique_ptr<BlitSurface> surface;
    if (device.CreateSurface(desc, surface) != DD_OK) return nullptr;
    DDCopyBitmap(surface.get(), picture.get(), 0, 0, 0, 0);
    return surface;
}

// Decodes the picture afresh, as no decoded copy is kept. The surface keeps its size, and the
// picture is stretched to it if the two differ.
BlitResult reloadBitmap(BlitSurface* surface, const char* name) {
    const std::unique_ptr<LoadedPicture> picture = loadPicture(name, 0, 0);
    if (!picture) {
        debugOutput("handle is null\n");
        return platform::E_FAIL;
    }
    const BlitResult r = DDCopyBitmap(surface, picture.get(), 0, 0, 0, 0);
    if (r != DD_OK) debugOutput("ddcopybitmap failed\n");
    return r;
}

namespace {

// How many colours a bitmap header's table holds: none for a header too
// short or more than 8 bits per pixel, else the colours used (2 to the bit
// count when that is 0).
uint32_t colourCount(uint32_t headerSize, uint16_t bitCount, uint32_t used) {
    if (headerSize < 40 || bitCount > 8) return 0;
    // The cap keeps the count within the 256 palette entries. With 0 used, a 4-bit picture has 16
    // colours and an 8-bit one 256.
    return used ? std::min<uint32_t>(used, 256) : (1u << bitCount);
}

// The 3-3-2 colour cube.
void defaultPalette(platform::PaletteColour (&entries)[256]) {
    for (int i = 0; i < 256; ++i) {
        // Three bits of red, three of green and two of blue, each spread over 0 to 255. Index 37
        // has the parts 1, 1 and 1, which give 36, 36 and 85.
        entries[i].red = static_cast<uint8_t>(((i >> 5) & 7) * 255 / 7);
        entries[i].green = static_cast<uint8_t>(((i >> 2) & 7) * 255 / 7);
        entries[i].blue = static_cast<uint8_t>((i & 3) * 255 / 3);
    }
}

// The colour table of a built-in picture over the first entries.
void resourcePalette(const BitmapResource& r, platform::PaletteColour (&entries)[256]) {
    const uint32_t headerSize = support::readU32(r.dib);
    const uint32_t n = colourCount(headerSize, support::readU16(r.dib + 14), support::readU32(r.dib + 32));
    // Stops at the end of the resource even if the header promises more colours; the entries not
    // reached keep what the caller put there.
    for (uint32_t i = 0; i < n && headerSize + 4 * (i + 1) <= r.size; ++i) {
        const unsigned char* q = r.dib + headerSize + 4 * i;
        // The table stores blue, green, red and a spare byte, hence the reversed order.
        entries[i] = platform::PaletteColour{q[2], q[1], q[0]};
    }
}

// The 1024 bytes behind a BMP file's headers read straight into the
// entries; the table's colours are then turned from blue-green-red into
// red-green-blue. Nothing changes when the headers cannot be read.
void filePalette(const char* name, platform::PaletteColour (&entries)[256]) {
    const std::string path = support::resolveFileName(name);
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    unsigned char fileHeader[14], info[40], table[1024] = {};
    const bool headerRead = std::fread(fileHeader, 1, 14, f) == 14 && std::fread(info, 1, 40, f) == 40;
    const size_t tableBytes = headerRead ? std::fread(table, 1, sizeof table, f) : 0;
    std::fclose(f);
    if (!headerRead) return;
    // A short read replaces just the entries it covers whole: 50 bytes give 12 entries, and the
    // others stay as they were.
    for (size_t i = 0; i < tableBytes / 4; ++i)
        entries[i] = platform::PaletteColour{table[4 * i], table[4 * i + 1], table[4 * i + 2]};
    const uint32_t headerSize = support::readU32(info);
    const uint32_t n =
        headerSize == 40 ? colourCount(headerSize, support::readU16(info + 14), support::readU32(info + 32)) : 0;
    for (uint32_t i = 0; i < n; ++i) std::swap(entries[i].red, entries[i].blue);
}

}  // namespace

// The colour cube goes in first because a picture may supply fewer than 256 colours, or none. A
// null name leaves the plain cube, and a built-in name is not looked for as a file.
void paletteColours(const char* name, platform::PaletteColour (&entries)[256]) {
    defaultPalette(entries);
    if (!name) return;
    if (const BitmapResource* r = findBitmapResource(name)) {
        resourcePalette(*r, entries);
        return;
    }
    filePalette(name, entries);
}

// An unreadable picture still gives a palette, the colour cube; null comes back when the device
// refuses to create one.
std::unique_ptr<platform::BlitPalette> DDLoadPalette(platform::BlitDevice& device, const char* name) {
    platform::PaletteColour entries[256];
    paletteColours(name, entries);
    std::unique_ptr<platform::BlitPalette> palette;
    if (device.CreatePalette(platform::DDPCAPS_8BIT, entries, palette) != DD_OK) return nullptr;
    return palette;
}

// Finds the pixel value the surface uses for a colour by drawing it at (0, 0), reading the word
// back under a lock and putting the old pixel back. With CLR_INVALID nothing is drawn, and the
// value already at that corner is returned. A failed lock returns CLR_INVALID.
uint32_t matchColour(BlitSurface* surface, Colour colour) {
    bool saved = false;
    Colour savedColour = 0;
    DrawContext* dc = nullptr;
    if (colour != CLR_INVALID && surface->GetDC(&dc) == DD_OK) {
        savedColour = dc->getPixel(0, 0);
        dc->setPixel(0, 0, colour);
        saved = true;
        surface->ReleaseDC(dc);
    }
    uint32_t word = 0;
    int bits = 0;
    BlitResult r;
    // Retries without a pause while the surface is busy; any other result ends the loop.
    while ((r = surface->Lock(&word, &bits)) == platform::DDERR_WASSTILLDRAWING) {
    }
    uint32_t value = CLR_INVALID;
    if (r == DD_OK) {
        // Keeps the low bits that belong to one pixel: at 16 bits, 0x1234F800 becomes 0xF800. 32
        // bits are handled apart because shifting a 32-bit value by 32 is undefined.
        value = bits >= 32 ? word : (word & ((1u << bits) - 1));
        surface->Unlock();
    }
    if (saved && surface->GetDC(&dc) == DD_OK) {
        dc->setPixel(0, 0, savedColour);
        surface->ReleaseDC(dc);
    }
    return value;
}

// Both ends of the key range are the same value, so one colour alone is left out when this surface
// is the source of a keyed blit.
BlitResult setColourKey(BlitSurface* surface, Colour colour) {
    const uint32_t v = matchColour(surface, colour);
    return surface->SetColorKey(platform::DDCKEY_SRCBLT, v, v);
}

// Stops at the first surface that cannot be restored and returns its code. The two picture
// surfaces are drawn again because restoring brings back the memory, not the contents; a failed
// reload is reported on standard error but does not change the result.
BlitResult restoreAll(FlitterdeckState& s) {
    if (BlitResult r = s.primarySurface->Restore()) return r;
    if (BlitResult r = s.tileSurface->Restore()) return r;
    if (BlitResult r = s.pictureSurface->Restore()) return r;
    reloadBitmap(s.pictureSurface.get(), "B256x256");
    if (BlitResult r = s.systemSurface->Restore()) return r;
    reloadBitmap(s.tileSurface.get(), "B128x64");
    return DD_OK;
}

// Needs the window, the chosen driver and systemSide set beforehand. On failure failExit has
// already released the objects made so far, so dd no longer refers to a device and each failing
// step must return at once.
bool initDirectDraw(FlitterdeckState& s) {
    auto fail = [&s](const std::string& text) {
        setErrorText(s, text.c_str());
        return failExit(s);
    };
    const DriverEntry& driver = s.driverTable[s.driverIndex];
    if (s.ws->blitter().DirectDrawCreate(driver.hasIdentity ? &driver.identity : nullptr, s.directDraw) != DD_OK)
        return fail("DirectDrawCreate FAILED");
    platform::BlitDevice& dd = *s.directDraw;
    // DirectDraw wants the cooperative level set before any surface is created.
    if (const BlitResult r =
            dd.SetCooperativeLevel(*s.window, platform::DDSCL_FULLSCREEN | platform::DDSCL_EXCLUSIVE))
        return fail(cooperativeLevelFailure(r));

    platform::SurfaceDesc primary;
    primary.flags = platform::DDSD_CAPS;
    primary.caps = platform::DDSCAPS_PRIMARYSURFACE | platform::DDSCAPS_3DDEVICE;
    if (dd.CreateSurface(primary, s.primarySurface) != DD_OK) return fail("CreateSurface failed");

    // The state owns the palette and the surface is handed a plain pointer, so the palette has to
    // stay until the primary surface is gone; releaseObjects frees them in that order.
    s.palette = DDLoadPalette(dd, "B128x64");
    if (!s.palette) return fail("DDLoadPalette failed");
    s.primarySurface->SetPalette(s.palette.get());  // only an 8-bit display takes it

    s.tileSurface = DDLoadBitmap(dd, "B128x64", 0, 0);
    if (!s.tileSurface) return fail("DDLoadBitmap 1 FAILED");
    s.pictureSurface = DDLoadBitmap(dd, "B256x256", 0, 0);
    if (!s.pictureSurface) return fail("DDLoadBitmap 2 FAILED");

    platform::SurfaceDesc system;
    system.flags = platform::DDSD_CAPS | platform::DDSD_HEIGHT | platform::DDSD_WIDTH;
    system.caps = platform::DDSCAPS_SYSTEMMEMORY;
    system.width = s.systemSide;
    system.height = s.systemSide;
    if (dd.CreateSurface(system, s.systemSurface) != DD_OK) return fail(systemMemoryFailure(s.screenBits));

    // The keys are set after the pictures are loaded, and matchColour puts back the corner pixel
    // it borrows. Black parts of both pictures are then skipped in source-keyed blits.
    setColourKey(s.tileSurface.get(), platform::rgb(0, 0, 0));
    setColourKey(s.pictureSurface.get(), platform::rgb(0, 0, 0));
    s.fillColour = 0;
    return true;
}

}  // namespace flitterdeck
