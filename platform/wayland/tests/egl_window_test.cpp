// The GL window on a real compositor (scripts/with-weston 640x480, with
// weston's timeline written where SUITE_WESTON_TIMELINE says): the context
// and the drawable's real sizes, and the frame clock's counts of swapped
// frames against the compositor's own account of its repaints.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "platform/wayland/egl_window.h"
#include "platform/wayland/tests/weston_timeline.h"
#include "platform/wayland/window_system.h"

using namespace platform::wayland;
using platform::wayland::testing::WestonTimeline;
using Clock = std::chrono::steady_clock;

namespace {

struct Fixture {
    std::unique_ptr<platform::ws::WindowSystem> system = openWindowSystem();
    WaylandWindowSystem* wayland = dynamic_cast<WaylandWindowSystem*>(system.get());
    std::unique_ptr<platform::ws::MainWindow> window;
    WaylandWindow* w = nullptr;

    // Full screen, or a window of its own size.
    explicit Fixture(const char* caption, int width = 0, int height = 0) {
        if (!wayland) return;
        platform::ws::WindowRequest request;
        request.fullScreen = width == 0;
        request.width = width;
        request.height = height;
        request.caption = caption;
        window = system->openWindow(request);
        w = static_cast<WaylandWindow*>(window.get());
        window->show();
        window->waitUntilMapped();
    }
};

// A frame of its own colour, so each damages the surface anew.
void clearAndSwap(EglWindow& gl, int i) {
    glClearColor(float(i % 7) / 7.0f, float(i % 5) / 5.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.swapBuffers();
}

// Swaps frames until the compositor's timeline has named the window: its id.
int namedInTimeline(const WestonTimeline& timeline, EglWindow& gl, const char* caption) {
    const auto until = Clock::now() + std::chrono::seconds(10);
    int id = -1;
    for (int i = 0; (id = timeline.surfaceId(caption)) < 0 && Clock::now() < until; ++i) clearAndSwap(gl, i);
    gl.waitLastSettled();
    return id;
}

// The timeline's repaints of the window since `mark`, once they reach
// `expected` (weston-debug writes the stream on its own time) or a second
// passed.
long timelineFlushes(const WestonTimeline& timeline, int id, size_t mark, long expected) {
    const auto until = Clock::now() + std::chrono::seconds(1);
    long shown = timeline.flushes(id, mark);
    while (shown < expected && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shown = timeline.flushes(id, mark);
    }
    return shown;
}

GLint backBufferSize(GLenum what) {
    GLint size = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, what == GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE ? GL_DEPTH
                                                          : what == GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE ? GL_STENCIL
                                                                                                           : GL_BACK_LEFT,
                                          what, &size);
    return size;
}

}  // namespace

// The context is OpenGL 3.3 or later in the core profile, and the drawable
// has exactly the sizes chosen (8 bits a colour, the alpha asked, a 24-bit
// depth buffer) though the driver lists 10-bit configs first. A fresh
// context replaces the last one.
TEST(WaylandGlWindow, MakesACoreContextOnAConfigOfExactSizes) {
    Fixture fx("gl context");
    ASSERT_NE(fx.wayland, nullptr);
    ASSERT_TRUE(fx.w->mapped());
    struct Case {
        int alpha;
    };
    for (const Case c : {Case{0}, Case{8}}) {
        SCOPED_TRACE(c.alpha);
        EglWindow gl(*fx.w, c.alpha);
        ASSERT_TRUE(gl.ok()) << gl.error();
        EXPECT_EQ(gl.eglVendor(), "Mesa Project");
        ASSERT_TRUE(gl.makeFreshContext()) << gl.error();
        ASSERT_TRUE(gl.makeFreshContext()) << gl.error();
        EXPECT_TRUE(gl.hasContext());
        EXPECT_GE(epoxy_gl_version(), 33);
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
        EXPECT_EQ(describeEglConfig(gl.config()),
                  "R8 G8 B8 A" + std::to_string(c.alpha) + ", depth 24, stencil 0");
        EXPECT_EQ(backBufferSize(GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE), 8);
        EXPECT_EQ(backBufferSize(GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE), 8);
        EXPECT_EQ(backBufferSize(GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE), 8);
        EXPECT_EQ(backBufferSize(GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE), c.alpha);
        EXPECT_EQ(backBufferSize(GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE), 24);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // What is drawn is what the buffer holds.
        glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_NEAR(pixel[1], 128, 1);
        EXPECT_EQ(pixel[2], 0);
        EXPECT_NE(gl.swapBuffers(), 0u);
        EXPECT_TRUE(gl.waitLastSettled());
        EXPECT_FALSE(gl.swapFailed());
        gl.destroyContext();
        EXPECT_FALSE(gl.hasContext());
        EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    }
    // No config has 4 bits of alpha and 8 a colour: a clear reason, no
    // context and no frames.
    {
        EglWindow none(*fx.w, 4);
        EXPECT_FALSE(none.ok());
        EXPECT_NE(none.error().find("exactly 8 bits a colour and 4 of alpha"), std::string::npos) << none.error();
        EXPECT_FALSE(none.makeFreshContext());
        EXPECT_EQ(none.swapBuffers(), 0u);
        EXPECT_TRUE(none.swapFailed());
    }
    // The next window on the same surface initialises EGL again.
    EglWindow again(*fx.w);
    ASSERT_TRUE(again.ok()) << again.error();
    ASSERT_TRUE(again.makeFreshContext()) << again.error();
}

// A window of its own size (a windowed run): weston configures none, so it
// has the size asked, and so have the drawable and the viewport; once the
// compositor configures another size, the drawable follows.
TEST(WaylandGlWindow, AWindowOfItsOwnSizeDrawsAtThatSize) {
    Fixture fx("gl windowed", 320, 200);
    ASSERT_NE(fx.wayland, nullptr);
    ASSERT_TRUE(fx.w->mapped());
    EglWindow gl(*fx.w);
    ASSERT_TRUE(gl.ok()) << gl.error();
    ASSERT_TRUE(gl.makeFreshContext()) << gl.error();
    EXPECT_EQ(gl.width(), 320);
    EXPECT_EQ(gl.height(), 200);
    EGLint width = 0, height = 0;
    eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_WIDTH, &width);
    eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_HEIGHT, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 200);
    clearAndSwap(gl, 1);
    EXPECT_TRUE(gl.waitLastSettled());
    EXPECT_EQ(gl.clock().presentedCount(), 1u);

    // The compositor gives it the output's size: the frames after the next
    // swap are drawn at that size.
    fx.w->setFullScreen(true);
    ASSERT_TRUE(fx.wayland->connection().dispatchUntil([&] { return fx.w->fullScreenState(); }, 5000));
    EXPECT_EQ(gl.width(), 640);
    clearAndSwap(gl, 2);
    clearAndSwap(gl, 3);
    EXPECT_TRUE(gl.waitLastSettled());
    eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_WIDTH, &width);
    eglQuerySurface(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_HEIGHT, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(gl.clock().presentedCount() + gl.clock().discardedCount(), 3u);
}

// Swap interval 1: EGL waits for the compositor's frame callback before
// each swap, so every frame is presented and none discarded, as many as
// the compositor's timeline shows; the refresh is weston's real pace.
TEST(WaylandGlWindow, IntervalOneFramesArePresentedAsTheCompositorCountsThem) {
    WestonTimeline timeline;
    Fixture fx("gl paced");
    ASSERT_NE(fx.wayland, nullptr);
    EglWindow gl(*fx.w);
    ASSERT_TRUE(gl.ok()) << gl.error();
    ASSERT_TRUE(gl.setSwapInterval(1));
    ASSERT_TRUE(gl.makeFreshContext()) << gl.error();
    int id = -1;
    if (timeline.available()) {
        ASSERT_GE(id = namedInTimeline(timeline, gl, "gl paced"), 0);
    }
    const size_t mark = timeline.available() ? timeline.size() : 0;
    const uint64_t presentedBefore = gl.clock().presentedCount();
    const uint64_t discardedBefore = gl.clock().discardedCount();
    gl.clock().restartIntervals();

    constexpr int kFrames = 40;
    for (int i = 0; i < kFrames; ++i) clearAndSwap(gl, i);
    ASSERT_TRUE(gl.waitLastSettled());
    EXPECT_FALSE(gl.swapFailed());
    const uint64_t presented = gl.clock().presentedCount() - presentedBefore;
    EXPECT_EQ(presented, uint64_t(kFrames));
    EXPECT_EQ(gl.clock().discardedCount() - discardedBefore, 0u);
    EXPECT_EQ(gl.clock().waitingCount(), 0u);
    const double hz = gl.clock().refreshHz();
    std::printf("interval 1: %llu presented, refresh measured %.2f Hz, advertised %.2f Hz\n",
                (unsigned long long)presented, hz,
                gl.clock().advertisedNs() ? 1e9 / double(gl.clock().advertisedNs()) : 0.0);
    EXPECT_GT(hz, 10.0);
    EXPECT_LT(hz, 70.0);
    if (timeline.available()) {
        const long shown = timelineFlushes(timeline, id, mark, long(presented));
        std::printf("the compositor's timeline shows %ld repaints of the window\n", shown);
        EXPECT_EQ(shown, long(presented));
    }
}

// Swap interval 0: frames are swapped faster than weston repaints, so it
// discards those a later one replaced; every frame is presented or
// discarded, and the presented ones are the repaints the timeline shows.
TEST(WaylandGlWindow, IntervalZeroSwapsMoreThanArePresented) {
    WestonTimeline timeline;
    Fixture fx("gl unpaced");
    ASSERT_NE(fx.wayland, nullptr);
    EglWindow gl(*fx.w);
    ASSERT_TRUE(gl.ok()) << gl.error();
    ASSERT_TRUE(gl.setSwapInterval(0));
    ASSERT_TRUE(gl.makeFreshContext()) << gl.error();
    EXPECT_EQ(gl.swapInterval(), 0);
    int id = -1;
    if (timeline.available()) {
        ASSERT_GE(id = namedInTimeline(timeline, gl, "gl unpaced"), 0);
    }
    const size_t mark = timeline.available() ? timeline.size() : 0;
    const uint64_t committedBefore = gl.clock().committedCount();
    const uint64_t presentedBefore = gl.clock().presentedCount();
    const uint64_t discardedBefore = gl.clock().discardedCount();

    // Half a second: a dozen repaints or more. Nothing handles the
    // compositor's events meanwhile; the feedback waits in the queue.
    const auto until = Clock::now() + std::chrono::milliseconds(500);
    int frames = 0;
    for (; Clock::now() < until; ++frames) clearAndSwap(gl, frames);
    ASSERT_TRUE(gl.waitLastSettled());
    EXPECT_FALSE(gl.swapFailed());
    ASSERT_EQ(gl.clock().waitingCount(), 0u);
    const uint64_t committed = gl.clock().committedCount() - committedBefore;
    const uint64_t presented = gl.clock().presentedCount() - presentedBefore;
    const uint64_t discarded = gl.clock().discardedCount() - discardedBefore;
    std::printf("interval 0: %llu swapped, %llu presented, %llu discarded\n", (unsigned long long)committed,
                (unsigned long long)presented, (unsigned long long)discarded);
    EXPECT_EQ(committed, uint64_t(frames));
    EXPECT_EQ(presented + discarded, committed);
    EXPECT_GT(presented, 5u);
    EXPECT_GT(discarded, 0u);
    EXPECT_LT(presented, committed);
    if (timeline.available()) {
        const long shown = timelineFlushes(timeline, id, mark, long(presented));
        std::printf("the compositor's timeline shows %ld repaints of the window\n", shown);
        EXPECT_EQ(shown, long(presented));
    }
}

// The compositor goes away during a run (run alone, as it ends weston for
// the rest of the process): the swaps fail rather than wait, the completion
// read ends instead of waiting for feedback that cannot come, and the
// window is gone, which ends the run with status 3.
TEST(WaylandGlWindowCompositorGone, SwapsAndTheCompletionReadEnd) {
    const char* weston = std::getenv("SUITE_WESTON_PID");
    if (!weston) GTEST_SKIP() << "not under scripts/with-weston";
    Fixture fx("gl compositor gone");
    ASSERT_NE(fx.wayland, nullptr);
    EglWindow gl(*fx.w);
    ASSERT_TRUE(gl.ok()) << gl.error();
    ASSERT_TRUE(gl.setSwapInterval(1));
    ASSERT_TRUE(gl.makeFreshContext()) << gl.error();
    for (int i = 0; i < 3; ++i) clearAndSwap(gl, i);
    ASSERT_TRUE(gl.waitLastSettled());
    ASSERT_EQ(kill(pid_t(std::atol(weston)), SIGKILL), 0);
    const auto until = Clock::now() + std::chrono::seconds(10);
    for (int i = 0; !gl.swapFailed() && Clock::now() < until; ++i) clearAndSwap(gl, i);
    EXPECT_TRUE(gl.swapFailed());
    EXPECT_FALSE(gl.waitLastSettled());
    EXPECT_TRUE(fx.window->destroyed());
    EXPECT_EQ(fx.system->endStatus("test", fx.window.get(), 0), 3);
}
