// wayland_blit_bench: what the Wayland blit surfaces cost against bare
// wl_shm loops doing the same work, on the compositor WAYLAND_DISPLAY names
// (scripts/with-weston WxH -- build/bin/wayland_blit_bench).
//
// Two tests, as Flitterdeck's blits use the layer:
//   fills    eight colour-filled bands over the screen below a 30-pixel
//            strip a frame, 200 frames, then the completion read (commit and
//            wait for that frame's presentation feedback); the layer through
//            the primary surface's Blt, the bare side pixman_fill into its
//            own buffer, committed the same way
//   copies   a screen-sized copy from a picture in the program's memory, each
//            copy committed unpaced, 16 of them, then the feedback of the last;
//            the layer through BltFast from a system-memory surface, the bare
//            side pixman_blt into a free buffer of its own
// The sides take turns in slices of an eighth of their time in a round
// (A B B A A B ...), and each keeps its best round; the ratio layer / bare
// is held to 0.95.
//
//   wayland_blit_bench [SECONDS [ROUNDS]]   (default 2 s, 3 rounds)

#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <wayland-client.h>

#include "platform/wayland/window_system.h"
#include "platform/ws/blitter.h"
#include "platform/wayland/bench/bench_window.h"
#include "presentation-time-client-protocol.h"
#include "support/bench_ab.h"
#include "support/bench_arguments.h"

using namespace platform;
using namespace platform::wayland;
using Clock = std::chrono::steady_clock;

namespace {

// Both sides commit from rings of the same number of buffers.
constexpr int kBuffers = bench::ShmBuffers::kCount;
constexpr int kFramesPerRead = 200;
constexpr int kTop = 30;

// The same work with nothing between the program and libwayland and pixman.
class Bare {
public:
    Bare(Connection& c, wl_surface* surface, int width, int height)
        : c_(c), surface_(surface), width_(width), height_(height), buffers_(c.shm(), width, height, "bare"),
          picture_(size_t(width) * size_t(height)) {
        for (size_t i = 0; i < picture_.size(); ++i) picture_[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    }
    bool ok() const { return buffers_.ok(); }

    void fills(uint32_t colour) {
        Buffer& b = buffers_.take(c_.display());
        const int band = (height_ - kTop) / 8;
        for (int frame = 0; frame < kFramesPerRead; ++frame)
            for (int n = 0; n < 8; ++n)
                pixman_fill(b.pixels, width_, 32, 0, kTop + band * n, width_, band, colour + uint32_t(n + frame));
        commit(b, 0, kTop, width_, band * 8);
        settle();
    }
    void copies() {
        for (int frame = 0; frame < kFramesPerRead; ++frame) {
            Buffer& b = buffers_.take(c_.display());
            pixman_blt(picture_.data(), b.pixels, width_, width_, 32, 32, 0, frame % 16, 0, kTop, width_, height_ - kTop - 16);
            commit(b, 0, kTop, width_, height_ - kTop - 16);
        }
        settle();
    }

private:
    using Buffer = bench::ShmBuffers::Buffer;
    void commit(Buffer& b, int x, int y, int w, int h) {
        b.busy = true;
        wl_surface_attach(surface_, b.proxy, 0, 0);
        wl_surface_damage_buffer(surface_, x, y, w, h);
        feedback_.ask(c_.presentation(), surface_);
        wl_surface_commit(surface_);
        wl_display_flush(c_.display());
    }
    void settle() {
        while (feedback_.pending()) wl_display_dispatch(c_.display());
    }

    Connection& c_;
    wl_surface* surface_;
    int width_, height_;
    bench::ShmBuffers buffers_;
    std::vector<uint32_t> picture_;
    bench::FeedbackCount feedback_;
};

// Through the blit surfaces, as Flitterdeck's tests 3 and 5 draw.
class Layer {
public:
    Layer(BlitDevice& device, int width, int height) : width_(width), height_(height) {
        SurfaceDesc desc;
        desc.flags = DDSD_CAPS;
        desc.caps = DDSCAPS_PRIMARYSURFACE;
        if (device.CreateSurface(desc, primary_) != DD_OK) return;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.caps = DDSCAPS_SYSTEMMEMORY;
        desc.width = width;
        desc.height = height;
        if (device.CreateSurface(desc, system_) != DD_OK) return;
        DrawContext* dc = nullptr;
        if (system_->GetDC(&dc) != DD_OK) return;
        std::vector<Colour> colours(size_t(width) * size_t(height));
        for (size_t i = 0; i < colours.size(); ++i) colours[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
        dc->putColours(0, 0, width, height, colours.data());
        system_->ReleaseDC(dc);
        ok_ = true;
    }
    bool ok() const { return ok_; }
    void fills(uint32_t colour) {
        const int band = (height_ - kTop) / 8;
        for (int frame = 0; frame < kFramesPerRead; ++frame)
            for (int n = 0; n < 8; ++n) {
                const BlitRect r{0, kTop + band * n, width_, kTop + band * (n + 1)};
                primary_->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, colour + uint32_t(n + frame));
            }
        read();
    }
    void copies() {
        for (int frame = 0; frame < kFramesPerRead; ++frame) {
            const BlitRect r{0, frame % 16, width_, frame % 16 + height_ - kTop - 16};
            primary_->BltFast(0, kTop, system_.get(), &r, DDBLTFAST_WAIT);
        }
        read();
    }

private:
    void read() {
        DrawContext* dc = nullptr;
        if (primary_->GetDC(&dc) != DD_OK) return;
        dc->getPixel(2, 1);
        primary_->ReleaseDC(dc);
    }
    int width_, height_;
    bool ok_ = false;
    std::unique_ptr<BlitSurface> primary_, system_;
};

struct Tally {
    long calls = 0;
    double seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2;
    int rounds = 3;
    if (!support::parseBenchArguments(argc, argv, seconds, rounds)) return 64;
    bench::BenchWindow bw;
    if (const int status = bw.open("wayland_blit_bench")) return status;
    Connection& c = bw.connection();
    auto& system = bw.system;
    auto& window = bw.window;
    const int width = window->width(), height = window->height();
    std::unique_ptr<BlitDevice> device;
    if (system->blitter().DirectDrawCreate(nullptr, device) != DD_OK ||
        device->SetCooperativeLevel(*window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) != DD_OK) {
        std::fprintf(stderr, "wayland_blit_bench: no blit device\n");
        return 1;
    }
    Layer layer(*device, width, height);
    Bare bare(c, bw.w->surface(), width, height);
    if (!layer.ok() || !bare.ok()) {
        std::fprintf(stderr, "wayland_blit_bench: the surfaces or buffers cannot be made\n");
        return 1;
    }
    std::printf("Wayland blit surfaces against bare wl_shm and pixman on %s, %d x %d XRGB8888\n",
                c.compositorName().c_str(), width, height);
    std::printf("%.1f s per side per round in alternating slices, %d round%s, best round of each; "
                "%d frames a completion read\n\n",
                seconds, rounds, rounds == 1 ? "" : "s", kFramesPerRead);
    std::printf("%-8s %16s %16s %7s\n", "test", "layer reads/s", "bare reads/s", "ratio");
    double lowest = 1e300;
    uint32_t colour = 0x102030;
    for (const bool copies : {false, true}) {
        double bestLayer = 0, bestBare = 0;
        const double part = seconds / support::kBenchSlicesPerRound;
        const bool ran = support::runAlternatingRounds<Tally>(
            rounds,
            [&](support::BenchSide side, Tally& tally) {
                const auto start = Clock::now();
                const auto until = start + std::chrono::duration<double>(part);
                while (Clock::now() < until) {
                    colour = (colour + 0x010203) & 0xFFFFFF;
                    if (side == support::BenchSide::layer) copies ? layer.copies() : layer.fills(colour);
                    else copies ? bare.copies() : bare.fills(colour);
                    ++tally.calls;
                }
                tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
                return !c.failed();
            },
            [&](const Tally& l, const Tally& b) {
                if (l.seconds > 0) bestLayer = std::max(bestLayer, l.calls / l.seconds);
                if (b.seconds > 0) bestBare = std::max(bestBare, b.calls / b.seconds);
            });
        if (!ran) break;
        const double ratio = bestBare > 0 ? bestLayer / bestBare : 0;
        lowest = std::min(lowest, ratio);
        std::printf("%-8s %16.1f %16.1f %7.3f\n", copies ? "copies" : "fills", bestLayer, bestBare, ratio);
    }
    std::printf("\nlowest ratio %.3f; goal %.2f %s\n", lowest, support::kLayerBenchGoal,
                lowest >= support::kLayerBenchGoal ? "met" : "NOT met");
    return c.failed() ? 3 : 0;
}
