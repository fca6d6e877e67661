// The blit surfaces on a real compositor (scripts/with-weston): what the
// program draws stays on its one screen across the swapchain's buffers,
// the completion read commits and waits for that frame's feedback, the
// vertical-blank wait keeps to the compositor's frame callbacks, and a
// copy from system memory is a frame of its own.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/wayland/window_system.h"
#include "platform/ws/blitter.h"

using namespace platform;

namespace {

struct Screen {
    std::unique_ptr<ws::WindowSystem> system = wayland::openWindowSystem();
    std::unique_ptr<ws::MainWindow> window;
    std::unique_ptr<BlitDevice> device;
    std::unique_ptr<BlitSurface> primary;

    Screen() {
        if (!system) return;
        ws::WindowRequest request;
        request.fullScreen = true;
        request.caption = "blit test";
        window = system->openWindow(request);
        window->show();
        window->waitUntilMapped();
        if (system->blitter().DirectDrawCreate(nullptr, device) != DD_OK) return;
        if (device->SetCooperativeLevel(*window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK) return;
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS;
        desc.caps = DDSCAPS_PRIMARYSURFACE;
        device->CreateSurface(desc, primary);
    }
    bool ready() const { return primary != nullptr; }

    BlitResult fill(const BlitRect& r, uint32_t value) {
        return primary->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, value);
    }
    // The completion read: one pixel back, as 0x00BBGGRR.
    Colour pixel(int x, int y) {
        DrawContext* dc = nullptr;
        if (primary->GetDC(&dc) != DD_OK) return 0xFFFFFFFFu;
        const Colour c = dc->getPixel(x, y);
        primary->ReleaseDC(dc);
        return c;
    }
    FrameCounts counts() const {
        FrameCounts c;
        EXPECT_TRUE(device->frameCounts(c));
        return c;
    }
};

constexpr Colour bgr(uint32_t rgbValue) { return rgb(int(rgbValue >> 16), int((rgbValue >> 8) & 0xFF), int(rgbValue & 0xFF)); }

}  // namespace

TEST(WaylandBlits, ThePrimaryIsTheOutputAndTheDeviceDrawsIn32Bits) {
    Screen s;
    ASSERT_TRUE(s.ready());
    EXPECT_EQ(s.primary->width(), 640);  // scripts/with-weston 640x480
    EXPECT_EQ(s.primary->height(), 480);
    EXPECT_EQ(s.device->bitsPerPixel(), 32);
    DriverCaps caps;
    ASSERT_EQ(s.device->GetCaps(&caps, nullptr), DD_OK);
    EXPECT_TRUE(caps.render);
    EXPECT_TRUE(caps.present);
    // One output, one driver, with no identity.
    int drivers = 0;
    s.system->blitter().DirectDrawEnumerate([&](const DriverIdentity* id, const char* description, const char*) {
        EXPECT_EQ(id, nullptr);
        EXPECT_NE(std::string(description).find("640 x 480"), std::string::npos) << description;
        ++drivers;
        return true;
    });
    EXPECT_EQ(drivers, 1);
    // Blits that leave the surface are refused, as on X.
    EXPECT_EQ(s.fill(BlitRect{600, 0, 641, 10}, 0), DDERR_INVALIDPARAMS);
}

// Each completion read commits one frame into the next free buffer: after
// more frames than there are buffers, every rectangle drawn in any of them
// is still on the screen, and each frame's feedback came before its read
// returned.
TEST(WaylandBlits, WhatWasDrawnStaysOnTheScreenAcrossTheBuffers) {
    Screen s;
    ASSERT_TRUE(s.ready());
    const FrameCounts before = s.counts();
    const uint32_t colours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(s.fill(BlitRect{10 + 100 * i, 100, 60 + 100 * i, 150}, colours[i]), DD_OK);
        ASSERT_EQ(s.pixel(20 + 100 * i, 110), bgr(colours[i])) << "frame " << i;
        const FrameCounts now = s.counts();
        EXPECT_EQ(now.committed - before.committed, uint64_t(i + 1));
        EXPECT_EQ(now.presented + now.discarded - before.presented - before.discarded, uint64_t(i + 1));
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.pixel(20 + 100 * i, 110), bgr(colours[i])) << "rectangle " << i;
    EXPECT_EQ(s.pixel(5, 5), 0u);  // never drawn: black
    // A read with nothing drawn since commits nothing more.
    const uint64_t committed = s.counts().committed;
    s.pixel(0, 0);
    EXPECT_EQ(s.counts().committed, committed);
}

// A copy from system memory over the whole screen is a frame (committed
// without waiting); a small fill after it lands on that picture in the
// next buffer, with the rest of the copy kept.
TEST(WaylandBlits, ACopyFromSystemMemoryIsAFrameOfItsOwn) {
    Screen s;
    ASSERT_TRUE(s.ready());
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = DDSCAPS_SYSTEMMEMORY;
    desc.width = 640;
    desc.height = 480;
    std::unique_ptr<BlitSurface> system;
    ASSERT_EQ(s.device->CreateSurface(desc, system), DD_OK);
    const BlitRect all{0, 0, 640, 480};
    ASSERT_EQ(system->Blt(&all, nullptr, nullptr, DDBLT_COLORFILL, 0x808080), DD_OK);
    const uint64_t before = s.counts().committed;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(s.primary->BltFast(0, 0, system.get(), nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(s.counts().committed - before, 4u);
    ASSERT_EQ(s.fill(BlitRect{0, 0, 10, 10}, 0xFF0000), DD_OK);
    EXPECT_EQ(s.pixel(5, 5), bgr(0xFF0000));
    EXPECT_EQ(s.pixel(300, 300), bgr(0x808080));
    const FrameCounts c = s.counts();
    EXPECT_EQ(c.presented + c.discarded, c.committed);
    uint32_t word = 0;
    int bits = 0;
    ASSERT_EQ(s.primary->Lock(&word, &bits), DD_OK);
    EXPECT_EQ(word & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(s.primary->Lock(&word, &bits), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(s.primary->Unlock(), DD_OK);
}

// Frames paced by the vertical-blank wait: one commit each, each shown,
// at the pace the compositor presents (not the 60 Hz the output
// advertises: weston's headless output shows one about every 26 ms).
TEST(WaylandBlits, TheVerticalBlankWaitKeepsToTheCompositorsFrames) {
    Screen s;
    ASSERT_TRUE(s.ready());
    s.pixel(0, 0);
    const FrameCounts before = s.counts();
    constexpr int kFrames = 30;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(s.fill(BlitRect{0, 40, 640, 480}, 0x010101u * uint32_t(i * 8)), DD_OK);
        ASSERT_EQ(s.device->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN), DD_OK);
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.pixel(0, 0);
    const FrameCounts after = s.counts();
    EXPECT_EQ(after.committed - before.committed, uint64_t(kFrames));
    EXPECT_EQ(after.presented - before.presented, uint64_t(kFrames));
    EXPECT_EQ(after.discarded, before.discarded);
    const double rate = kFrames / secs;
    std::printf("paced: %.1f frames/s, refresh measured %.2f Hz\n", rate, after.refreshHz);
    EXPECT_LT(rate, 1.05 * after.refreshHz);
    EXPECT_GT(after.refreshHz, 10.0);
    EXPECT_LT(after.refreshHz, 70.0);
    EXPECT_EQ(s.device->WaitForVerticalBlank(0), DDERR_UNSUPPORTED);
}

// A stretch of a picture onto the whole screen is one frame the compositor
// scales (a viewport); the screen then reads as that picture stretched, and
// drawing on it afterwards starts from the stretched picture, drawn here.
TEST(WaylandBlits, AStretchOntoTheWholeScreenIsScaledByTheCompositor) {
    Screen s;
    ASSERT_TRUE(s.ready());
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = DDSCAPS_OFFSCREENPLAIN;
    desc.width = 64;
    desc.height = 48;
    std::unique_ptr<BlitSurface> picture;
    ASSERT_EQ(s.device->CreateSurface(desc, picture), DD_OK);
    // Four quarters of four colours.
    const uint32_t quarter[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int q = 0; q < 4; ++q) {
        const BlitRect r{32 * (q % 2), 24 * (q / 2), 32 * (q % 2) + 32, 24 * (q / 2) + 24};
        ASSERT_EQ(picture->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL, quarter[q]), DD_OK);
    }
    s.pixel(0, 0);
    const uint64_t before = s.counts().committed;
    const BlitRect all{0, 0, 640, 480};
    ASSERT_EQ(s.primary->Blt(&all, picture.get(), nullptr, DDBLT_WAIT, 0), DD_OK);
    EXPECT_EQ(s.counts().committed - before, 1u);  // the stretch is the frame
    EXPECT_EQ(s.pixel(10, 10), bgr(0xFF0000));
    EXPECT_EQ(s.pixel(630, 10), bgr(0x00FF00));
    EXPECT_EQ(s.pixel(10, 470), bgr(0x0000FF));
    EXPECT_EQ(s.pixel(630, 470), bgr(0xFFFFFF));
    EXPECT_EQ(s.pixel(319, 239), bgr(0xFF0000));
    EXPECT_EQ(s.pixel(320, 240), bgr(0xFFFFFF));
    EXPECT_EQ(s.counts().committed - before, 1u);  // reading commits nothing more
    // A fill on it: the rest of the stretched picture stays.
    ASSERT_EQ(s.fill(BlitRect{300, 0, 340, 40}, 0x123456), DD_OK);
    EXPECT_EQ(s.pixel(310, 10), bgr(0x123456));
    EXPECT_EQ(s.pixel(10, 10), bgr(0xFF0000));
    EXPECT_EQ(s.pixel(630, 470), bgr(0xFFFFFF));
    EXPECT_EQ(s.pixel(10, 470), bgr(0x0000FF));
    EXPECT_EQ(s.counts().committed - before, 2u);
    // A stretch onto part of the screen is drawn here, and committed at the read.
    const BlitRect part{0, 0, 128, 96};
    ASSERT_EQ(s.primary->Blt(&part, picture.get(), nullptr, DDBLT_WAIT, 0), DD_OK);
    EXPECT_EQ(s.counts().committed - before, 2u);
    EXPECT_EQ(s.pixel(100, 80), bgr(0xFFFFFF));
    EXPECT_EQ(s.pixel(310, 10), bgr(0x123456));
    EXPECT_EQ(s.counts().committed - before, 3u);
    EXPECT_EQ(s.system->errorCount(), 0u);
}
