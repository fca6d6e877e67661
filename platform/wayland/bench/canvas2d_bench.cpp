// wayland_canvas2d_bench: what the Wayland back end's 2D window context
// costs against the same cairo and pixman calls and the same commits made
// bare, on the compositor WAYLAND_DISPLAY names
// (scripts/with-weston WxH -- build/bin/wayland_canvas2d_bench).
//
// Both sides draw on the same full-screen window, each into an image of its
// own, and commit frames from three wl_shm buffers of their own:
//   lines       200 pens of 50 one-pixel lines each between points spread
//               over the window (10000 cairo strokes), as Pencaster's lines
//               frame draws them;
//   rectangles  100 outlined and filled rectangles in a 200 x 150 panel
//               (pixman fills), as its rectangle rounds draw them;
// each pass ended either by a pixel read (the completion read: the frame
// committed, then its presentation feedback waited for) or by a flush (the
// frame committed if a buffer is free, nothing waited for; the slice ends
// with the feedback of its last frame). The bare side copies its whole
// image into every frame; the layer side runs once copying the whole image
// too (the same work: its ratio is the layer's own cost, held to the goal)
// and once copying only what each buffer lacks (its default: the ratio is
// what that saves). Passes read back are paced by the compositor, so the
// processor time of a pass is printed beside the rates.
//
//   wayland_canvas2d_bench [SECONDS [ROUNDS]]   (default 1 s, 2 rounds)
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <cairo.h>
#include <pixman.h>
#include <wayland-client.h>

#include "platform/wayland/canvas2d.h"
#include "platform/wayland/bench/bench_window.h"
#include "platform/wayland/window_system.h"
#include "presentation-time-client-protocol.h"
#include "support/bench_ab.h"
#include "support/bench_arguments.h"

using namespace platform::wayland;
using platform::Colour;
using platform::rgb;
using Clock = std::chrono::steady_clock;

namespace {

// Both sides commit from rings of the same number of buffers.
constexpr int kBuffers = bench::ShmBuffers::kCount;
constexpr int kPens = 200, kLinesPerPen = 50, kLines = kPens * kLinesPerPen;
constexpr int kRectangles = 100;
constexpr int kPanelX = 40, kPanelY = 30, kPanelW = 200, kPanelH = 150;

enum class Work { lines, rectangles };
enum class End { read, flush };

// The figures both sides draw: points over the window, pen colours, and
// rectangles inside the panel.
struct Figures {
    std::vector<int> lineX, lineY;
    Colour pens[16];
    struct Rect {
        int left, top, right, bottom;
        Colour brush;
    };
    std::vector<Rect> rects;
    Figures(int width, int height) {
        uint32_t seed = 12345;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t(n));
        };
        for (int i = 0; i < kLines; ++i) {
            lineX.push_back(next(width));
            lineY.push_back(next(height));
        }
        for (int i = 0; i < 16; ++i) pens[i] = rgb(i * 16, 255 - i * 16, (i * 80) & 0xFF);
        for (int i = 0; i < kRectangles; ++i) {
            const int l = kPanelX + next(kPanelW - 20), t = kPanelY + next(kPanelH - 20);
            rects.push_back({l, t, l + 3 + next(kPanelX + kPanelW - l - 3), t + 3 + next(kPanelY + kPanelH - t - 3),
                             pens[i % 16]});
        }
    }
};

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Through the layer: the window's DrawContext.
class LayerSide {
public:
    LayerSide(WaylandWindowSystem& system, platform::ws::MainWindow& window, const Figures& figures)
        : dc_(system.canvas2d().windowContext(window)), figures_(figures) {
        context_ = dynamic_cast<WaylandWindowContext*>(dc_.get());
    }
    bool ok() const { return context_ && context_->error().empty(); }
    void setWholeCopies(bool whole) { context_->setWholeFrameCopies(whole); }

    void pass(Work work, End end) {
        platform::DrawContext& dc = *dc_;
        if (work == Work::lines) {
            int i = 0;
            dc.moveTo(figures_.lineX[kLines - 1], figures_.lineY[kLines - 1]);
            for (int pen = 0; pen < kPens; ++pen) {
                const platform::Pen p = dc.createPen(1, figures_.pens[(pen + round_) % 16]);
                const platform::Pen old = dc.selectPen(p);
                for (int line = 0; line < kLinesPerPen; ++line, ++i) dc.lineTo(figures_.lineX[i], figures_.lineY[i]);
                dc.selectPen(old);
            }
        } else {
            for (int i = 0; i < kRectangles; ++i) {
                const Figures::Rect& r = figures_.rects[size_t(i)];
                dc.selectBrush(dc.createSolidBrush(figures_.pens[(i + round_) % 16]));
                dc.rectangle(r.left, r.top, r.right, r.bottom);
            }
        }
        ++round_;
        if (end == End::read) {
            (void)dc.getPixel(2, 1);
        } else {
            dc.flush();
        }
    }
    // The slice's completion read.
    void settle() { (void)dc_->getPixel(2, 1); }
    const FrameClock& clock() const { return context_->clock(); }
    uint64_t committed() const { return context_->framesCommitted(); }

private:
    std::unique_ptr<platform::DrawContext> dc_;
    WaylandWindowContext* context_ = nullptr;
    const Figures& figures_;
    int round_ = 0;
};

// The same cairo and pixman calls and the same commits with nothing
// between the program and the libraries.
class BareSide {
public:
    BareSide(Connection& c, wl_surface* surface, int width, int height, const Figures& figures)
        : c_(c), surface_(surface), width_(width), height_(height), figures_(figures),
          buffers_(c.shm(), width, height, "bare-canvas") {
        const size_t count = size_t(width) * size_t(height);
        image_ = static_cast<uint32_t*>(std::malloc(count * 4));
        std::fill_n(image_, count, 0xFF000000u);
        surfaceImage_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image_),
                                                           CAIRO_FORMAT_RGB24, width, height, width * 4);
        cr_ = cairo_create(surfaceImage_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    }
    ~BareSide() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surfaceImage_);
        std::free(image_);
    }
    bool ok() const { return buffers_.ok() && cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }

    void pass(Work work, End end) {
        if (work == Work::lines) {
            int i = 0;
            int x0 = figures_.lineX[kLines - 1], y0 = figures_.lineY[kLines - 1];
            for (int pen = 0; pen < kPens; ++pen) {
                const Colour c = figures_.pens[(pen + round_) % 16];
                cairo_set_source_rgb(cr_, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
                for (int line = 0; line < kLinesPerPen; ++line, ++i) {
                    const int x = figures_.lineX[i], y = figures_.lineY[i];
                    if (x != x0 || y != y0) {
                        const double dx = x - x0, dy = y - y0, length = std::sqrt(dx * dx + dy * dy);
                        cairo_set_line_width(cr_, std::max(std::fabs(dx), std::fabs(dy)) / length);
                        const double bx = dx / length / 32, by = dy / length / 32;
                        cairo_move_to(cr_, x0 + 0.5 - bx, y0 + 0.5 - by);
                        cairo_line_to(cr_, x + 0.5 - bx, y + 0.5 - by);
                        cairo_stroke(cr_);
                    }
                    x0 = x, y0 = y;
                }
            }
            cairo_surface_flush(surfaceImage_);
        } else {
            const uint32_t pen = 0xFF000000u;
            for (int i = 0; i < kRectangles; ++i) {
                const Figures::Rect& r = figures_.rects[size_t(i)];
                const Colour c = figures_.pens[(i + round_) % 16];
                const uint32_t brush = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
                const int w = r.right - r.left, h = r.bottom - r.top;
                pixman_fill(image_, width_, 32, r.left + 1, r.top + 1, w - 2, h - 2, brush);
                pixman_fill(image_, width_, 32, r.left, r.top, w, 1, pen);
                pixman_fill(image_, width_, 32, r.left, r.bottom - 1, w, 1, pen);
                pixman_fill(image_, width_, 32, r.left, r.top + 1, 1, h - 2, pen);
                pixman_fill(image_, width_, 32, r.right - 1, r.top + 1, 1, h - 2, pen);
            }
        }
        ++round_;
        drawn_ = true;
        if (end == End::read) {
            (void)read(2, 1);
        } else {
            commit(false);
        }
    }
    void settle() { (void)read(2, 1); }
    uint64_t committed() const { return feedback_.sent; }

private:
    void commit(bool wait) {
        bench::ShmBuffers::Buffer* b = buffers_.idle();
        if (!b) {
            readWithoutWaiting();
            while (!(b = buffers_.idle()) && wait) wl_display_dispatch(c_.display());
            if (!b) return;
        }
        std::memcpy(b->pixels, image_, size_t(width_) * size_t(height_) * 4);
        b->busy = true;
        wl_surface_attach(surface_, b->proxy, 0, 0);
        wl_surface_damage_buffer(surface_, 0, 0, width_, height_);
        feedback_.ask(c_.presentation(), surface_);
        wl_surface_commit(surface_);
        wl_display_flush(c_.display());
        drawn_ = false;
    }
    // The releases the compositor has sent: what is queued, else what the
    // socket holds now.
    void readWithoutWaiting() {
        wl_display* d = c_.display();
        if (wl_display_prepare_read(d) != 0) {
            wl_display_dispatch_pending(d);
            return;
        }
        wl_display_flush(d);
        pollfd p{wl_display_get_fd(d), POLLIN, 0};
        if (poll(&p, 1, 0) > 0) {
            wl_display_read_events(d);
        } else {
            wl_display_cancel_read(d);
        }
        wl_display_dispatch_pending(d);
    }
    uint32_t read(int x, int y) {
        if (drawn_) commit(true);
        while (feedback_.pending()) wl_display_dispatch(c_.display());
        return image_[size_t(y) * size_t(width_) + size_t(x)];
    }

    Connection& c_;
    wl_surface* surface_;
    int width_, height_;
    const Figures& figures_;
    uint32_t* image_ = nullptr;
    cairo_surface_t* surfaceImage_ = nullptr;
    cairo_t* cr_ = nullptr;
    bench::ShmBuffers buffers_;
    bench::FeedbackCount feedback_;
    bool drawn_ = false;
    int round_ = 0;
};

struct Tally {
    long passes = 0;
    uint64_t frames = 0;
    double seconds = 0, cpu = 0;
};

template <typename Side>
void timeSlice(Side& side, Work work, End end, double seconds, Tally& tally) {
    const uint64_t frames0 = side.committed();
    const double cpu0 = cpuSeconds();
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    long passes = 0;
    while (Clock::now() < until) {
        side.pass(work, end);
        ++passes;
    }
    side.settle();
    tally.passes += passes;
    tally.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    tally.cpu += cpuSeconds() - cpu0;
    tally.frames += side.committed() - frames0;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 1;
    int rounds = 2;
    if (!support::parseBenchArguments(argc, argv, seconds, rounds)) return 64;
    platform::wayland::bench::BenchWindow bw;
    if (const int status = bw.open("wayland_canvas2d_bench")) return status;
    Connection& c = bw.connection();
    WaylandWindowSystem* wayland = bw.wayland;
    auto& window = bw.window;
    WaylandWindow* w = bw.w;
    const int width = window->width(), height = window->height();
    const Figures figures(width, height);
    LayerSide layer(*wayland, *window, figures);
    BareSide bare(c, w->surface(), width, height, figures);
    if (!layer.ok() || !bare.ok()) {
        std::fprintf(stderr, "wayland_canvas2d_bench: no window context or no buffers\n");
        return 1;
    }

    std::printf("Wayland 2D window context against bare cairo, pixman and wl_shm on %s, %d x %d, %d buffers a side\n",
                c.compositorName().c_str(), width, height, kBuffers);
    std::printf("%.1f s per side per round in alternating slices, %d round%s, best round of each\n\n", seconds, rounds,
                rounds == 1 ? "" : "s");
    std::printf("%-3s %-24s %-7s %13s %13s %7s %9s %9s %7s %7s\n", "", "pass", "copies", "layer pass/s",
                "bare pass/s", "ratio", "layer cpu", "bare cpu", "l frm/p", "b frm/p");
    support::BenchRatios sameWork;
    int test = 0;
    const struct {
        Work work;
        End end;
        const char* name;
    } passes[] = {{Work::lines, End::read, "10000 lines + read"},
                  {Work::lines, End::flush, "10000 lines + flush"},
                  {Work::rectangles, End::read, "100 rectangles + read"},
                  {Work::rectangles, End::flush, "100 rectangles + flush"}};
    for (const auto& p : passes) {
        ++test;
        for (const bool whole : {true, false}) {
            layer.setWholeCopies(whole);
            support::BenchRounds layerRounds, bareRounds;
            double layerFrames = 0, bareFrames = 0;  // frames a pass, in the last round
            const double part = seconds / support::kBenchSlicesPerRound;
            const bool ran = support::runAlternatingRounds<Tally>(
                rounds,
                [&](support::BenchSide side, Tally& tally) {
                    if (side == support::BenchSide::layer) {
                        timeSlice(layer, p.work, p.end, part, tally);
                    } else {
                        timeSlice(bare, p.work, p.end, part, tally);
                    }
                    return !c.failed();
                },
                [&](const Tally& l, const Tally& b) {
                    layerRounds.add(l.passes / l.seconds, 1000 * l.cpu / double(l.passes),
                                    1000 * l.seconds / double(l.passes));
                    bareRounds.add(b.passes / b.seconds, 1000 * b.cpu / double(b.passes),
                                   1000 * b.seconds / double(b.passes));
                    layerFrames = double(l.frames) / double(l.passes);
                    bareFrames = double(b.frames) / double(b.passes);
                });
            if (!ran) {
                std::fprintf(stderr, "wayland_canvas2d_bench: the connection failed: %s\n", c.errorText().c_str());
                return 3;
            }
            const double ratio = whole ? sameWork.add(test, layerRounds.best, bareRounds.best)
                                       : layerRounds.best / bareRounds.best;
            std::printf("%-3d %-24s %-7s %13.1f %13.1f %7.3f %6.2f ms %6.2f ms %7.2f %7.2f\n", test, p.name,
                        whole ? "whole" : "damage", layerRounds.best, bareRounds.best, ratio, layerRounds.leastCpuMs,
                        bareRounds.leastCpuMs, layerFrames, bareFrames);
        }
    }
    std::printf("\nsame work (whole copies): lowest ratio %.3f (test %d); goal %.2f %s\n", sameWork.lowest,
                sameWork.lowestTest, support::kLayerBenchGoal, sameWork.allMet ? "met" : "NOT met");
    std::printf("layer clock: %llu committed, %llu presented, %llu discarded, refresh measured %.2f Hz\n",
                (unsigned long long)layer.clock().committedCount(),
                (unsigned long long)layer.clock().presentedCount(),
                (unsigned long long)layer.clock().discardedCount(), layer.clock().refreshHz());
    return c.failed() ? 3 : 0;
}
