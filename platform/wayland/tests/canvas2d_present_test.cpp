// The window's 2D context on a real compositor (scripts/with-weston
// 640x480): drawing calls commit nothing, a flush commits one frame without
// waiting, and a pixel read commits what was drawn and returns once the
// compositor has presented (or discarded) that frame, the frame clock
// counting each.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/wayland/canvas2d.h"
#include "platform/wayland/window_system.h"

using namespace platform::wayland;
using platform::rgb;

namespace {

struct Fixture {
    std::unique_ptr<platform::ws::WindowSystem> system = openWindowSystem();
    WaylandWindowSystem* wayland = dynamic_cast<WaylandWindowSystem*>(system.get());
    std::unique_ptr<platform::ws::MainWindow> window;
    std::unique_ptr<platform::DrawContext> dc;
    WaylandWindowContext* context = nullptr;

    explicit Fixture(const char* caption) {
        if (!wayland) return;
        platform::ws::WindowRequest request;
        request.fullScreen = true;
        request.caption = caption;
        window = system->openWindow(request);
        window->show();
        window->waitUntilMapped();
        dc = wayland->canvas2d().windowContext(*window);
        context = dynamic_cast<WaylandWindowContext*>(dc.get());
    }
    uint64_t committed() const { return context->clock().committedCount(); }
    uint64_t settled() const { return context->clock().presentedCount() + context->clock().discardedCount(); }

    // What the compositor shows on its output, through weston-screenshooter
    // (weston started with --debug offers it): RGBA rows from the top, the
    // alpha being the unused byte of the buffers' pixels; empty when no
    // screenshot could be had.
    static std::vector<uint8_t> screenshot(int& width, int& height) {
        char dir[] = "/tmp/canvas-shot-XXXXXX";
        if (!mkdtemp(dir)) return {};
        const std::string command = std::string("cd ") + dir + " && weston-screenshooter >/dev/null 2>&1";
        std::vector<uint8_t> pixels;
        if (std::system(command.c_str()) == 0) {
            for (const auto& entry : std::filesystem::directory_iterator(dir)) {
                pixels = readRgba(entry.path().c_str(), width, height);
            }
        }
        std::filesystem::remove_all(dir);
        return pixels;
    }
    // The file's pixels as stored (libpng's simplified reader would blacken
    // the colour of every pixel whose alpha is 0).
    static std::vector<uint8_t> readRgba(const char* path, int& width, int& height) {
        std::vector<uint8_t> pixels;
        FILE* file = std::fopen(path, "rb");
        if (!file) return pixels;
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (info && !setjmp(png_jmpbuf(png))) {
            png_init_io(png, file);
            png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND, nullptr);
            const png_bytepp rows = png_get_rows(png, info);
            const int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
            const int channels = png_get_channels(png, info);
            if (channels >= 3) {
                pixels.resize(size_t(w) * size_t(h) * 4);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int c = 0; c < 4; ++c)
                            pixels[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                                c < channels ? rows[y][x * channels + c] : 0xFF;
                width = w;
                height = h;
            }
        }
        png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
        std::fclose(file);
        return pixels;
    }

    // Lines over the whole window, in a colour of their own.
    void drawLines(int count, platform::Colour colour) {
        dc->selectPen(dc->createPen(1, colour));
        dc->moveTo(0, 0);
        for (int i = 0; i < count; ++i) dc->lineTo((i * 37) % window->width(), (i * 53) % window->height());
    }
};

}  // namespace

TEST(WaylandCanvas, DrawingCommitsNothingAFlushOneFrameAndAReadWaitsForItsPresentation) {
    Fixture fx("canvas frames");
    ASSERT_NE(fx.context, nullptr);
    ASSERT_EQ(fx.context->error(), "");
    EXPECT_EQ(fx.context->width(), 640);
    EXPECT_EQ(fx.context->height(), 480);

    fx.drawLines(500, rgb(255, 0, 0));
    fx.dc->rectangle(10, 10, 100, 60);
    fx.dc->fillRect(200, 200, 300, 260, fx.dc->createSolidBrush(rgb(0, 255, 0)));
    EXPECT_EQ(fx.committed(), 0u) << "drawing calls commit frames";

    fx.dc->flush();
    EXPECT_EQ(fx.committed(), 1u);
    fx.dc->flush();  // nothing new drawn
    EXPECT_EQ(fx.committed(), 1u);

    fx.dc->setPixel(2, 1, rgb(0, 0, 255));
    EXPECT_EQ(fx.dc->getPixel(2, 1), rgb(0, 0, 255));
    EXPECT_EQ(fx.committed(), 2u);
    EXPECT_TRUE(fx.context->clock().settled(2)) << "the read returned before its frame's feedback";
    EXPECT_EQ(fx.dc->getPixel(250, 230), rgb(0, 255, 0));  // nothing new: no frame
    EXPECT_EQ(fx.committed(), 2u);
    EXPECT_EQ(fx.context->framesCommitted(), 2u);
}

// A pass of drawing ended by a read, over and over: every pass is one frame,
// and since each read waits for its frame, none is replaced before it is
// shown.
TEST(WaylandCanvas, EachPassEndedByAReadIsOneFramePresented) {
    Fixture fx("canvas passes");
    ASSERT_NE(fx.context, nullptr);
    fx.dc->getPixel(0, 0);  // nothing drawn yet: commits nothing
    ASSERT_EQ(fx.committed(), 0u);
    constexpr int kPasses = 20;
    for (int pass = 0; pass < kPasses; ++pass) {
        fx.drawLines(200, rgb(pass * 10, 255 - pass * 10, 128));
        fx.dc->setPixel(2, 1, rgb(0, 0, 0));
        ASSERT_EQ(fx.dc->getPixel(2, 1), rgb(0, 0, 0));
        ASSERT_EQ(fx.committed(), uint64_t(pass + 1));
    }
    EXPECT_EQ(fx.context->clock().presentedCount(), uint64_t(kPasses));
    EXPECT_EQ(fx.context->clock().discardedCount(), 0u);
    EXPECT_EQ(fx.context->clock().waitingCount(), 0u);
}

// Flushes that do not wait: the compositor may hold every buffer, and the
// frames that find none are not committed; the drawing is carried by the
// next frame, and the read at the end settles every frame committed.
TEST(WaylandCanvas, FlushesDoNotWaitAndAReadSettlesEveryFrameCommitted) {
    Fixture fx("canvas flushes");
    ASSERT_NE(fx.context, nullptr);
    constexpr int kFlushes = 60;
    for (int i = 0; i < kFlushes; ++i) {
        fx.dc->fillRect(i, i, i + 40, i + 40, fx.dc->createSolidBrush(rgb(i * 4, 0, 255 - i * 4)));
        fx.dc->flush();
    }
    const uint64_t flushed = fx.committed();
    EXPECT_GE(flushed, 1u);
    EXPECT_LE(flushed, uint64_t(kFlushes));
    const platform::Colour last = rgb((kFlushes - 1) * 4, 0, 255 - (kFlushes - 1) * 4);
    EXPECT_EQ(fx.dc->getPixel(kFlushes + 30, kFlushes + 30), last);
    // The read committed only if the last flush found no buffer.
    EXPECT_LE(fx.committed(), flushed + 1);
    EXPECT_EQ(fx.settled(), fx.committed());
    EXPECT_EQ(fx.context->clock().waitingCount(), 0u);
    EXPECT_GE(fx.context->clock().presentedCount(), 1u);
}

TEST(WaylandCanvas, MemoryBitmapsCopyToTheWindowAndBack) {
    Fixture fx("canvas bitmaps");
    ASSERT_NE(fx.context, nullptr);
    platform::ws::Canvas2D& canvas = fx.wayland->canvas2d();
    EXPECT_EQ(canvas.memoryBitmap(0, 10), nullptr);
    auto bitmap = canvas.memoryBitmap(32, 16);
    ASSERT_NE(bitmap, nullptr);
    bitmap->dc().fillRect(0, 0, 32, 16, bitmap->dc().createSolidBrush(rgb(9, 99, 199)));
    fx.dc->bitBlt(100, 100, 32, 16, bitmap->dc(), 0, 0);
    EXPECT_EQ(fx.dc->getPixel(131, 115), rgb(9, 99, 199));
    EXPECT_EQ(fx.dc->getPixel(132, 116), rgb(0, 0, 0));
    auto back = canvas.memoryBitmap(8, 8);
    ASSERT_NE(back, nullptr);
    back->dc().bitBlt(0, 0, 8, 8, *fx.dc, 128, 112);
    EXPECT_EQ(back->dc().getPixel(3, 3), rgb(9, 99, 199));
    EXPECT_EQ(back->dc().getPixel(4, 4), rgb(0, 0, 0));
    int w = 0, h = 0;
    EXPECT_TRUE(canvas.textCellSize(w, h));
}

// The frames carry only what each buffer lacks: after flushes and reads
// that leave the three buffers holding different frames, the compositor
// shows exactly the image drawn (once its animation of the new window is
// over: the screen is read until it matches, five seconds at most).
TEST(WaylandCanvas, TheCompositorShowsTheImageDrawn) {
    ASSERT_NE(std::getenv("SUITE_WESTON_DEBUG"), nullptr) << "needs weston started with --debug";
    for (const bool whole : {false, true}) {
        Fixture fx(whole ? "canvas content, whole copies" : "canvas content");
        ASSERT_NE(fx.context, nullptr);
        fx.context->setWholeFrameCopies(whole);
        for (int i = 0; i < 40; ++i) {
            const int x = (i * 97) % 600, y = (i * 61) % 440;
            fx.dc->fillRect(x, y, x + 30 + i, y + 25,
                            fx.dc->createSolidBrush(rgb(i * 6, 255 - i * 6, (i * 40) & 0xFF)));
            fx.dc->moveTo(x, y);
            fx.dc->lineTo(639 - y, x / 2);
            if (i % 3 == 2) {
                fx.dc->getPixel(0, 0);
            } else {
                fx.dc->flush();
            }
        }
        fx.dc->getPixel(0, 0);
        ASSERT_TRUE(fx.context->clock().settled(fx.context->clock().committedCount()));
        int wrong = -1;
        std::string first;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (wrong != 0 && std::chrono::steady_clock::now() < until) {
            if (wrong > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            int width = 0, height = 0;
            const std::vector<uint8_t> shown = Fixture::screenshot(width, height);
            ASSERT_FALSE(shown.empty()) << "no screenshot from weston-screenshooter";
            ASSERT_EQ(width, 640);
            ASSERT_EQ(height, 480);
            wrong = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const uint8_t* p = &shown[(size_t(y) * size_t(width) + size_t(x)) * 4];
                    if (fx.dc->getPixel(x, y) != rgb(p[0], p[1], p[2]) && wrong++ == 0) {
                        char text[80];
                        std::snprintf(text, sizeof text, "%d,%d: %06X shown as %02X %02X %02X %02X", x, y,
                                      fx.dc->getPixel(x, y), p[0], p[1], p[2], p[3]);
                        first = text;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << (whole ? "whole copies" : "copies of the damage") << ": first at " << first;
    }
}
