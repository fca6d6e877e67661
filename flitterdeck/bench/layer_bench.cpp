// flitterdeck_layer_bench: shows what the blit layer costs in Flitterdeck's
// five timed tests.
//
// On the X server named by DISPLAY it makes Flitterdeck's window and blit
// objects as a run does, prepares each test as the program does (geometry,
// warm-up) and then times its pass routine twice, on the same window: once
// through the layer exactly as the program calls it, and once as the same X
// requests written directly with Xlib, XRender, MIT-SHM and Present, each
// call ended by the same 1 x 1 read-back. The two sides take turns in slices
// (A B B A ...), so a drift of the machine's speed favours neither; each
// side keeps its best round. Both sides use the repeat count the program's
// own calibration gives for calls of about 50 ms.
//
//   flitterdeck_layer_bench [SECONDS [ROUNDS]]
//
// SECONDS is each side's time per round (default 2), ROUNDS the number of
// rounds (default 5). The rates are millions of pixels per second, from the
// program's own rate function; the goal is a ratio layer / direct of at
// least 0.95 for every test.
#include <sys/time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>

#include "flitterdeck/display_x11.h"
#include "flitterdeck/drivers.h"
#include "flitterdeck/measures.h"
#include "flitterdeck/startup.h"
#include "flitterdeck/state.h"
#include "flitterdeck/surfaces.h"
#include "flitterdeck/texts.h"
#include "flitterdeck/timed_blits.h"
#include "platform/x11/blit.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/vblank.h"
#include "platform/x11/window.h"
#include "support/bench_ab.h"
#include "support/bench_arguments.h"
#include "support/timer.h"

using namespace flitterdeck;

namespace {

// The X11 surface behind one of the program's.
platform::X11BlitSurface& x11(platform::BlitSurface& surface) {
    return dynamic_cast<platform::X11BlitSurface&>(surface);
}

// The direct side: its own GC on the window and the X objects of the
// program's surfaces.
struct Direct {
    Display* d = nullptr;
    Window window = 0;
    GC gc = nullptr;
    Pixmap tiles = 0;
    Picture tilePicture = 0, windowPicture = 0;
    XImage* system = nullptr;
    bool shared = false;
    std::unique_ptr<platform::VerticalBlank> vblank;

    explicit Direct(FlitterdeckState& s)
        : d(platform::xDisplay()),
          window(x11(*s.primarySurface).xDrawable()),
          tiles(x11(*s.tileSurface).xDrawable()),
          tilePicture(x11(*s.tileSurface).xPicture()),
          windowPicture(x11(*s.primarySurface).xPicture()),
          system(x11(*s.systemSurface).xImage()),
          shared(x11(*s.systemSurface).xShared()),
          vblank(platform::VerticalBlank::create(window)) {
        XGCValues v;
        v.graphics_exposures = False;
        gc = XCreateGC(d, window, GCGraphicsExposures, &v);
    }
    ~Direct() { XFreeGC(d, gc); }
    Direct(const Direct&) = delete;
    Direct& operator=(const Direct&) = delete;

    void readBack() const {
        if (XImage* image = XGetImage(d, window, 2, 1, 1, 1, AllPlanes, ZPixmap)) XDestroyImage(image);
    }
};

void directTiles(FlitterdeckState& s, Direct& x) {
    for (int pass = 0; pass < s.passes; ++pass) {
        bool phase = s.checkerStart;
        for (int r = 0; r < s.tileRows; ++r) {
            const int y = kTopMargin + 64 * r;
            phase = !phase;
            const int first = phase ? 0 : 64, second = phase ? 64 : 0;
            for (int k = 0; k < s.tilesAcross / 2; ++k) {
                const int px = s.tileOffset + 128 * k;
                XCopyArea(x.d, x.tiles, x.window, x.gc, first, 0, 64, 64, px, y);
                XCopyArea(x.d, x.tiles, x.window, x.gc, second, 0, 64, 64, px + 64, y);
            }
        }
    }
    x.readBack();
}

void directStretch(FlitterdeckState& s, Direct& x) {
    nextStretchPosition(s);
    for (int i = 0; i < s.stretchLimit; i += s.stretchStep) {
        s.destRect.right += s.stretchStep;
        s.destRect.bottom += s.stretchStep;
        const int w = s.destRect.width(), h = s.destRect.height();
        for (int p = 0; p < s.passes; ++p) {
            XTransform t = {{{XDoubleToFixed(64.0 / w), 0, XDoubleToFixed(0)},
                             {0, XDoubleToFixed(64.0 / h), XDoubleToFixed(0)},
                             {0, 0, XDoubleToFixed(1.0)}}};
            XRenderSetPictureTransform(x.d, x.tilePicture, &t);
            XRenderComposite(x.d, PictOpSrc, x.tilePicture, None, x.windowPicture, 0, 0, 0, 0, s.destRect.left,
                             s.destRect.top, static_cast<unsigned>(w), static_cast<unsigned>(h));
            XTransform identity = {{{XDoubleToFixed(1), 0, 0}, {0, XDoubleToFixed(1), 0}, {0, 0, XDoubleToFixed(1)}}};
            XRenderSetPictureTransform(x.d, x.tilePicture, &identity);
            s.total += static_cast<double>(w) * h;
        }
    }
    x.readBack();
}

void directFills(FlitterdeckState& s, Direct& x, bool waitSynch) {
    const FillLevels levels = nextFillLevels(s);
    const int bits = s.screenBits;
    for (int frame = 0; frame < s.passes; ++frame) {
        for (int n = 0; n < 8; ++n) {
            const uint32_t c = bandColour(s, n, levels);
            const BlitRect r = bandRect(s, n);
            XSetForeground(x.d, x.gc, bits >= 32 ? c : (c & ((1u << bits) - 1)));
            XFillRectangle(x.d, x.window, x.gc, r.left, r.top, static_cast<unsigned>(r.width()),
                           static_cast<unsigned>(r.height()));
        }
        if (waitSynch) x.vblank->wait();
        s.total += 1;
    }
    x.readBack();
}

void directScroll(FlitterdeckState& s, Direct& x) {
    for (int frame = 0; frame < s.passes; ++frame) {
        const unsigned w = static_cast<unsigned>(s.srcRect.right - s.srcRect.left);
        const unsigned h = static_cast<unsigned>(s.scrollBottom - s.scrollTop);
        if (x.shared)
            XShmPutImage(x.d, x.window, x.gc, x.system, s.srcRect.left, s.scrollTop, 0, kTopMargin, w, h, False);
        else
            XPutImage(x.d, x.window, x.gc, x.system, s.srcRect.left, s.scrollTop, 0, kTopMargin, w, h);
        advanceScroll(s);
        s.total += 1;
    }
    x.readBack();
}

void directPass(FlitterdeckState& s, Direct& x, int t) {
    switch (t) {
        case 0: directTiles(s, x); break;
        case 1: directStretch(s, x); break;
        case 2: directFills(s, x, false); break;
        case 3: directFills(s, x, true); break;
        default: directScroll(s, x); break;
    }
}

// The working state a call sequence changes, so both sides start their
// slices from the same place.
struct Working {
    bool checkerStart;
    int stretchOffset, colourHigh, colourLow, colourStep, paletteBase, scrollTop, scrollBottom;
    bool scrollDown;
    BlitRect destRect, srcRect;
    static Working of(const FlitterdeckState& s) {
        return {s.checkerStart, s.stretchOffset, s.colourHigh, s.colourLow, s.colourStep, s.paletteBase,
                s.scrollTop,    s.scrollBottom,  s.scrollDown, s.destRect,  s.srcRect};
    }
    void into(FlitterdeckState& s) const {
        s.checkerStart = checkerStart;
        s.stretchOffset = stretchOffset;
        s.colourHigh = colourHigh;
        s.colourLow = colourLow;
        s.colourStep = colourStep;
        s.paletteBase = paletteBase;
        s.scrollTop = scrollTop;
        s.scrollBottom = scrollBottom;
        s.scrollDown = scrollDown;
        s.destRect = destRect;
        s.srcRect = srcRect;
    }
};

struct Tally {
    double total = 0, seconds = 0;
    long calls = 0;
};

// Calls of one side until `seconds` have passed, from the given working
// state; adds what they drew and the time to the tally.
bool timeSlice(FlitterdeckState& s, Direct* direct, int t, double seconds, const Working& from, Tally& tally) {
    from.into(s);
    XSync(platform::xDisplay(), False);
    s.total = 0;
    long calls = 0;
    support::startTimer(s.timer);
    do {
        if (direct) {
            // What the tile test's timed body does around its blits.
            if (t == 0) s.checkerStart = !s.checkerStart;
            directPass(s, *direct, t);
            if (t == 0) s.total += s.passes;
        } else if (!runPass(s, t)) {
            return false;
        }
        support::endTimer(s.timer);
        ++calls;
    } while (s.timer.elapsedSecs < seconds);
    tally.calls += calls;
    tally.total += s.total;
    tally.seconds += s.timer.elapsedSecs;
    return true;
}


double rateOf(FlitterdeckState& s, int t, const Tally& tally) {
    s.total = tally.total;
    updateRates(s, t, tally.seconds);
    return s.currentRate;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2.0;
    int rounds = 5;
    if (!support::parseBenchArguments(argc, argv, seconds, rounds)) return 2;
    const std::unique_ptr<platform::ws::WindowSystem> ws = openX11WindowSystem();  // as Flitterdeck opens it
    if (!ws) return 1;
    const platform::ScreenFacts screen = ws->screenFacts();

    FlitterdeckState s;
    s.ws = ws.get();
    s.unattended = true;
    s.screenWidth = screen.width;
    s.screenHeight = screen.height;
    s.screenBits = screen.bitsPerPixel;
    s.systemSide = systemSideFor(screen.width, screen.height);
    fillTestNames(s);
    recordDriver(s, nullptr, "primary", "display");
    platform::ws::WindowRequest request;
    request.width = screen.width;
    request.height = screen.height;
    request.caption = kWindowTitle;
    request.borderless = true;
    request.fullScreen = true;
    s.window = ws->openWindow(request);
    s.window->show();
    s.window->waitUntilMapped();
    // Both sides draw on the program's window, which must be a plain one, or
    // every request of both sides would cost a copy more and hide what the
    // layer itself costs.
    if (std::string why; !platform::windowIsPlain(dynamic_cast<platform::ProgramWindow&>(*s.window).xid(), why)) {
        std::fprintf(stderr, "flitterdeck_layer_bench: %s; stop it first, the figures would not be the system's\n", why.c_str());
        return 1;
    }
    std::printf("window: plain (no backing store, not redirected)\n");
    if (!initDirectDraw(s)) return 1;
    Direct direct(s);
    if (!direct.vblank) {
        std::fprintf(stderr, "flitterdeck_layer_bench: the server has no Present extension\n");
        return 1;
    }

    std::printf("Flitterdeck blit layer against direct X requests, %dx%dx%d, %.1f s per side per round, %d rounds\n",
                s.screenWidth, s.screenHeight, s.screenBits, seconds, rounds);
    std::printf("%-14s %8s %12s %12s %7s\n", "test", "passes", "layer MP/s", "direct MP/s", "ratio");
    support::BenchRatios ratios;
    double shortestCallMs = 1e9;
    int shortestTest = 0;
    for (int t = 0; t < kTestCount; ++t) {
        s.currentTest = t;
        bool ready = false;
        if (!prepareTest(s, ready) || !ready) {
            std::fprintf(stderr, "flitterdeck_layer_bench: test %d could not be prepared\n", t + 1);
            return 1;
        }
        // The program's calibration, aimed at calls of about 50 ms.
        bool calibrating = true;
        support::startTimer(s.timer);
        while (calibrating) {
            if (!runPass(s, t)) return 1;
            support::endTimer(s.timer);
            const double secs = s.timer.elapsedSecs;
            calibrate(s, t, secs, calibrating);
            if (!calibrating) s.passes = std::max(1, static_cast<int>(s.passes * 0.05 / callSeconds(t)));
            support::startTimer(s.timer);
        }
        const Working start = Working::of(s);
        support::BenchRounds layerRounds, directRounds;
        const bool ran = support::runAlternatingRounds<Tally>(
            rounds,
            [&](support::BenchSide side, Tally& tally) {
                const bool isLayer = side == support::BenchSide::layer;
                return timeSlice(s, isLayer ? nullptr : &direct, t, seconds / support::kBenchSlicesPerRound, start,
                                 tally);
            },
            [&](const Tally& layer, const Tally& direct_) {
                // No processor time is taken here; the layer's call time
                // gives the shortest call for the Escape poll's share.
                const double layerMs = layer.calls > 0 ? layer.seconds * 1000 / layer.calls : 1e300;
                layerRounds.add(rateOf(s, t, layer), 0, layerMs);
                directRounds.add(rateOf(s, t, direct_), 0, 0);
            });
        if (!ran) return 1;
        if (layerRounds.leastMs < shortestCallMs) {
            shortestCallMs = layerRounds.leastMs;
            shortestTest = t + 1;
        }
        const double ratio = ratios.add(t + 1, layerRounds.best, directRounds.best);
        std::printf("%-14s %8d %12.1f %12.1f %7.3f%s\n", s.testName[t], s.passes, layerRounds.best, directRounds.best,
                    ratio, ratio >= support::kLayerBenchGoal ? "" : "  below the goal");
        std::fflush(stdout);
    }
    releaseAll(s);
    std::printf("goal: every ratio at least %.2f: %s\n", support::kLayerBenchGoal, ratios.allMet ? "met" : "not met");
    // The calls here are about 50 ms long (the program's are 0.5 to 1 s), so
    // nearly every poll after one reads the key map.
    const platform::EscapePollCost poll = platform::escapePollCost();
    const double keymapPeriodMs = support::keymapPeriodMs(platform::kEscapeKeymapIntervalMs, shortestCallMs);
    std::printf("Escape poll after each call (not compared above): %.1f us from the event queue; with the key "
                "map, read at most every %d ms, %.1f us, at most %.3f%% of the test time (shortest call: test %d, "
                "%.1f ms)\n",
                poll.queueUs, platform::kEscapeKeymapIntervalMs, poll.keymapUs,
                support::percentOfPeriod(poll.keymapUs, keymapPeriodMs), shortestTest, shortestCallMs);
    return ratios.allMet ? 0 : 3;
}
