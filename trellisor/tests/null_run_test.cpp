// Whole runs of the phases on the null window system: the window's spans,
// the Escape polls, the boxes and the device's steps, with stand-in frames
// that move a fake clock by 1 ms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_run.h"
#include "platform/null/null_window_system.h"
#include "trellisor/results_log.h"

namespace trellisor {
namespace {

using platform::null::NullWindowSystem;
using testing::FakeRun;

// What the device's stand-in steps were asked, and where they fail.
struct StepScript {
    std::vector<int> setUps;     // the test of each set-up
    int releases = 0;
    int failSetUpAt = 0;         // this test's set-up fails as InitVB
    int failPresentAt = 0;       // this test's first presentation fails
};
StepScript* gScript = nullptr;

const char* scriptedSetUp(D3DTestState& s) {
    gScript->setUps.push_back(s.currentTest);
    return s.currentTest == gScript->failSetUpAt ? "InitVB" : nullptr;
}
bool scriptedPresentFailed(D3DTestState& s) { return s.currentTest == gScript->failPresentAt; }
void scriptedRelease(D3DTestState&) { ++gScript->releases; }

// A run of the command line from its first test's set-up to its end, on a
// window of the null window system.
struct NullRun {
    FakeRun run;
    NullWindowSystem* ws;
    StepScript script;
    std::unique_ptr<platform::ws::MainWindow> window;

    explicit NullRun(const char* commandLine) : run(commandLine, 1'000'000) {
        auto system = std::make_unique<NullWindowSystem>();
        ws = system.get();
        run.s.windowSystem = std::move(system);
        platform::ws::WindowRequest request;
        request.fullScreen = true;
        request.caption = "D3D9 Benchmark ";
        window = ws->openWindow(request);
        run.s.window = window.get();
        gScript = &script;
        run.s.steps.setUp = scriptedSetUp;
        run.s.steps.presentFailed = scriptedPresentFailed;
        run.s.steps.release = scriptedRelease;
        run.s.singleTestMode = run.s.currentTest == run.s.lastTest || run.s.currentTest > 1;
        writeRunHeading(run.s);
    }
    ~NullRun() { run.s.window = nullptr; }

    std::string go() {
        while (!run.s.runEnded) phaseStep(run.s);
        return run.log();
    }
    // The calls, without the captions and the Escape polls between them.
    std::string calls() const {
        std::string out;
        for (const auto& e : ws->log().entries())
            if (e.call.rfind("setCaption", 0) != 0 && e.call != "escapeKeyState" && e.call.rfind("openWindow", 0) != 0)
                out += e.call + "\n";
        return out;
    }
};

const char* const kHeadings =
    "               ..................... Frames Per Second ......................\n"
    " Resolution    Shaded WireEgg     500 Texture  Colour Texture   Pixel  Vertex\n"
    "                  Egg   Vsync   Cubes  Tunnel Objects Objects Shader2 Shader2\n\n";

TEST(NullRun, EveryTestIsOneSpanBetweenItsSetUpAndItsRelease) {
    NullRun r("A S 5 NOC");
    const std::string log = r.go();
    EXPECT_FALSE(r.run.s.runFailed);
    EXPECT_EQ(log, std::string(kHeadings) +
                       " 1024  768 32  1000.0  1000.0  1000.0  1000.0  1000.0  1000.0  1000.0  1000.0 \n");
    EXPECT_EQ(r.script.setUps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r.script.releases, 8);
    std::string perTest;
    for (int test = 1; test <= 8; ++test)
        perTest += "show\nhideCursor\nbeginTimedSpan\nendTimedSpan\nsync\nshowCursor\n";
    EXPECT_EQ(r.calls(), perTest);
    // Escape is polled once a batch: 50 frames of 1 ms, 5 seconds a test,
    // and the calibrating batch; the tunnel's timing starts after it.
    EXPECT_EQ(r.ws->log().count("escapeKeyState"), 8u * 101u + 1u);
    EXPECT_EQ(r.ws->endStatus("trellisor", r.run.s.window, 0), 0);
}

TEST(NullRun, EscapeEndsTheRunInTheTestWhoseBatchSawIt) {
    NullRun r("A S 5 NOC");
    r.ws->escapeAfterPolls = 2 * 101 + 10;  // in test 3
    const std::string log = r.go();
    EXPECT_FALSE(r.run.s.runFailed);
    EXPECT_EQ(r.run.s.currentTest, 3);
    EXPECT_EQ(log, std::string(kHeadings) + " 1024  768 32  1000.0  1000.0 \n ESCAPE PRESSED\n\n");
    EXPECT_EQ(r.script.releases, 2) << "test 3's objects are left to the close path";
}

TEST(NullRun, ASpanNotOnViewEndsTheRunWithItsReason) {
    NullRun r("A S 5 NOC");
    r.ws->faultSpan = 2;
    const std::string log = r.go();
    EXPECT_FALSE(r.run.s.runFailed);
    EXPECT_EQ(r.run.s.notShownTest, 2);
    EXPECT_EQ(log, std::string(kHeadings) + " 1024  768 32  1000.0 " +
                       "\n The window was covered during test 2; the rates are not valid\n\n");
    EXPECT_EQ(r.script.releases, 2);
    EXPECT_EQ(r.ws->log().count("sync"), 1u) << "the covered span's rates are not looked at";
    EXPECT_EQ(r.ws->endStatus("trellisor", r.run.s.window, 0), 4);
}

TEST(NullRun, FailuresOfTheDeviceAreLoggedAndBoxedUnlessUnattended) {
    struct Case {
        const char* commandLine;
        int failSetUpAt, failPresentAt;
        const char* logEnd;
        const char* box;  // the box shown, or none
    };
    const Case cases[] = {
        {"A S 5 NOC", 4, 0, " 1024  768 32  1000.0  1000.0  1000.0 \n InitVB Failed\n\n", nullptr},
        {"S 5 NOC", 4, 0, " 1024  768 32  1000.0  1000.0  1000.0 \n InitVB Failed\n\n",
         "messageBox Ok \"ERROR\" -> Ok"},
        {"S 5 NOC", 0, 2, " 1024  768 32  1000.0 \n Present Failed\n\n", "messageBox Ok \"ERROR\" -> Ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        NullRun r(c.commandLine);
        r.script.failSetUpAt = c.failSetUpAt;
        r.script.failPresentAt = c.failPresentAt;
        const std::string log = r.go();
        EXPECT_TRUE(r.run.s.runFailed);
        EXPECT_EQ(log, std::string(kHeadings) + c.logEnd);
        EXPECT_EQ(r.ws->log().countStartingWith("messageBox"), c.box ? 1u : 0u);
        if (c.box) { EXPECT_EQ(r.ws->log().count(c.box), 1u); }
    }
}

}  // namespace
}  // namespace trellisor
