// The blit objects of a run on a real X server: the three kinds of surface,
// pictures loaded into surfaces (built in or from files), palettes, colour
// matching and keys, and restoreAll bringing the pictures back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "flitterdeck/drivers.h"
#include "flitterdeck/measures.h"
#include "flitterdeck/startup.h"
#include "flitterdeck/surfaces.h"
#include "flitterdeck/tests/work_folder.h"
#include "flitterdeck/tests/display/x11_test_system.h"
#include "flitterdeck/texts.h"
#include "platform/x11/blit.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/tests/surface_pixels.h"
#include "platform/x11/display.h"
#include "platform/x11/tests/shown_colour.h"
#include "platform/x11/window.h"
#include "support/bmp_file.h"

namespace flitterdeck {
namespace {

using platform::BlitSurface;
using platform::DD_OK;

// A BMP file: 8 bits per pixel with the given colour table, or 24 bits per
// pixel when the table is empty; pixels given top row first.
void writeBmp(const char* path, int w, int h, const std::vector<uint32_t>& table, const std::vector<uint32_t>& pixels) {
    support::BmpInfo info;
    info.width = w;
    info.height = h;
    info.bitCount = table.empty() ? 24 : 8;
    info.imageBytes = support::bmpRowStride(w, info.bitCount) * static_cast<uint32_t>(h);
    info.pixelsPerMetre = 2835;
    info.coloursUsed = static_cast<uint32_t>(table.size());
    const std::vector<uint8_t> file = support::bmpFile(info, table, [&](int y, uint8_t* row) {
        for (int x = 0; x < w; ++x)
            support::storeBmpPixel(row, x, info.bitCount, pixels[static_cast<size_t>(y) * w + x]);
    });
    ASSERT_TRUE(support::writeFileBytes(path, file)) << path;
}

class SurfacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(x11TestSystem(), nullptr);  // the display, as Flitterdeck opens it
        s_.ws = x11TestSystem();
        ASSERT_FALSE(folder_.path().empty());
        platform::clearBlitFailures();
        const platform::ScreenFacts screen = platform::screenFacts();
        s_.screenWidth = screen.width;
        s_.screenHeight = screen.height;
        s_.screenBits = screen.bitsPerPixel;
        s_.systemSide = systemSideFor(screen.width, screen.height);
        s_.unattended = true;
        recordDriver(s_, nullptr, "primary", "display");
        auto window = std::make_unique<platform::ProgramWindow>(0, 0, screen.width, screen.height, kWindowTitle);
        xwindow_ = window.get();
        s_.window = std::move(window);
        s_.window->show();
        s_.window->waitUntilMapped();
        ASSERT_TRUE(initDirectDraw(s_)) << s_.errorText;
    }
    void TearDown() override {
        releaseAll(s_);
        s_.window.reset();
    }
    static platform::Colour pixelAt(BlitSurface& surface, int x, int y) {
        platform::DrawContext* dc = nullptr;
        EXPECT_EQ(surface.GetDC(&dc), DD_OK);
        const platform::Colour c = dc->getPixel(x, y);
        surface.ReleaseDC(dc);
        return c;
    }
    // The pixel a fill of the value writes: at 8 bits per pixel the value
    // names a palette entry.
    uint32_t filled(uint32_t value) const {
        if (s_.screenBits == 8) return static_cast<uint32_t>(x11(*s_.palette).pixel(static_cast<int>(value & 0xFF)));
        return s_.screenBits >= 32 ? value : value & ((1u << s_.screenBits) - 1);
    }
    static void fill(BlitSurface& surface, uint32_t value) {
        ASSERT_EQ(surface.Blt(nullptr, nullptr, nullptr, platform::DDBLT_COLORFILL | platform::DDBLT_WAIT, value), DD_OK);
    }

    WorkFolder folder_{"flitterdeck-surfaces"};
    FlitterdeckState s_;
    platform::ProgramWindow* xwindow_ = nullptr;
};

TEST_F(SurfacesTest, EachKindOfSurfaceAndTheDescriptionsThatAreRefused) {
    using platform::SurfaceDesc;
    platform::BlitDevice& dd = *s_.directDraw;
    constexpr uint32_t kSized = platform::DDSD_CAPS | platform::DDSD_WIDTH | platform::DDSD_HEIGHT;
    struct Refused {
        SurfaceDesc desc;
        const char* why;
    };
    const Refused refused[] = {
        {{platform::DDSD_WIDTH | platform::DDSD_HEIGHT, platform::DDSCAPS_OFFSCREENPLAIN, 8, 8}, "no caps flag"},
        {{platform::DDSD_CAPS, platform::DDSCAPS_OFFSCREENPLAIN, 8, 8}, "no size flags"},
        {{kSized, platform::DDSCAPS_OFFSCREENPLAIN, 0, 8}, "no width"},
        {{kSized, platform::DDSCAPS_OFFSCREENPLAIN, 8, 32768}, "too tall"},
        {{kSized, platform::DDSCAPS_SYSTEMMEMORY, -1, 8}, "negative width"},
    };
    for (const Refused& r : refused) {
        std::unique_ptr<BlitSurface> surface;
        EXPECT_EQ(dd.CreateSurface(r.desc, surface), platform::DDERR_INVALIDPARAMS) << r.why;
        EXPECT_EQ(surface, nullptr) << r.why;
    }
    std::unique_ptr<platform::BlitDevice> fresh;
    ASSERT_EQ(platform::X11BlitDevice::DirectDrawCreate(nullptr, fresh), DD_OK);
    std::unique_ptr<BlitSurface> primary;
    EXPECT_EQ(fresh->CreateSurface({platform::DDSD_CAPS, platform::DDSCAPS_PRIMARYSURFACE}, primary),
              platform::DDERR_NOCOOPERATIVELEVELSET);

    // The window, a pixmap with its picture, a shared image.
    EXPECT_EQ(x11(*s_.primarySurface).xDrawable(), xwindow_->xid());
    EXPECT_EQ(s_.primarySurface->width(), s_.screenWidth);
    EXPECT_NE(x11(*s_.tileSurface).xDrawable(), 0u);
    EXPECT_NE(x11(*s_.tileSurface).xPicture(), 0u);
    EXPECT_EQ(x11(*s_.tileSurface).xImage(), nullptr);
    platform::X11BlitSurface& system = x11(*s_.systemSurface);
    EXPECT_EQ(system.xDrawable(), 0u);
    ASSERT_NE(system.xImage(), nullptr);
    EXPECT_TRUE(system.xShared());

    // A stretch from system memory into system memory goes through a pixmap
    // on each side: the right half of an 8 x 8 picture (value b) onto the
    // part of a cleared 8 x 8 picture from (2, 2) on.
    const int bits = s_.screenBits;
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    const uint32_t a = 0x00123456u & mask, b = 0x00654321u & mask;
    std::unique_ptr<BlitSurface> from, to;
    ASSERT_EQ(dd.CreateSurface({kSized, platform::DDSCAPS_SYSTEMMEMORY, 8, 8}, from), DD_OK);
    ASSERT_EQ(dd.CreateSurface({kSized, platform::DDSCAPS_SYSTEMMEMORY, 8, 8}, to), DD_OK);
    fill(*from, a);
    const platform::BlitRect rightHalf{4, 0, 8, 8};
    ASSERT_EQ(from->Blt(&rightHalf, nullptr, nullptr, platform::DDBLT_COLORFILL, b), DD_OK);
    fill(*to, 0);
    const platform::BlitRect src{4, 0, 8, 4}, dest{2, 2, 8, 8};
    ASSERT_EQ(to->Blt(&dest, from.get(), &src, platform::DDBLT_WAIT, 0), DD_OK);
    using platform::testing::imagePixel;
    EXPECT_EQ(imagePixel(x11(*to), 1, 1), filled(0));
    EXPECT_EQ(imagePixel(x11(*to), 2, 2), filled(b));
    EXPECT_EQ(imagePixel(x11(*to), 7, 7), filled(b));
    EXPECT_EQ(imagePixel(x11(*to), 7, 1), filled(0));
}

TEST_F(SurfacesTest, PicturesAreLoadedAndRestoreAllBringsThemBack) {
    ASSERT_EQ(s_.tileSurface->width(), 128);
    ASSERT_EQ(s_.tileSurface->height(), 64);
    ASSERT_EQ(s_.pictureSurface->width(), 256);
    EXPECT_EQ(s_.systemSurface->width(), s_.screenWidth);
    EXPECT_EQ(s_.systemSurface->height(), s_.screenWidth);
    EXPECT_TRUE(x11(*s_.systemSurface).systemMemory());
    // The tiles' corners are background, their middles picture.
    EXPECT_EQ(pixelAt(*s_.tileSurface, 1, 1), 0u);
    EXPECT_EQ(pixelAt(*s_.tileSurface, 127, 63), 0u);
    const platform::Colour tile = pixelAt(*s_.tileSurface, 30, 30);
    const platform::Colour picture = pixelAt(*s_.pictureSurface, 100, 60);
    EXPECT_NE(tile, 0u);
    EXPECT_NE(picture, 0u);

    fill(*s_.tileSurface, 0);
    fill(*s_.pictureSurface, 0);
    ASSERT_EQ(pixelAt(*s_.tileSurface, 30, 30), 0u);
    EXPECT_EQ(restoreAll(s_), DD_OK);
    EXPECT_EQ(pixelAt(*s_.tileSurface, 30, 30), tile);
    EXPECT_EQ(pixelAt(*s_.pictureSurface, 100, 60), picture);

    platform::injectBlitFailure(platform::BlitCall::Restore, platform::DDERR_SURFACELOST, 2);
    EXPECT_EQ(restoreAll(s_), platform::DDERR_SURFACELOST);  // the picture surface's restore
}

TEST_F(SurfacesTest, MatchColourAndColourKeys) {
    EXPECT_TRUE(s_.tileSurface->hasColourKey());
    EXPECT_EQ(s_.tileSurface->colourKey(), 0u);
    EXPECT_EQ(s_.pictureSurface->colourKey(), 0u);

    BlitSurface& tiles = *s_.tileSurface;
    fill(tiles, 5);
    EXPECT_EQ(matchColour(&tiles, platform::rgb(0, 0, 0)), 0u);
    EXPECT_EQ(matchColour(&tiles, CLR_INVALID), filled(5));  // the pixel as it is
    const uint32_t white = matchColour(&tiles, platform::rgb(255, 255, 255));
    if (s_.screenBits == 32) {
        EXPECT_EQ(white, 0x00FFFFFFu);
    }
    if (s_.screenBits == 16) {
        EXPECT_EQ(white, 0xFFFFu);
    }
    if (s_.screenBits == 8) {
        // An entry of the palette's own colormap, or the screen's colour
        // nearest to white: white either way.
        platform::testing::ShownRgb c;
        ASSERT_TRUE(platform::testing::colourInWindowColormap(xwindow_->xid(), white, c));
        EXPECT_EQ(c.red + c.green + c.blue, 3 * 255) << "white is in the palette";
    }
    EXPECT_EQ(matchColour(&tiles, CLR_INVALID), filled(5));  // put back afterwards

    platform::injectBlitFailure(platform::BlitCall::Lock, platform::DDERR_SURFACELOST);
    EXPECT_EQ(matchColour(&tiles, platform::rgb(0, 0, 0)), CLR_INVALID);
}

TEST_F(SurfacesTest, PicturesFromResourcesOrFilesAndPalettes) {
    EXPECT_EQ(DDLoadBitmap(*s_.directDraw, "no such picture", 0, 0), nullptr);
    auto byName = DDLoadBitmap(*s_.directDraw, "b128X64", 0, 0);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->width(), 128);

    writeBmp("Stripes.bmp", 3, 2, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFFFF});
    auto fromFile = DDLoadBitmap(*s_.directDraw, "stripes.BMP", 0, 0);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->width(), 3);
    EXPECT_EQ(fromFile->height(), 2);
    if (s_.screenBits != 8) {
        EXPECT_EQ(pixelAt(*fromFile, 0, 0), platform::rgb(255, 0, 0));
        EXPECT_EQ(pixelAt(*fromFile, 2, 0), platform::rgb(0, 0, 255));
        EXPECT_EQ(pixelAt(*fromFile, 1, 1), platform::rgb(0, 0, 0));
    }
    auto scaled = DDLoadBitmap(*s_.directDraw, "Stripes.bmp", 6, 4);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->width(), 6);
    EXPECT_EQ(reloadBitmap(scaled.get(), "missing"), platform::E_FAIL);
    // A picture cut short of what its header says is refused like a
    // missing one, not drawn with made-up pixels.
    std::filesystem::resize_file("Stripes.bmp", 60);
    EXPECT_EQ(DDLoadBitmap(*s_.directDraw, "Stripes.bmp", 0, 0), nullptr);
    EXPECT_EQ(DDCopyBitmap(nullptr, nullptr, 0, 0, 0, 0), platform::E_FAIL);

    platform::PaletteColour entries[256];
    paletteColours(nullptr, entries);
    EXPECT_EQ(entries[0].red + entries[0].green + entries[0].blue, 0);
    EXPECT_EQ(entries[0xFF].red, 255);
    EXPECT_EQ(entries[0xE0].red, 255);
    EXPECT_EQ(entries[0xE0].green, 0);
    EXPECT_EQ(entries[0x1C].green, 255);
    EXPECT_EQ(entries[0x03].blue, 255);
    EXPECT_EQ(entries[0x01].blue, 85);
    paletteColours("B128x64", entries);
    EXPECT_EQ(entries[0].red + entries[0].green + entries[0].blue, 0);
    EXPECT_NE(entries[1].red + entries[1].green + entries[1].blue, 0);
    writeBmp("Table.bmp", 2, 1, {0x102030, 0x405060}, {0, 1});
    paletteColours("Table.bmp", entries);
    EXPECT_EQ(entries[0].red, 0x10);
    EXPECT_EQ(entries[0].green, 0x20);
    EXPECT_EQ(entries[0].blue, 0x30);
    EXPECT_EQ(entries[1].red, 0x40);
    EXPECT_EQ(entries[1].blue, 0x60);
}

TEST_F(SurfacesTest, FillsWriteTheValueAsAPixel) {
    // At 8 bits per pixel a fill value names a palette entry; in other
    // modes it is a pixel value of the display's format.
    BlitSurface& primary = *s_.primarySurface;
    const uint32_t value = s_.screenBits == 8 ? 0x01000000u + 77 : 0x00123456u;
    const platform::BlitRect band{0, 40, 64, 50};
    ASSERT_EQ(primary.Blt(&band, nullptr, nullptr, platform::DDBLT_COLORFILL | platform::DDBLT_WAIT, value), DD_OK);
    uint32_t word = 0;
    int bits = 0;
    const platform::BlitRect whole{0, 0, s_.screenWidth, s_.screenHeight};
    ASSERT_EQ(primary.Blt(&whole, nullptr, nullptr, platform::DDBLT_COLORFILL, 0), DD_OK);
    ASSERT_EQ(primary.Blt(&band, nullptr, nullptr, platform::DDBLT_COLORFILL, value), DD_OK);
    // Copy the band's first pixel to (0, 0), where a lock reads it.
    const platform::BlitRect one{0, 40, 1, 41};
    ASSERT_EQ(primary.BltFast(0, 0, &primary, &one, platform::DDBLTFAST_WAIT), DD_OK);
    ASSERT_EQ(primary.Lock(&word, &bits), DD_OK);
    primary.Unlock();
    EXPECT_EQ(bits, s_.screenBits);
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // Entry 77 is pixel 77 where the palette has a colormap of its own.
    const uint32_t pixel = bits == 8 ? static_cast<uint32_t>(x11(*s_.palette).pixel(77)) : value;
    EXPECT_EQ(word & mask, pixel & mask);
}

// Every way a colour reaches the screen, read back through the window's
// colormap (on a DirectColor screen a pixel packed for another colormap
// reads back as another colour): a picture copied from a pixmap, the same
// picture stretched (XRender) and sent from system memory (MIT-SHM), a fill,
// and a brush on the primary surface's drawing context. At 8 bits per pixel
// fills name palette entries and pictures take the palette's nearest
// colours, which the tests above check.
TEST_F(SurfacesTest, ColoursShowOnScreenThroughTheWindowsColormap) {
    if (s_.screenBits == 8) GTEST_SKIP() << "colours are palette entries";
    struct Known {
        const char* name;
        uint8_t r, g, b;
    };
    const Known known[] = {{"grey", 128, 128, 128}, {"cyan", 0, 255, 255},    {"yellow", 255, 255, 0},
                           {"dark red", 128, 0, 0}, {"white", 255, 255, 255}, {"orange", 255, 160, 32}};
    const int n = static_cast<int>(sizeof known / sizeof known[0]);
    std::vector<uint32_t> pixels(4 * n * 4);
    for (int i = 0; i < 4 * n * 4; ++i) {
        const Known& k = known[(i % (4 * n)) / 4];
        pixels[i] = static_cast<uint32_t>(k.r) << 16 | static_cast<uint32_t>(k.g) << 8 | k.b;
    }
    writeBmp("Known.bmp", 4 * n, 4, {}, pixels);
    auto picture = DDLoadBitmap(*s_.directDraw, "Known.bmp", 0, 0);
    ASSERT_NE(picture, nullptr);
    BlitSurface& primary = *s_.primarySurface;
    const platform::BlitRect whole{0, 0, 4 * n, 4};
    ASSERT_EQ(primary.BltFast(0, 40, picture.get(), &whole, platform::DDBLTFAST_WAIT), DD_OK);
    const platform::BlitRect doubled{0, 50, 8 * n, 58};
    ASSERT_EQ(primary.Blt(&doubled, picture.get(), &whole, platform::DDBLT_WAIT, 0), DD_OK);
    ASSERT_EQ(s_.systemSurface->Blt(&whole, picture.get(), &whole, platform::DDBLT_WAIT, 0), DD_OK);
    ASSERT_EQ(primary.BltFast(0, 60, s_.systemSurface.get(), &whole, platform::DDBLTFAST_WAIT), DD_OK);
    platform::DrawContext* dc = nullptr;
    ASSERT_EQ(primary.GetDC(&dc), DD_OK);
    for (int k = 0; k < n; ++k) {
        const platform::BlitRect band{10 * k, 70, 10 * k + 8, 78};
        // A fill value is a pixel of the display's format: red, green and
        // blue make one only at 32 bits.
        if (s_.screenBits == 32) {
            const uint32_t value = static_cast<uint32_t>(known[k].r) << 16 | known[k].g << 8 | known[k].b;
            ASSERT_EQ(primary.Blt(&band, nullptr, nullptr, platform::DDBLT_COLORFILL | platform::DDBLT_WAIT, value),
                      DD_OK);
        }
        dc->fillRect(10 * k, 80, 10 * k + 8, 88, dc->createSolidBrush(platform::rgb(known[k].r, known[k].g, known[k].b)));
    }
    primary.ReleaseDC(dc);

    using platform::testing::showsColour;
    using platform::testing::shownColour;
    const Window w = xwindow_->xid();
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE(known[k].name);
        const platform::Colour want = platform::rgb(known[k].r, known[k].g, known[k].b);
        EXPECT_TRUE(showsColour(shownColour(w, 4 * k + 1, 41), want)) << "picture";
        EXPECT_TRUE(showsColour(shownColour(w, 8 * k + 3, 53), want)) << "stretched picture";
        EXPECT_TRUE(showsColour(shownColour(w, 4 * k + 2, 62), want)) << "from system memory";
        if (s_.screenBits == 32) {
            EXPECT_TRUE(showsColour(shownColour(w, 10 * k + 4, 74), want)) << "fill";
        }
        EXPECT_TRUE(showsColour(shownColour(w, 10 * k + 4, 84), want)) << "brush";
    }
}

// At 8 bits per pixel a fill names a palette entry, and shows the colour a
// brush of that entry's red, green and blue shows, whether the palette has a
// colormap of its own (PseudoColor) or takes the screen's nearest colours.
TEST_F(SurfacesTest, AnEightBitFillShowsItsPaletteEntry) {
    if (s_.screenBits != 8) GTEST_SKIP() << "fills are pixel values";
    BlitSurface& primary = *s_.primarySurface;
    const int entries[] = {20, 77, 130, 200, 255};
    platform::DrawContext* dc = nullptr;
    ASSERT_EQ(primary.GetDC(&dc), DD_OK);
    for (int k = 0; k < 5; ++k) {
        const platform::BlitRect band{10 * k, 40, 10 * k + 8, 48};
        ASSERT_EQ(primary.Blt(&band, nullptr, nullptr, platform::DDBLT_COLORFILL | platform::DDBLT_WAIT,
                              0x01000000u + entries[k]),
                  DD_OK);
        const platform::PaletteColour& e = x11(*s_.palette).entry(entries[k]);
        dc->fillRect(10 * k, 50, 10 * k + 8, 58, dc->createSolidBrush(platform::rgb(e.red, e.green, e.blue)));
    }
    primary.ReleaseDC(dc);
    const Window w = xwindow_->xid();
    for (int k = 0; k < 5; ++k) {
        const platform::testing::ShownColour brush = platform::testing::shownColour(w, 10 * k + 4, 54);
        EXPECT_TRUE(platform::testing::showsColour(platform::testing::shownColour(w, 10 * k + 4, 44),
                                                   platform::rgb(brush.red, brush.green, brush.blue)))
            << "entry " << entries[k];
    }
}

}  // namespace
}  // namespace flitterdeck
