// Pictures on a real compositor (scripts/with-weston): where a drawing call
// puts the picture, what it clips, and that each call is one frame the
// compositor accounts for, the completion read waiting for the last one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/wayland/pictures.h"
#include "platform/wayland/window_system.h"

using namespace platform::wayland;

namespace {

struct Fixture {
    std::unique_ptr<platform::ws::WindowSystem> system = openWindowSystem();
    std::unique_ptr<platform::ws::MainWindow> window;
    WaylandPictureDisplay display;
    std::unique_ptr<platform::ws::WindowPictures> pictures;
    WaylandWindowPictures* wp = nullptr;
    Fixture() {
        if (!system) return;
        platform::ws::WindowRequest request;
        request.width = 200;
        request.height = 100;
        request.caption = "pictures_test";
        window = system->openWindow(request);
        window->show();
        window->waitUntilMapped();
        pictures = display.picturesFor(*window, [] {});
        wp = static_cast<WaylandWindowPictures*>(pictures.get());
    }
};

// A w x h picture, 24-bit rows bottom-up, pixel (x, y from the top) of
// colour 0x00YYXX07 (blue 07, green x, red y).
std::vector<uint8_t> numbered(int w, int h) {
    std::vector<uint8_t> bgr(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = &bgr[size_t(h - 1 - y) * size_t(w) * 3];
        for (int x = 0; x < w; ++x) {
            row[x * 3] = 0x07;
            row[x * 3 + 1] = uint8_t(x);
            row[x * 3 + 2] = uint8_t(y);
        }
    }
    return bgr;
}
uint32_t at(int x, int y) { return uint32_t(y) << 16 | uint32_t(x) << 8 | 0x07; }

TEST(WaylandPictures, DrawShowsThePixelsUprightFromTheColumnAsked) {
    Fixture fx;
    ASSERT_TRUE(fx.wp) << "no compositor";
    ASSERT_EQ(fx.window->width(), 200);
    const auto bgr = numbered(8, 6);
    // Columns 2.. of an 8-wide picture, at (10, 20).
    ASSERT_TRUE(fx.pictures->draw(10, 20, 5, 6, bgr.data(), 8, 2));
    EXPECT_EQ(fx.wp->pixel(10, 20), at(2, 0));  // the top stored row last
    EXPECT_EQ(fx.wp->pixel(14, 25), at(6, 5));
    EXPECT_EQ(fx.wp->pixel(15, 25), 0x00FFFFFFu);  // right of it: untouched
    EXPECT_EQ(fx.wp->pixel(9, 20), 0x00FFFFFFu);
    // Over the right edge: what fits is drawn.
    ASSERT_TRUE(fx.pictures->draw(196, 0, 8, 6, bgr.data(), 8, 0));
    EXPECT_EQ(fx.wp->pixel(199, 5), at(3, 5));
    EXPECT_FALSE(fx.pictures->draw(0, 0, 8, 6, nullptr, 8, 0));
}

TEST(WaylandPictures, APictureCopiesItsPartAndClipsAtBothEdges) {
    Fixture fx;
    ASSERT_TRUE(fx.wp) << "no compositor";
    const auto bgr = numbered(50, 40);
    auto picture = fx.pictures->makePicture(bgr.data(), 50, 40);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 50);
    picture->copyTo(3, 4, 10, 10, 20, 30);
    EXPECT_EQ(fx.wp->pixel(3, 4), at(20, 30));
    EXPECT_EQ(fx.wp->pixel(12, 13), at(29, 39));
    EXPECT_EQ(fx.wp->pixel(13, 13), 0x00FFFFFFu);
    // Past the picture's bottom and the window's left: the part that
    // exists in both.
    picture->copyTo(-5, 90, 20, 20, 0, 35);
    EXPECT_EQ(fx.wp->pixel(0, 90), at(5, 35));
    EXPECT_EQ(fx.wp->pixel(0, 94), at(5, 39));
    EXPECT_EQ(fx.wp->pixel(0, 95), 0x00FFFFFFu);
}

TEST(WaylandPictures, EachCallIsOneFrameAndTheCompletionReadWaitsForTheLast) {
    Fixture fx;
    ASSERT_TRUE(fx.wp) << "no compositor";
    const auto bgr = numbered(64, 64);
    auto picture = fx.pictures->makePicture(bgr.data(), 64, 64);
    ASSERT_TRUE(picture);
    constexpr int kSteps = 12;
    for (int i = 0; i < kSteps; ++i) picture->copyTo(2 + i, 1, 64, 64, 0, 0);
    ASSERT_TRUE(fx.pictures->awaitShown());
    const FrameCounts frames = fx.wp->counts();
    EXPECT_EQ(frames.committed, uint64_t(kSteps));
    // Paced by the compositor: it shows every frame, none replaced unseen.
    EXPECT_EQ(frames.presented, uint64_t(kSteps));
    EXPECT_EQ(frames.discarded, 0u);
    EXPECT_EQ(fx.display.frameCounts().committed, uint64_t(kSteps));
    // The trail of the steps stays drawn: the window keeps what it showed.
    EXPECT_EQ(fx.wp->pixel(2, 1), at(0, 0));
    EXPECT_EQ(fx.wp->pixel(13, 1), at(0, 0));
}

}  // namespace
