// The back end on a real compositor (scripts/with-weston, with weston's
// timeline stream written where SUITE_WESTON_TIMELINE says): the window and
// its size, frames through the swapchain, and the frame clock's counts
// against the compositor's own account of its repaints.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/wayland/tests/weston_timeline.h"
#include "platform/wayland/window_system.h"

using namespace platform::wayland;

namespace {

using Timeline = platform::wayland::testing::WestonTimeline;

struct Fixture {
    std::unique_ptr<platform::ws::WindowSystem> system = openWindowSystem();
    WaylandWindowSystem* wayland = dynamic_cast<WaylandWindowSystem*>(system.get());
    std::unique_ptr<platform::ws::MainWindow> window;
    WaylandWindow* w = nullptr;

    explicit Fixture(const char* caption) {
        if (!wayland) return;
        platform::ws::WindowRequest request;
        request.fullScreen = true;
        request.caption = caption;
        window = system->openWindow(request);
        w = static_cast<WaylandWindow*>(window.get());
        window->show();
        window->waitUntilMapped();
    }

    // Frames with a colour each (so every one damages the surface anew).
    static void fill(const ShmSwapchain::Frame& f, const ShmSwapchain& chain, uint32_t colour) {
        const size_t n = size_t(chain.width()) * size_t(chain.height());
        for (size_t i = 0; i < n; ++i) f.pixels[i] = colour;
    }

    // Commits frames until the compositor's timeline has named this window
    // (weston-debug subscribes while the test starts): its id there.
    int namedInTimeline(const Timeline& timeline, ShmSwapchain& chain, const char* caption) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int id = -1;
        while ((id = timeline.surfaceId(caption)) < 0 && std::chrono::steady_clock::now() < until) {
            const auto f = chain.acquire(true);
            fill(f, chain, 0x202020);
            chain.present(f, true);
            chain.waitForFrame();
        }
        return id;
    }
};

}  // namespace

TEST(WaylandBackEnd, OpensAFullScreenWindowOfTheOutputsSize) {
    Fixture fx("size test");
    ASSERT_NE(fx.wayland, nullptr);
    EXPECT_STREQ(fx.system->name(), "wayland");
    const platform::ScreenFacts facts = fx.system->screenFacts();
    EXPECT_EQ(facts.width, 640);  // scripts/with-weston 640x480
    EXPECT_EQ(facts.height, 480);
    EXPECT_EQ(facts.depth, 24);
    EXPECT_EQ(facts.bitsPerPixel, 32);
    EXPECT_EQ(facts.refreshHz, 60);  // what weston's headless output advertises
    ASSERT_TRUE(fx.w->mapped());
    EXPECT_TRUE(fx.w->fullScreenState());
    EXPECT_EQ(fx.window->width(), 640);
    EXPECT_EQ(fx.window->height(), 480);
    EXPECT_TRUE(fx.window->placement().coversMonitor);
    EXPECT_FALSE(fx.window->destroyed());
    EXPECT_EQ(fx.wayland->connection().compositorName(), "weston");
    EXPECT_NE(fx.wayland->connection().protocolsInUse().find("wp_presentation"), std::string::npos);
    // A span with the window full screen throughout is all on view.
    fx.window->beginTimedSpan();
    EXPECT_EQ(fx.window->endTimedSpan(), support::ViewFault::none);
    EXPECT_EQ(fx.system->endStatus("test", fx.window.get(), 0), 0);
    EXPECT_EQ(fx.system->errorCount(), 0u);
}

// A full-screen window that leaves the full-screen state while a span
// runs was not all on view for it, and the run ends with status 4; once
// full screen again, a span is whole.
TEST(WaylandBackEnd, ASpanThatLostTheFullScreenStateIsNotOnView) {
    Fixture fx("leaves full screen");
    ASSERT_NE(fx.wayland, nullptr);
    ASSERT_TRUE(fx.w->fullScreenState());
    Connection& c = fx.wayland->connection();
    fx.window->beginTimedSpan();
    fx.w->setFullScreen(false);
    ASSERT_TRUE(c.dispatchUntil([&] { return !fx.w->fullScreenState(); }, 5000));
    EXPECT_EQ(fx.window->endTimedSpan(), support::ViewFault::notFullScreen);
    EXPECT_TRUE(fx.window->viewFaultSeen());
    EXPECT_FALSE(fx.window->placement().coversMonitor);
    EXPECT_EQ(fx.system->endStatus("test", fx.window.get(), 0), 4);
    // A span begun out of the state is not whole either.
    fx.window->beginTimedSpan();
    EXPECT_EQ(fx.window->endTimedSpan(), support::ViewFault::notFullScreen);
    // The new state applies with a frame of its size, as a program draws
    // one when its window changes; then back to full screen.
    ShmSwapchain chain(c, fx.w->surface(), fx.window->width(), fx.window->height(), 1);
    ASSERT_TRUE(chain.ok()) << chain.error();
    const auto f = chain.acquire(false);
    Fixture::fill(f, chain, 0x404040);
    chain.present(f, true);
    ASSERT_TRUE(chain.waitForFrame());
    fx.w->setFullScreen(true);
    ASSERT_TRUE(c.dispatchUntil([&] { return fx.w->fullScreenState(); }, 5000));
    fx.window->beginTimedSpan();
    EXPECT_EQ(fx.window->endTimedSpan(), support::ViewFault::none);
}

// Frames paced by the frame callback: each is presented, none discarded,
// and the compositor counts as many repaints of the window as the
// feedback counted; the refresh is the interval weston really presents at.
TEST(WaylandBackEnd, PacedFramesArePresentedAsTheCompositorCountsThem) {
    Timeline timeline;
    Fixture fx("paced frames");
    ASSERT_NE(fx.wayland, nullptr);
    ShmSwapchain chain(fx.wayland->connection(), fx.w->surface(), fx.window->width(), fx.window->height(), 3);
    ASSERT_TRUE(chain.ok()) << chain.error();
    int id = -1;
    if (timeline.available()) {
        ASSERT_GE(id = fx.namedInTimeline(timeline, chain, "paced frames"), 0);
    }
    const size_t mark = timeline.available() ? timeline.size() : 0;
    const uint64_t presentedBefore = chain.clock().presentedCount();
    chain.clock().restartIntervals();

    constexpr int kFrames = 40;
    uint64_t last = 0;
    for (int i = 0; i < kFrames; ++i) {
        const auto f = chain.acquire(true);
        ASSERT_NE(f.pixels, nullptr);
        Fixture::fill(f, chain, 0x010101u * uint32_t(i * 5));
        last = chain.present(f, true);
        ASSERT_TRUE(chain.waitForFrame());
    }
    ASSERT_TRUE(chain.waitSettled(last));
    const uint64_t presented = chain.clock().presentedCount() - presentedBefore;
    EXPECT_EQ(presented, uint64_t(kFrames));
    EXPECT_EQ(chain.clock().discardedCount(), 0u);
    EXPECT_EQ(chain.slots().faultCount(), 0u);
    const double hz = chain.clock().refreshHz();
    std::printf("paced: %llu presented, refresh measured %.2f Hz, advertised %.2f Hz, %llu missed\n",
                (unsigned long long)presented, hz, 1e9 / double(chain.clock().advertisedNs()),
                (unsigned long long)chain.clock().missedCount());
    EXPECT_GT(hz, 10.0);
    EXPECT_LT(hz, 70.0);
    if (timeline.available()) {
        const long shown = timeline.flushes(id, mark);
        std::printf("the compositor's timeline shows %ld repaints of the window\n", shown);
        EXPECT_EQ(shown, long(presented));
        // The refresh the clock measured is the compositor's own pace, over
        // the same presentations. A busy machine's compositor repaints
        // irregularly, and the clock (with the estimate it had then) and
        // the timeline (with the whole run's) can differ on whether one
        // long interval spans a missed repaint: then they are up to a few
        // per cent apart (on a quiet machine they agree to the microsecond).
        const uint64_t period = timeline.presentPeriodNs(id, mark, FrameClock::kIntervalWindow);
        std::printf("the timeline's repaints are %.3f ms apart, the clock's %.3f ms\n", period / 1e6,
                    chain.clock().refreshNs() / 1e6);
        EXPECT_NEAR(double(chain.clock().refreshNs()), double(period), 0.02 * double(period));
    }
}

// Commits as fast as buffers come back: the compositor shows some and
// drops the rest, and its count of repaints matches the presented count,
// with every committed frame either presented or discarded.
TEST(WaylandBackEnd, UnpacedFramesArePresentedOrDiscardedAsTheCompositorCountsThem) {
    Timeline timeline;
    Fixture fx("unpaced frames");
    ASSERT_NE(fx.wayland, nullptr);
    ShmSwapchain chain(fx.wayland->connection(), fx.w->surface(), fx.window->width(), fx.window->height(), 3);
    ASSERT_TRUE(chain.ok()) << chain.error();
    int id = -1;
    if (timeline.available()) {
        ASSERT_GE(id = fx.namedInTimeline(timeline, chain, "unpaced frames"), 0);
    }
    const size_t mark = timeline.available() ? timeline.size() : 0;
    const uint64_t committedBefore = chain.clock().committedCount();
    const uint64_t presentedBefore = chain.clock().presentedCount();

    // Half a second of commits: long enough for a dozen repaints.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    uint64_t last = 0;
    int frames = 0;
    for (; std::chrono::steady_clock::now() < until; ++frames) {
        const auto f = chain.acquire(true);
        ASSERT_NE(f.pixels, nullptr);
        Fixture::fill(f, chain, 0x010000u * uint32_t(frames & 0xff));
        last = chain.present(f, false);
    }
    ASSERT_TRUE(chain.waitSettled(last));
    ASSERT_EQ(chain.clock().waitingCount(), 0u);
    const uint64_t committed = chain.clock().committedCount() - committedBefore;
    const uint64_t presented = chain.clock().presentedCount() - presentedBefore;
    EXPECT_EQ(committed, uint64_t(frames));
    EXPECT_EQ(presented + chain.clock().discardedCount(), committed);
    EXPECT_GT(presented, 5u);
    EXPECT_LT(presented, committed);
    EXPECT_EQ(chain.slots().faultCount(), 0u);
    std::printf("unpaced: %llu committed, %llu presented, %llu discarded, %llu acquires found none free\n",
                (unsigned long long)committed, (unsigned long long)presented,
                (unsigned long long)chain.clock().discardedCount(), (unsigned long long)chain.slots().starvedCount());
    if (timeline.available()) {
        const long shown = timeline.flushes(id, mark);
        std::printf("the compositor's timeline shows %ld repaints of the window\n", shown);
        EXPECT_EQ(shown, long(presented));
    }
}

// The compositor holds what it shows: right after a commit the buffer is
// not free, and acquiring with no wait reports none free once all are held.
TEST(WaylandBackEnd, TracksWhichBuffersTheCompositorHolds) {
    Fixture fx("release tracking");
    ASSERT_NE(fx.wayland, nullptr);
    ShmSwapchain chain(fx.wayland->connection(), fx.w->surface(), fx.window->width(), fx.window->height(), 2);
    ASSERT_TRUE(chain.ok()) << chain.error();
    const auto a = chain.acquire(false);
    const auto b = chain.acquire(false);
    ASSERT_NE(a.pixels, nullptr);
    ASSERT_NE(b.pixels, nullptr);
    EXPECT_EQ(chain.acquire(false).pixels, nullptr);  // both drawing
    const uint64_t first = chain.present(a, false);
    const uint64_t second = chain.present(b, false);
    EXPECT_EQ(chain.slots().heldCount(), 2);
    EXPECT_EQ(chain.acquire(false).pixels, nullptr);
    ASSERT_TRUE(chain.waitSettled(first));
    ASSERT_TRUE(chain.waitSettled(second));
    // Once the second is up, the compositor gives the first back.
    const auto again = chain.acquire(true);
    EXPECT_EQ(again.slot, a.slot);
    EXPECT_EQ(chain.slots().faultCount(), 0u);
    chain.abandon(again);
}

TEST(WaylandBackEnd, FindsNoWindowSystemWhereNoCompositorAnswers) {
    const std::string saved = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    setenv("WAYLAND_DISPLAY", "no-such-compositor", 1);
    EXPECT_EQ(openWindowSystem(), nullptr);
    unsetenv("WAYLAND_DISPLAY");
    std::string why;
    EXPECT_EQ(Connection::open(why), nullptr);
    EXPECT_EQ(why, "WAYLAND_DISPLAY is not set");
    if (!saved.empty()) setenv("WAYLAND_DISPLAY", saved.c_str(), 1);
}

// With no X server a box is its text on standard error and the answer that
// changes nothing; boxes handed in (the X ones, on XWayland) take over.
TEST(WaylandBackEnd, AnswersMessageBoxesSafelyOrThroughTheBoxesHandedIn) {
    auto system = openWindowSystem();
    auto* wayland = dynamic_cast<WaylandWindowSystem*>(system.get());
    ASSERT_NE(wayland, nullptr);
    using platform::Answer;
    using platform::Buttons;
    const platform::Icon icon = platform::Icon::Question;
    EXPECT_EQ(system->messageBox("t", "ok?", Buttons::Ok, icon), Answer::Ok);
    EXPECT_EQ(system->messageBox("t", "go on?", Buttons::OkCancel, icon), Answer::Cancel);
    EXPECT_EQ(system->messageBox("t", "overwrite?", Buttons::YesNo, icon), Answer::No);
    std::string shown;
    int dismissed = 0;
    wayland->setMessageBoxes(
        [&](const char* caption, const char* text, Buttons, platform::Icon) {
            shown = std::string(caption) + ": " + text;
            return Answer::Yes;
        },
        [&] { ++dismissed; });
    EXPECT_EQ(system->messageBox("Box", "overwrite?", Buttons::YesNo, icon), Answer::Yes);
    EXPECT_EQ(shown, "Box: overwrite?");
    system->dismissMessageBoxes();
    EXPECT_EQ(dismissed, 1);
}
