/*
 * Checks the null system's blitter by its effects: surfaces are filled, copied and stretched, and
 * pixels read back through a DrawContext show the result. The fixture gives each test a
 * full-screen window, a device bound to it, the primary surface and an 8x4 surface named tiles;
 * the device needs SetCooperativeLevel before it can make the primary. Refusals are checked by
 * their DirectDraw error codes.
 */
#include "platform/null/null_blitter.h"

#include <gtest/gtest.h>

#include "platform/null/null_window_system.h"

using namespace platform;
using platform::null::NullWindowSystem;

namespace {

// Flags the caps, width and height of a descriptor as given; the primary passes DDSD_CAPS alone
// and has the screen's size.
constexpr uint32_t kSized = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;

struct Blitting : ::testing::Test {
    void SetUp() override {
        ws::WindowRequest request;
        request.fullScreen = true;
        window = system.openWindow(request);
        ASSERT_EQ(system.blitter().DirectDrawCreate(nullptr, device), DD_OK);
        ASSERT_EQ(device->SetCooperativeLevel(*window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        ASSERT_EQ(device->CreateSurface({DDSD_CAPS, DDSCAPS_PRIMARYSURFACE}, primary), DD_OK);
        ASSERT_EQ(device->CreateSurface({kSized, DDSCAPS_OFFSCREENPLAIN, 8, 4}, tiles), DD_OK);
    }
    // What the completion read gives at (x, y) of the surface.
    static Colour read(BlitSurface& surface, int x, int y) {
        DrawContext* dc = nullptr;
        // EXPECT and not ASSERT, because the fatal macros return without a value and so need a
        // void function.
        EXPECT_EQ(surface.GetDC(&dc), DD_OK);
        const Colour c = dc->getPixel(x, y);
        surface.ReleaseDC(dc);
        return c;
    }
    // Declared first and so destroyed last: the window's destructor calls back into the system.
    NullWindowSystem system;
    std::unique_ptr<ws::MainWindow> window;
    std::unique_ptr<BlitDevice> device;
    std::unique_ptr<BlitSurface> primary, tiles;
};

// The completion read gives what the last blit drew there: a fill, a copy
// of part of another surface, a stretch of it.
TEST_F(Blitting, TheReadBackSeesWhatWasLastDrawn) {
    // Right and bottom are exclusive, so the two cover columns 0 to 3 and 4 to 7.
    const BlitRect left{0, 0, 4, 4}, right{4, 0, 8, 4};
    ASSERT_EQ(tiles->Blt(&left, nullptr, nullptr, DDBLT_COLORFILL, 0x00FF0000u), DD_OK);  // red
    ASSERT_EQ(tiles->Blt(&right, nullptr, nullptr, DDBLT_COLORFILL, 0x000000FFu), DD_OK);  // blue
    ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, 0x0000FF00u), DD_OK);
    EXPECT_EQ(read(*primary, 2, 1), rgb(0, 255, 0));
    ASSERT_EQ(primary->BltFast(0, 0, tiles.get(), &right, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(read(*primary, 2, 1), rgb(0, 0, 255));
    EXPECT_EQ(read(*primary, 4, 1), rgb(0, 255, 0)) << "past the copy";
    // The whole 8 x 4 doubled onto 16 x 8 at (10, 10): its left half red.
    const BlitRect dest{10, 10, 26, 18};
    ASSERT_EQ(primary->Blt(&dest, tiles.get(), nullptr, DDBLT_WAIT, 0), DD_OK);
    // Column 17 is 7 into the destination and halves to source column 3, the last red one; 18
    // gives 8 / 2 = 4, the first blue one.
    EXPECT_EQ(read(*primary, 17, 17), rgb(255, 0, 0));
    EXPECT_EQ(read(*primary, 18, 10), rgb(0, 0, 255));
    EXPECT_EQ(system.log().count("Blt stretch video 8x4 -> primary 1024x768"), 1u);
}

TEST_F(Blitting, RefusesWhatTheX11BackEndRefuses) {
    std::unique_ptr<BlitSurface> none;
    const BlitRect outside{4, 0, 12, 4};
    // 1020 + 8 = 1028, past the width of 1024: the copy is refused, not clipped.
    EXPECT_EQ(primary->BltFast(1020, 0, tiles.get(), nullptr, 0), DDERR_INVALIDPARAMS) << "past the right edge";
    EXPECT_EQ(primary->BltFast(0, 0, tiles.get(), &outside, 0), DDERR_INVALIDPARAMS) << "past the source";
    EXPECT_EQ(primary->BltFast(0, 0, nullptr, nullptr, 0), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device->CreateSurface({kSized, DDSCAPS_SYSTEMMEMORY, 0, 8}, none), DDERR_INVALIDPARAMS);
    EXPECT_EQ(device->WaitForVerticalBlank(0), DDERR_UNSUPPORTED);
    EXPECT_EQ(tiles->SetPalette(nullptr), DDERR_UNSUPPORTED) << "only the primary takes a palette";

    // A device that has no window yet, and one that cannot stretch.
    system.nullBlitter().caps.render = false;
    std::unique_ptr<BlitDevice> fresh;
    ASSERT_EQ(system.blitter().DirectDrawCreate(nullptr, fresh), DD_OK);
    // No SetCooperativeLevel was called on this device; that blocks the primary but not the
    // off-screen surface below.
    EXPECT_EQ(fresh->CreateSurface({DDSD_CAPS, DDSCAPS_PRIMARYSURFACE}, none), DDERR_NOCOOPERATIVELEVELSET);
    std::unique_ptr<BlitSurface> small;
    ASSERT_EQ(fresh->CreateSurface({kSized, DDSCAPS_OFFSCREENPLAIN, 16, 16}, small), DD_OK);
    // 8x4 onto 16x8 needs scaling, which caps.render turned off rules out.
    const BlitRect doubled{0, 0, 16, 8};
    EXPECT_EQ(small->Blt(&doubled, tiles.get(), nullptr, DDBLT_WAIT, 0), DDERR_UNSUPPORTED);
    DriverIdentity second;
    second.bytes[0] = 1;
    EXPECT_EQ(system.blitter().DirectDrawCreate(&second, fresh), DDERR_NODIRECTDRAWHW) << "one driver listed";
}

// A lock gives the first pixels packed into one word, as a colour key is
// matched from.
TEST_F(Blitting, ALockGivesTheFirstPixel) {
    DrawContext* dc = nullptr;
    ASSERT_EQ(tiles->GetDC(&dc), DD_OK);
    dc->setPixel(0, 0, rgb(1, 2, 3));
    tiles->ReleaseDC(dc);
    uint32_t word = 0;
    int bits = 0;
    ASSERT_EQ(tiles->Lock(&word, &bits), DD_OK);
    EXPECT_EQ(tiles->Lock(&word, &bits), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(tiles->Unlock(), DD_OK);
    EXPECT_EQ(bits, 32);
    // Red sits in bits 16 to 23 and blue in the lowest byte.
    EXPECT_EQ(word, 0x00010203u);
}

}  // namespace
