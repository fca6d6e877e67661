// pencaster_layer_bench: shows what the platform drawing layer costs in
// Pencaster's timed tests 1 to 6.
//
// On the X server named by DISPLAY it opens Pencaster's window, sets up the
// same layout, tables, palette and start picture, and then times the body of
// each test twice, on the same window: once through the layer exactly as
// Pencaster calls it (the program's own body functions and flushAndCheck),
// and once as the same X requests written directly with Xlib, on GCs with
// the layer's settings, with the same pixel values and the same flush and
// 1 x 1 read-back ending every timed iteration. The two sides take turns in
// slices of an eighth of their time in a round (A B B A A B ...), so that a
// drift of the machine's speed does not favour either; a round's rate is
// that of all its slices together, and each side keeps its best round.
// Rates are millions of pixels per second from the program's own rate
// functions.
//
//   pencaster_layer_bench [SECONDS [ROUNDS]]
//
// SECONDS is the time of each side in each round (default 2), ROUNDS the
// number of rounds (default 5). Before the rounds, an untimed iteration of
// each side, both starting from the same picture, counts the X requests it
// sends, and the pictures they leave are compared: the direct side is a fair
// yardstick only while it draws exactly what the layer draws.
//
// Besides the rates and their ratio, each line shows how far the slowest
// round of each side fell below its fastest (on a shared machine the server
// is not always given the same processor time, which moves single rounds by
// tens of per cent), the processor time this client spent per iteration
// (the only place the layer can add work, since both sides send the same
// requests), and the X requests of one iteration of each side.
#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "pencaster/layout.h"
#include "pencaster/measures.h"
#include "pencaster/startup.h"
#include "pencaster/state.h"
#include "pencaster/test_table.h"
#include "pencaster/timed_drawing.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/window.h"
#include "support/bench_ab.h"
#include "platform/x11/window_system.h"
#include "support/bench_arguments.h"
#include "support/timer.h"

using namespace pencaster;
using platform::DrawContext;
using platform::paletteIndex;

namespace {

// The direct side: its own GCs on the window, made with the layer's settings
// (no graphics exposures; thin lines of width 0 with CapNotLast and mitred
// joins), and the palette's pixel values looked up once.
struct Direct {
    Display* d = nullptr;
    Window window = 0;
    Drawable image = 0;
    GC fill = nullptr, pen = nullptr, point = nullptr, copy = nullptr;
    unsigned long pixel[256] = {};
    unsigned long penPixel = 0;   // the window context's default pen colour
    unsigned long readBack = 0;   // the colour flushAndCheck writes at (2, 1)
    unsigned long pixelErrors = 0;

    Direct(Display* display, Window w, Drawable img, const platform::X11Palette& palette, unsigned long blackPen,
           unsigned long readBackPixel)
        : d(display), window(w), image(img), penPixel(blackPen), readBack(readBackPixel) {
        XGCValues v;
        v.graphics_exposures = False;
        v.foreground = BlackPixel(d, DefaultScreen(d));
        v.background = WhitePixel(d, DefaultScreen(d));
        const unsigned long common = GCGraphicsExposures | GCForeground | GCBackground;
        fill = XCreateGC(d, window, common, &v);
        point = XCreateGC(d, window, common, &v);
        copy = XCreateGC(d, window, common, &v);
        v.foreground = penPixel;
        v.line_width = 0;
        v.cap_style = CapNotLast;
        v.join_style = JoinMiter;
        pen = XCreateGC(d, window, common | GCLineWidth | GCCapStyle | GCJoinStyle, &v);
        for (int i = 0; i < 256; ++i) pixel[i] = palette.pixel(i);
    }
    ~Direct() {
        for (GC gc : {fill, pen, point, copy}) XFreeGC(d, gc);
    }
    Direct(const Direct&) = delete;
    Direct& operator=(const Direct&) = delete;

    // Outline with the pen, inside filled with the fill colour: the panels
    // are all wider and higher than two pixels.
    void rectangle(const Rect& r) const {
        const int w = r.right - r.left, h = r.bottom - r.top;
        XFillRectangle(d, window, fill, r.left + 1, r.top + 1, static_cast<unsigned>(w - 2),
                       static_cast<unsigned>(h - 2));
        XDrawRectangle(d, window, pen, r.left, r.top, static_cast<unsigned>(w - 1), static_cast<unsigned>(h - 1));
    }

    void setPen(unsigned long p) const {
        XGCValues v;
        v.foreground = p;
        v.line_width = 0;
        XChangeGC(d, pen, GCForeground | GCLineWidth, &v);
    }
};

void directBlockCopies(const PencasterState& s, const Direct& x, Drawable source, int srcX, int srcY) {
    const auto [n, h] = copySpan(s);
    const Rect* panels[4] = {&s.topLeftPanel, &s.bottomLeftPanel, &s.topRightPanel, &s.bottomRightPanel};
    for (int j = 0; j < n; ++j)
        for (const Rect* p : panels)
            XCopyArea(x.d, source, x.window, x.copy, srcX, srcY, static_cast<unsigned>(n - j),
                      static_cast<unsigned>(h), p->left + 1 + j, p->top);
    for (int k = 0; k < n; ++k)
        for (const Rect* p : panels)
            XCopyArea(x.d, source, x.window, x.copy, srcX, srcY, static_cast<unsigned>(k + 1),
                      static_cast<unsigned>(h), p->left + n - k, p->top);
}

void directEllipseGrid(const PencasterState& s, const Direct& x, int r) {
    const unsigned size = static_cast<unsigned>(s.ellipseSize - 1);
    int q = r;
    for (int j = 0; j < 10; ++j)
        for (int k = 0; k < 8; ++k) {
            XSetForeground(x.d, x.fill, x.pixel[s.colourTable[q] & 0xFF]);
            XFillArc(x.d, x.window, x.fill, s.ellipseX[j], s.ellipseY[k], size, size, 0, 360 * 64);
            XDrawArc(x.d, x.window, x.pen, s.ellipseX[j], s.ellipseY[k], size, size, 0, 360 * 64);
            ++q;
        }
}

void directRectangleRounds(const PencasterState& s, const Direct& x) {
    for (int i = 0; i < s.paletteCount; i += 3) {
        XSetForeground(x.d, x.fill, x.pixel[s.colourTable[i] & 0xFF]);
        x.rectangle(s.bottomLeftPanel);
        x.rectangle(s.topRightPanel);
        x.rectangle(s.bottomRightPanel);
    }
}

void directSinglePixels(const PencasterState& s, const Direct& x, int& q) {
    const Rect& tr = s.topRightPanel;
    const Rect& br = s.bottomRightPanel;
    x.rectangle(tr);
    x.rectangle(br);
    for (int px = tr.left; px <= tr.right; ++px) {
        for (int y = tr.top; y <= tr.bottom; ++y) {
            XSetForeground(x.d, x.point, x.pixel[s.colourTable[q] & 0xFF]);
            XDrawPoint(x.d, x.window, x.point, px, y);
            q = nextSetPixelColourIndex(q);
        }
        for (int y = br.top; y <= br.bottom; ++y) {
            XSetForeground(x.d, x.point, x.pixel[s.colourTable[q] & 0xFF]);
            XDrawPoint(x.d, x.window, x.point, px, y);
            q = nextSetPixelColourIndex(q);
        }
    }
}

void directSpiral(PencasterState& s, const Direct& x, const Spiral& geometry, int& colour) {
    x.setPen(x.pixel[colour & 0xFF]);
    colour = nextSpiralColour(colour);
    Point at = geometry.start;
    for (const auto& turn : geometry.turns)
        for (const Point& p : turn) {
            XDrawLine(x.d, x.window, x.pen, at.x, at.y, p.x, p.y);
            at = p;
        }
    s.linePixels += geometry.pixels;
    x.setPen(x.penPixel);
}

// The end of every timed iteration, as flushAndCheck does it: send the
// queue, write the read-back colour at (2, 1), read that pixel back (the
// round trip completes all drawing), read the timer.
void directFlushAndCheck(PencasterState& s, Direct& x) {
    XFlush(x.d);
    XSetForeground(x.d, x.point, x.readBack);
    XDrawPoint(x.d, x.window, x.point, 2, 1);
    if (XImage* image = XGetImage(x.d, x.window, 2, 1, 1, 1, AllPlanes, ZPixmap)) {
        x.pixelErrors |= XGetPixel(image, 0, 0);
        XDestroyImage(image);
    } else {
        x.pixelErrors |= 0xFFFFFFFFul;
    }
    support::endTimer(s.timer);
}

// One test as both sides run it: the body of one repeat, the end of a timed
// iteration, what each timed span starts with (untimed), and the rate.
struct Side {
    std::function<void(int r)> body;
    std::function<void()> endIteration;
    std::function<void()> beforeSpan;
};

struct BenchTest {
    int number;
    const char* name;
    Side layer, direct;
    double (*rate)(const PencasterState&);
};

// What one side did in one round: the sum over its slices.
struct Tally {
    long repeats = 0, iterations = 0;
    double seconds = 0, cpuSeconds = 0, linePixels = 0;
};

struct SpanResult {
    double rate = 0;
    double cpuMsPerIteration = 0;  // this process's processor time: what the client side costs
    double msPerIteration = 0;     // clock time
};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Iterations of `repeats` bodies each, every one ended by the read-back,
// until `seconds` have passed, added to the side's tally.
void timeSlice(PencasterState& s, const BenchTest& t, const Side& side, double seconds, Tally& tally) {
    const int repeats = s.repeatCounts[t.number - 1];
    if (side.beforeSpan) side.beforeSpan();
    XSync(platform::xDisplay(), False);  // nothing of the other side is left in the timed span
    s.linePixels = 0;
    const double cpuStart = threadCpuSeconds();
    support::startTimer(s.timer);
    do {
        for (int r = 0; r < repeats; ++r) side.body(r);
        side.endIteration();
        tally.repeats += repeats;
        ++tally.iterations;
    } while (s.timer.elapsedSecs < seconds);
    tally.seconds += s.timer.elapsedSecs;
    tally.cpuSeconds += threadCpuSeconds() - cpuStart;
    tally.linePixels += s.linePixels;
}

// The rate of a round from the program's rate function, as if the round
// had been one timed pass.
SpanResult roundResult(PencasterState& s, const BenchTest& t, const Tally& tally) {
    s.passTotals[t.number - 1] = static_cast<int32_t>(tally.repeats);
    s.elapsedTotal = tally.seconds;
    s.linePixels = tally.linePixels;
    const double perIteration = 1000.0 / static_cast<double>(tally.iterations);
    return {t.rate(s), tally.cpuSeconds * perIteration, tally.seconds * perIteration};
}


// X requests one untimed iteration of the side sends.
unsigned long requestsPerIteration(PencasterState& s, const BenchTest& t, const Side& side) {
    Display* d = platform::xDisplay();
    if (side.beforeSpan) side.beforeSpan();
    XSync(d, False);
    support::startTimer(s.timer);
    const unsigned long before = XNextRequest(d);
    for (int r = 0; r < s.repeatCounts[t.number - 1]; ++r) side.body(r);
    side.endIteration();
    return XNextRequest(d) - before;
}

// The window's contents kept on the server, so that both sides can start
// their checked iteration from the same picture, and a copy of what each
// side drew, to compare.
class WindowPicture {
public:
    WindowPicture(Display* d, Window w, int width, int height, GC copyGC)
        : d_(d), window_(w), width_(width), height_(height), gc_(copyGC) {
        saved_ = XCreatePixmap(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height),
                               static_cast<unsigned>(platform::xDepth()));
    }
    ~WindowPicture() { XFreePixmap(d_, saved_); }
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    void save() { copy(window_, saved_); }
    void restore() { copy(saved_, window_); }
    // The window's pixels as they are now.
    XImage* grab() {
        return XGetImage(d_, window_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), AllPlanes,
                         ZPixmap);
    }

private:
    void copy(Drawable from, Drawable to) {
        XCopyArea(d_, from, to, gc_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0, 0);
        XSync(d_, False);
    }
    Display* d_;
    Window window_;
    int width_, height_;
    GC gc_;
    Pixmap saved_ = 0;
};

// Pixels in which two pictures of the window differ; -1 when one is missing.
long differingPixels(XImage* a, XImage* b, int width, int height) {
    if (!a || !b) return -1;
    long count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (XGetPixel(a, x, y) != XGetPixel(b, x, y)) ++count;
    return count;
}

// An untimed iteration of each side from the same picture: the requests
// each sends and how many pixels of the window they leave different.
struct IterationCheck {
    unsigned long layerRequests = 0, directRequests = 0;
    long differing = 0;
};

IterationCheck checkOneIteration(PencasterState& s, const BenchTest& t, WindowPicture& picture) {
    IterationCheck c;
    // One iteration each first, so that the GCs hold what they hold in the
    // timed loop (the first iteration may set a colour the next ones find
    // already set), and the colour that test 5 carries over is the same on
    // both sides.
    requestsPerIteration(s, t, t.layer);
    requestsPerIteration(s, t, t.direct);
    picture.save();
    c.layerRequests = requestsPerIteration(s, t, t.layer);
    XImage* layerImage = picture.grab();
    picture.restore();
    c.directRequests = requestsPerIteration(s, t, t.direct);
    XImage* directImage = picture.grab();
    c.differing = differingPixels(layerImage, directImage, s.clientRect.right, s.clientRect.bottom);
    if (layerImage) XDestroyImage(layerImage);
    if (directImage) XDestroyImage(directImage);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2.0;
    int rounds = 5;
    if (!support::parseBenchArguments(argc, argv, seconds, rounds)) return 2;
    PencasterState s;
    s.windowSystem = platform::x11::openWindowSystem();
    if (!s.windowSystem) return 1;
    Display* d = platform::xDisplay();
    const platform::ScreenFacts screen = s.windowSystem->screenFacts();

    // The program's window, layout, tables and palette, as startUp and
    // startRun make them.
    platform::ws::WindowRequest request;
    request.width = screen.width;
    request.height = screen.height;
    request.caption = " Tarrowby's Windows Function Timing Test ";
    s.window = s.windowSystem->openWindow(request);
    setScreenLayout(s, screen.width, screen.height, screen.bitsPerPixel);
    fillRandomTables(s);
    s.window->show();
    s.window->waitUntilMapped();
    // The raw side draws on the X window behind the layer's.
    const Window win = static_cast<platform::ProgramWindow&>(*s.window).xid();
    // Both sides draw on the program's window, which must be a plain one, or
    // every request of both sides would cost a copy more and hide what the
    // layer itself costs.
    if (std::string why; !platform::windowIsPlain(win, why)) {
        std::fprintf(stderr, "pencaster_layer_bench: %s; stop it first, the figures would not be the system's\n", why.c_str());
        return 1;
    }
    std::printf("window: plain (no backing store, not redirected)\n");
    s.clientRect = Rect{0, 0, s.window->width(), s.window->height()};

    s.windowDC = s.windowSystem->canvas2d().windowContext(*s.window);
    DrawContext& dc = *s.windowDC;
    if (!makeProgramPalette(s)) {
        std::fprintf(stderr, "pencaster_layer_bench: the palette cannot be made\n");
        return 1;
    }
    resetMeasurements(s);
    setEllipseGrid(s);

    // The start picture: the start figure on black, copied into imageDC.
    platform::Brush black = dc.createSolidBrush(paletteIndex(0));
    dc.selectBrush(black);
    dc.fillRect(s.clientRect.left, s.clientRect.top, s.clientRect.right, s.clientRect.bottom, black);
    drawStartFigure(s, dc);
    const Size picture = cornerPictureSize(s);
    const Point origin = startPictureOrigin(s);
    s.imageDC = copyOfScreen(s, dc, origin.x, origin.y, picture.width, picture.height);
    if (!s.imageDC) {
        std::fprintf(stderr, "pencaster_layer_bench: the start picture cannot be made\n");
        return 1;
    }
    // Test 1 starts on black panels.
    for (const Rect* r : {&s.topLeftPanel, &s.bottomLeftPanel, &s.topRightPanel, &s.bottomRightPanel,
                          &s.ellipsePanel, &s.topCentrePanel})
        dc.fillRect(r->left, r->top, r->right, r->bottom, black);

    // The window context's pen is still its first one (black, one pixel);
    // the direct pen GC starts with the same colour.
    const unsigned long blackPen = BlackPixel(d, DefaultScreen(d));
    // The raw side reads the X objects behind the layer's.
    Direct direct(d, win, static_cast<platform::X11DrawContext&>(s.imageDC->dc()).drawable(),
                  static_cast<const platform::X11Palette&>(*s.palette), blackPen,
                  dc.pixelOf(platform::rgb(0, 0, 0)));

    const Rect& tc = s.topCentrePanel;
    const Rect& tl = s.topLeftPanel;
    const CopySpan span = copySpan(s);
    const Spiral spiralShape = spiralGeometry(s);
    int layerColour = 1, directColour = 1;
    int layerIndex = 0, directIndex = 0;  // test 4's colour index, per timed iteration
    auto layerEnd = [&] { flushAndCheck(s, dc); };
    auto directEnd = [&] { directFlushAndCheck(s, direct); };

    const std::vector<BenchTest> tests = {
        {1, "BitBlt from memory",
         {[&](int) { blockCopies(s, dc, s.imageDC->dc(), 0, 0); }, layerEnd, {}},
         {[&](int) { directBlockCopies(s, direct, direct.image, 0, 0); }, directEnd, {}},
         rateTest1},
        {2, "Ellipse",
         {[&](int r) { ellipseGrid(s, dc, r); }, layerEnd, {}},
         {[&](int r) { directEllipseGrid(s, direct, r); }, directEnd, {}},
         rateTest2},
        {3, "Fill rectangle",
         {[&](int) { rectangleRounds(s, dc); }, layerEnd, {}},
         {[&](int) { directRectangleRounds(s, direct); }, directEnd, {}},
         rateTest3},
        // Test 4 draws with a yellow brush selected for the whole test.
        {4, "SetPixel",
         {[&](int r) {
              if (r == 0) layerIndex = 0;
              singlePixels(s, dc, layerIndex);
          },
          layerEnd,
          [&] { dc.selectBrush(dc.createSolidBrush(paletteIndex(14))); }},
         {[&](int r) {
              if (r == 0) directIndex = 0;
              directSinglePixels(s, direct, directIndex);
          },
          directEnd,
          [&] { XSetForeground(d, direct.fill, direct.pixel[14]); }},
         rateTest4},
        {5, "LineTo",
         {[&](int) { spiral(s, dc, spiralShape, layerColour); }, layerEnd, {}},
         {[&](int) { directSpiral(s, direct, spiralShape, directColour); }, directEnd, {}},
         rateTest5},
        // Test 6 copies the top-left panel into the centre panel before each pass.
        {6, "BitBlt from screen",
         {[&](int) { blockCopies(s, dc, dc, tc.left, tc.top); }, layerEnd,
          [&] { dc.bitBlt(tc.left, tc.top, span.n + 1, span.h, dc, tl.left, tl.top); }},
         {[&](int) { directBlockCopies(s, direct, win, tc.left, tc.top); }, directEnd,
          [&] {
              XCopyArea(d, win, win, direct.copy, tl.left, tl.top, static_cast<unsigned>(span.n + 1),
                        static_cast<unsigned>(span.h), tc.left, tc.top);
          }},
         rateTest6},
    };

    std::printf("Pencaster drawing layer against direct Xlib on %d x %d, %d bits/pixel\n", screen.width,
                screen.height, screen.bitsPerPixel);
    std::printf("%.1f s per side per round in %d alternating slices, %d round%s, best round of each\n\n",
                seconds, support::kBenchSlicesPerRound, rounds, rounds == 1 ? "" : "s");
    std::printf("%-20s %11s %11s %7s | %-11s %-17s %s\n", "", "", "", "", "round", "client CPU", "X requests");
    std::printf("%-20s %11s %11s %7s | %-11s %-17s %s\n", "test", "layer MP/s", "direct MP/s", "ratio",
                "spread %", "ms/iteration", "per iteration");
    std::fflush(stdout);

    const double sliceSeconds = seconds / support::kBenchSlicesPerRound;
    support::BenchRatios ratios;
    int testsDrawnDifferently = 0;
    double shortestIterationMs = 1e300;
    int shortestTest = 0;
    WindowPicture windowPicture(d, win, s.clientRect.right, s.clientRect.bottom, direct.copy);
    for (const BenchTest& t : tests) {
        const IterationCheck check = checkOneIteration(s, t, windowPicture);
        if (check.differing != 0) {
            ++testsDrawnDifferently;
            std::printf("test %d: the two sides drew different pictures (%ld pixels differ)\n", t.number,
                        check.differing);
        }
        support::BenchRounds layerRounds, directRounds;
        const auto addRound = [&](support::BenchRounds& side, const Tally& tally) {
            const SpanResult r = roundResult(s, t, tally);
            side.add(r.rate, r.cpuMsPerIteration, r.msPerIteration);
        };
        support::runAlternatingRounds<Tally>(
            rounds,
            [&](support::BenchSide side, Tally& tally) {
                timeSlice(s, t, side == support::BenchSide::layer ? t.layer : t.direct, sliceSeconds, tally);
                return true;
            },
            [&](const Tally& a, const Tally& b) {
                addRound(layerRounds, a);
                addRound(directRounds, b);
            });
        if (layerRounds.leastMs < shortestIterationMs) {
            shortestIterationMs = layerRounds.leastMs;
            shortestTest = t.number;
        }
        const double ratio = ratios.add(t.number, layerRounds.best, directRounds.best);
        char label[32];
        std::snprintf(label, sizeof label, "%d %s", t.number, t.name);
        char spread[24], cpu[40];
        std::snprintf(spread, sizeof spread, "%.0f, %.0f", layerRounds.spreadPercent(),
                      directRounds.spreadPercent());
        std::snprintf(cpu, sizeof cpu, "%.3f, %.3f", layerRounds.leastCpuMs, directRounds.leastCpuMs);
        std::printf("%-20s %11.3f %11.3f %7.3f | %-11s %-17s %lu, %lu\n", label, layerRounds.best,
                    directRounds.best, ratio, spread, cpu, check.layerRequests, check.directRequests);
        std::fflush(stdout);
    }
    std::printf("\nlowest ratio %.3f (test %d); goal %.2f %s\n", ratios.lowest, ratios.lowestTest,
                support::kLayerBenchGoal, ratios.allMet ? "met" : "NOT met");
    if (testsDrawnDifferently == 0) std::printf("both sides drew the same pixels in every test\n");
    // The key map is read once an interval, or once an iteration where the
    // iterations are longer.
    const platform::EscapePollCost poll = platform::escapePollCost();
    const double keymapPeriodMs = support::keymapPeriodMs(platform::kEscapeKeymapIntervalMs, shortestIterationMs);
    std::printf("Escape poll after each iteration (not compared above): %.1f us from the event queue, %.1f%% of "
                "the shortest iteration (test %d, %.3f ms); with the key map, read at most every %d ms, %.1f us, "
                "at most %.2f%% of the test time\n",
                poll.queueUs, support::percentOfPeriod(poll.queueUs, shortestIterationMs), shortestTest,
                shortestIterationMs, platform::kEscapeKeymapIntervalMs, poll.keymapUs,
                support::percentOfPeriod(poll.keymapUs, keymapPeriodMs));
    if (s.pixelErrors || direct.pixelErrors)
        std::printf("read-back was not black: layer 0x%x, direct 0x%lx\n", s.pixelErrors, direct.pixelErrors);
    if (platform::xErrorCount())
        std::printf("the X server reported %lu errors; the figures may not be sound\n", platform::xErrorCount());
    return 0;
}
