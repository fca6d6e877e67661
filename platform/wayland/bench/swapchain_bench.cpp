// wayland_swapchain_bench: what the Wayland layer's swapchain costs against
// a bare wl_shm loop doing the same work, on the compositor WAYLAND_DISPLAY
// names (scripts/with-weston WxH -- build/bin/wayland_swapchain_bench).
//
// Both sides draw on the same full-screen window: fill the whole buffer
// with one colour, attach it, damage all of it, ask for presentation
// feedback, commit and send; a side waits for a released buffer when the
// compositor holds them all, and its timed slice ends with the feedback of
// its last frame (the completion read). The layer side goes through
// ShmSwapchain; the bare side has its own ring of three wl_shm buffers
// and a flag per buffer. Two loops: unpaced (as fast as buffers come back;
// frames committed per second) and paced by frame callbacks (frames
// presented per second, which the compositor sets). The sides take turns in
// slices of an eighth of their time in a round (A B B A A B ...), and each
// keeps its best round.
//
//   wayland_swapchain_bench [SECONDS [ROUNDS]]   (default 2 s, 3 rounds)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <wayland-client.h>

#include "platform/wayland/bench/bench_window.h"
#include "platform/wayland/window_system.h"
#include "presentation-time-client-protocol.h"
#include "support/bench_arguments.h"

using namespace platform::wayland;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kGoal = 0.95;
// Both sides commit from rings of the same number of buffers.
constexpr int kBuffers = bench::ShmBuffers::kCount;

void fill(uint32_t* pixels, size_t count, uint32_t colour) { std::fill(pixels, pixels + count, colour); }

// The same work with nothing between the program and libwayland.
class BareLoop {
public:
    BareLoop(Connection& c, wl_surface* surface, int width, int height)
        : c_(c), surface_(surface), width_(width), height_(height), buffers_(c.shm(), width, height, "bare") {}
    bool ok() const { return buffers_.ok(); }

    void frame(uint32_t colour, bool paced) {
        bench::ShmBuffers::Buffer* b = &buffers_.take(c_.display());
        fill(b->pixels, size_t(width_) * size_t(height_), colour);
        b->busy = true;
        wl_surface_attach(surface_, b->proxy, 0, 0);
        wl_surface_damage_buffer(surface_, 0, 0, width_, height_);
        if (paced) {
            callbackDone_ = false;
            wl_callback_add_listener(wl_surface_frame(surface_), &callbackListener, this);
        }
        feedback_.ask(c_.presentation(), surface_);
        wl_surface_commit(surface_);
        wl_display_flush(c_.display());
        if (paced) {
            while (!callbackDone_) wl_display_dispatch(c_.display());
        }
    }
    // The completion read: every frame sent has had its feedback.
    void settle() {
        while (feedback_.pending()) wl_display_dispatch(c_.display());
    }

private:
    static void callback(void* data, wl_callback* cb, uint32_t) {
        wl_callback_destroy(cb);
        static_cast<BareLoop*>(data)->callbackDone_ = true;
    }
    static constexpr wl_callback_listener callbackListener{callback};

    Connection& c_;
    wl_surface* surface_;
    int width_, height_;
    bench::ShmBuffers buffers_;
    bool callbackDone_ = true;
    bench::FeedbackCount feedback_;
};

class LayerLoop {
public:
    LayerLoop(Connection& c, wl_surface* surface, int width, int height) : chain_(c, surface, width, height, kBuffers) {}
    bool ok() const { return chain_.ok(); }
    void frame(uint32_t colour, bool paced) {
        const auto f = chain_.acquire(true);
        fill(f.pixels, size_t(chain_.width()) * size_t(chain_.height()), colour);
        last_ = chain_.present(f, paced);
        if (paced) chain_.waitForFrame();
    }
    void settle() { chain_.waitSettled(last_); }
    const FrameClock& clock() const { return chain_.clock(); }

private:
    ShmSwapchain chain_;
    uint64_t last_ = 0;
};

// One slice: frames for `seconds`, then the completion read; frames and time.
template <typename Loop>
std::pair<long, double> slice(Loop& loop, double seconds, bool paced, uint32_t& colour) {
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    long frames = 0;
    while (Clock::now() < until) {
        loop.frame(colour, paced);
        colour = (colour + 0x010203) & 0xffffff;
        ++frames;
    }
    loop.settle();
    return {frames, std::chrono::duration<double>(Clock::now() - start).count()};
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2;
    int rounds = 3;
    if (!support::parseBenchArguments(argc, argv, seconds, rounds)) return 64;
    platform::wayland::bench::BenchWindow bw;
    if (const int status = bw.open("wayland_swapchain_bench")) return status;
    Connection& c = bw.connection();
    auto& window = bw.window;
    WaylandWindow* w = bw.w;
    const int width = window->width(), height = window->height();
    LayerLoop layer(c, w->surface(), width, height);
    BareLoop bare(c, w->surface(), width, height);
    if (!layer.ok() || !bare.ok()) {
        std::fprintf(stderr, "wayland_swapchain_bench: no shared memory for the buffers\n");
        return 1;
    }

    std::printf("Wayland swapchain against a bare wl_shm loop on %s, %d x %d XRGB8888, %d buffers a side\n",
                c.compositorName().c_str(), width, height, kBuffers);
    std::printf("%.1f s per side per round in alternating slices, %d round%s, best round of each\n\n", seconds,
                rounds, rounds == 1 ? "" : "s");
    std::printf("%-10s %14s %14s %7s\n", "loop", "layer frames/s", "bare frames/s", "ratio");
    double lowest = 1e300;
    uint32_t colour = 0x102030;
    for (const bool paced : {false, true}) {
        double bestLayer = 0, bestBare = 0;
        const double part = seconds / 8;
        for (int r = 0; r < rounds; ++r) {
            long lf = 0, bf = 0;
            double lt = 0, bt = 0;
            for (int s = 0; s < 8; ++s) {
                // A B B A A B B A: each side first as often as second.
                const bool layerFirst = (s % 4 == 0) || (s % 4 == 3);
                for (int k = 0; k < 2; ++k) {
                    if ((k == 0) == layerFirst) {
                        auto [f, t] = slice(layer, part, paced, colour);
                        lf += f, lt += t;
                    } else {
                        auto [f, t] = slice(bare, part, paced, colour);
                        bf += f, bt += t;
                    }
                }
            }
            bestLayer = std::max(bestLayer, lf / lt);
            bestBare = std::max(bestBare, bf / bt);
        }
        const double ratio = bestLayer / bestBare;
        lowest = std::min(lowest, ratio);
        std::printf("%-10s %14.1f %14.1f %7.3f\n", paced ? "paced" : "unpaced", bestLayer, bestBare, ratio);
    }
    std::printf("\nlowest ratio %.3f; goal %.2f %s\n", lowest, kGoal, lowest >= kGoal ? "met" : "NOT met");
    std::printf("layer clock: %llu presented, %llu discarded, refresh measured %.2f Hz (advertised %.2f Hz)\n",
                (unsigned long long)layer.clock().presentedCount(), (unsigned long long)layer.clock().discardedCount(),
                layer.clock().refreshHz(),
                layer.clock().advertisedNs() ? 1e9 / double(layer.clock().advertisedNs()) : 0.0);
    // What the programs' Escape poll after each frame costs here (outside
    // the work compared above).
    constexpr int kPolls = 2000;
    const auto start = Clock::now();
    for (int i = 0; i < kPolls; ++i) bw.system->escapeKeyState();
    const double pollUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kPolls;
    std::printf("Escape poll: %.2f us\n", pollUs);
    return c.failed() ? 3 : 0;
}
