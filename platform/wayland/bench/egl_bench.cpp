// wayland_egl_bench: what the Wayland GL window costs per frame against a
// bare EGL loop doing the same work, on the compositor WAYLAND_DISPLAY
// names (scripts/with-weston WxH -- build/bin/wayland_egl_bench).
//
// Both sides draw on the same full-screen window, context and EGL surface:
// clear colour and depth, ask for presentation feedback, swap; a timed
// slice ends with the feedback of its last frame (the completion read).
// The layer side goes through EglWindow (its feedback pool, frame clock and
// size check); the bare side asks for the feedback and calls eglSwapBuffers
// itself, counting answers. Two loops: swap interval 0 (frames swapped per
// second) and swap interval 1 (frames presented per second, which the
// compositor sets). The sides take turns in slices (support/bench_ab.h),
// and each keeps its best round.
//
//   wayland_egl_bench [SECONDS [ROUNDS]]   (default 2 s, 3 rounds)
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <wayland-client.h>

#include "platform/wayland/bench/bench_window.h"
#include "platform/wayland/egl_window.h"
#include "platform/wayland/window_system.h"
#include "presentation-time-client-protocol.h"
#include "support/bench_ab.h"
#include "support/bench_arguments.h"

using namespace platform::wayland;
using Clock = std::chrono::steady_clock;

namespace {

void clear(uint32_t colour) {
    glClearColor(float(colour & 0xff) / 255.0f, float((colour >> 8) & 0xff) / 255.0f,
                 float((colour >> 16) & 0xff) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The same work with nothing between the program and EGL and libwayland.
class BareLoop {
public:
    BareLoop(Connection& c, wl_surface* surface) : c_(c), surface_(surface) {}
    void frame(uint32_t colour) {
        clear(colour);
        feedback_.ask(c_.presentation(), surface_);
        eglSwapBuffers(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW));
    }
    void settle() {
        while (feedback_.pending() && wl_display_dispatch(c_.display()) >= 0) {
        }
    }

private:
    Connection& c_;
    wl_surface* surface_;
    bench::FeedbackCount feedback_;
};

class LayerLoop {
public:
    explicit LayerLoop(EglWindow& gl) : gl_(gl) {}
    void frame(uint32_t colour) {
        clear(colour);
        gl_.swapBuffers();
    }
    void settle() { gl_.waitLastSettled(); }

private:
    EglWindow& gl_;
};

struct Tally {
    long frames = 0;
    double seconds = 0;
};

template <typename Loop>
void slice(Loop& loop, double seconds, uint32_t& colour, Tally& tally) {
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        loop.frame(colour);
        colour = (colour + 0x010203) & 0xffffff;
        ++tally.frames;
    }
    loop.settle();
    tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2;
    int rounds = 3;
    if (!support::parseBenchArguments(argc, argv, seconds, rounds)) return 64;
    platform::wayland::bench::BenchWindow bw;
    if (const int status = bw.open("wayland_egl_bench")) return status;
    Connection& c = bw.connection();
    WaylandWindow* w = bw.w;
    EglWindow gl(*w);
    if (!gl.ok() || !gl.makeFreshContext()) {
        std::fprintf(stderr, "wayland_egl_bench: %s\n", gl.error().c_str());
        return 1;
    }
    LayerLoop layer(gl);
    BareLoop bare(c, w->surface());

    std::printf("Wayland GL window against a bare EGL loop on %s, %d x %d, config %s, %s\n",
                c.compositorName().c_str(), gl.width(), gl.height(), describeEglConfig(gl.config()).c_str(),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("%.1f s per side per round in alternating slices, %d round%s, best round of each\n\n", seconds,
                rounds, rounds == 1 ? "" : "s");
    std::printf("%-12s %14s %14s %7s\n", "loop", "layer frames/s", "bare frames/s", "ratio");
    support::BenchRatios ratios;
    uint32_t colour = 0x102030;
    const double part = seconds / support::kBenchSlicesPerRound;
    for (const int interval : {0, 1}) {
        if (!gl.setSwapInterval(interval)) {
            std::fprintf(stderr, "wayland_egl_bench: EGL refused swap interval %d\n", interval);
            return 1;
        }
        double bestLayer = 0, bestBare = 0;
        support::runAlternatingRounds<Tally>(
            rounds,
            [&](support::BenchSide side, Tally& tally) {
                if (side == support::BenchSide::layer) slice(layer, part, colour, tally);
                else slice(bare, part, colour, tally);
                return !c.failed();
            },
            [&](const Tally& l, const Tally& d) {
                if (l.seconds > 0) bestLayer = std::max(bestLayer, l.frames / l.seconds);
                if (d.seconds > 0) bestBare = std::max(bestBare, d.frames / d.seconds);
            });
        const double ratio = ratios.add(interval, bestLayer, bestBare);
        std::printf("interval %-3d %14.1f %14.1f %7.3f\n", interval, bestLayer, bestBare, ratio);
    }
    std::printf("\nlowest ratio %.3f; goal %.2f %s\n", ratios.lowest, support::kLayerBenchGoal,
                ratios.allMet ? "met" : "NOT met");
    std::printf("layer clock: %llu swapped, %llu presented, %llu discarded, refresh measured %.2f Hz "
                "(advertised %.2f Hz)\n",
                (unsigned long long)gl.clock().committedCount(), (unsigned long long)gl.clock().presentedCount(),
                (unsigned long long)gl.clock().discardedCount(), gl.clock().refreshHz(),
                gl.clock().advertisedNs() ? 1e9 / double(gl.clock().advertisedNs()) : 0.0);
    return c.failed() ? 3 : 0;
}
