// Whole Flitterdeck runs inside the test process, on the X server of the
// test, with failures made through the blit layer's test seam: every failure
// message reaches the log's error block, and an unattended run never waits
// for a box (it would hang the test).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flitterdeck/startup.h"
#include "flitterdeck/state.h"
#include "flitterdeck/tests/display/x11_test_system.h"
#include "flitterdeck/tests/work_folder.h"
#include "platform/x11/blit.h"
#include "platform/x11/display.h"
#include "platform/x11/tests/shown_colour.h"

#include <nlohmann/json.hpp>

namespace flitterdeck {
namespace {

using platform::BlitCall;

struct Injection {
    BlitCall call;
    platform::BlitResult code;
    int after = 0;
    int times = 1;
};

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        platform::clearBlitFailures();
    }
    void TearDown() override { platform::clearBlitFailures(); }

    int run(FlitterdeckState& s, const std::string& commandLine, const std::vector<Injection>& injections = {}) {
        platform::clearBlitFailures();
        for (const Injection& in : injections) platform::injectBlitFailure(in.call, in.code, in.after, in.times);
        const char* argv[] = {"flitterdeck", commandLine.c_str()};
        if (!x11TestSystem()) return -1;
        return runProgram(*x11TestSystem(), s, 2, argv);
    }

    static std::string log() { return fileText("VideoLog.txt"); }
    static bool endsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    WorkFolder folder_{"flitterdeck-run"};
};

TEST_F(RunTest, FailuresBeforeTheLogIsOpenWriteNothing) {
    struct Case {
        std::vector<Injection> injections;
        const char* text;
    };
    const Case cases[] = {
        {{{BlitCall::Enumerate, platform::E_FAIL}}, "DirectDrawEnumerate FAILED"},
        {{{BlitCall::Create, platform::DDERR_NODIRECTDRAWHW, 0, -1}}, "Display Driver not found"},
        {{{BlitCall::GetCaps, platform::E_FAIL, 0, -1}}, "Display Driver not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FlitterdeckState s;
        EXPECT_NE(run(s, "SECS 1 RUN", c.injections), 0);
        EXPECT_STREQ(s.errorText, c.text);
        EXPECT_FALSE(std::filesystem::exists("VideoLog.txt"));
    }
}

TEST_F(RunTest, EveryFailureTextReachesTheErrorBlock) {
    using namespace platform;
    const auto lost = [](BlitCall call) {
        return std::vector<Injection>{{call, DDERR_SURFACELOST}, {BlitCall::Restore, DDERR_OUTOFMEMORY, 0, -1}};
    };
    struct Case {
        const char* keywords;
        std::vector<Injection> injections;
        std::string text;
    };
    std::vector<Case> cases = {
        {"", {{BlitCall::Create, E_FAIL, 1}}, "DirectDrawCreate FAILED"},
        {"", {{BlitCall::SetCooperativeLevel, DDERR_HWNDALREADYSET}}, "SetCooperativeLevel FAILED DDERR_HWNDALREADYSET"},
        {"", {{BlitCall::SetCooperativeLevel, DDERR_INVALIDPARAMS}}, "SetCooperativeLevel FAILED DDERR_INVALIDPARAMS "},
        {"", {{BlitCall::SetCooperativeLevel, DDERR_HWNDSUBCLASSED}}, "SetCooperativeLevel FAILED DDERR_HWNDSUBCLASSED"},
        {"", {{BlitCall::SetCooperativeLevel, DDERR_INVALIDOBJECT}}, "SetCooperativeLevel FAILED DDERR_INVALIDOBJECT "},
        {"",
         {{BlitCall::SetCooperativeLevel, DDERR_EXCLUSIVEMODEALREADYSET}},
         "SetCooperativeLevel FAILED DDERR_EXCLUSIVEMODEALREADYSET"},
        {"", {{BlitCall::SetCooperativeLevel, DDERR_OUTOFMEMORY}}, "SetCooperativeLevel FAILED DDERR_OUTOFMEMORY "},
        {"", {{BlitCall::SetCooperativeLevel, E_FAIL}}, "SetCooperativeLevel FAILED"},
        {"", {{BlitCall::CreateSurface, E_FAIL}}, "CreateSurface failed"},
        {"", {{BlitCall::CreatePalette, DDERR_OUTOFMEMORY}}, "DDLoadPalette failed"},
        {"", {{BlitCall::CreateSurface, DDERR_OUTOFVIDEOMEMORY, 1}}, "DDLoadBitmap 1 FAILED"},
        {"", {{BlitCall::CreateSurface, DDERR_OUTOFVIDEOMEMORY, 2}}, "DDLoadBitmap 2 FAILED"},
        {"", {{BlitCall::CreateSurface, DDERR_OUTOFMEMORY, 3}}, ""},  // text depends on the depth, below
        {"T5", lost(BlitCall::Blt), "restoreAll 1 FAILED"},
        {"T1", lost(BlitCall::BltFast), "restoreAll 2 FAILED"},
        {"T2", lost(BlitCall::Blt), "restoreAll 3 FAILED"},
        {"T3", lost(BlitCall::Blt), "restoreAll 4 FAILED"},
        {"T5", lost(BlitCall::BltFast), "restoreAll 5 FAILED"},
        {"T4", {{BlitCall::WaitForVerticalBlank, DDERR_NOVSYNCHW}}, "waitSynch 4 FAILURE"},
    };
    for (Case& c : cases) {
        FlitterdeckState s;
        const int status = run(s, std::string("SECS 1 RUN ") + c.keywords, c.injections);
        if (c.text.empty()) {
            const int mb = static_cast<int>(s.screenBits * (4.0 * 384 / 1024 * 640 / 1024) * 0.125 + 0.5);
            c.text = "Creating system memory bitmap FAILED at " + std::to_string(mb) + " MB";
        }
        SCOPED_TRACE(c.text);
        EXPECT_NE(status, 0);
        EXPECT_EQ(std::string(s.errorText), c.text);
        EXPECT_EQ(s.directDraw, nullptr);
        EXPECT_EQ(s.window, nullptr);  // failExit destroys the window
        const std::string text = log();
        char block[200];
        std::snprintf(block, sizeof block, "Resolution %d x %d x %d bits/pixel\nERROR MESSAGE %s \n\n", s.screenWidth,
                      s.screenHeight, s.screenBits, c.text.c_str());
        EXPECT_TRUE(endsWith(text, block)) << text;
        EXPECT_EQ(text.find(" ESCAPE"), std::string::npos);
        std::filesystem::remove("VideoLog.txt");
    }
}

TEST_F(RunTest, RestoredOrBusySurfacesAndGiveUpsDoNotEndTheRun) {
    using namespace platform;
    int restoresWhenLost = 0;
    {
        // Lost once in test 2's timed loop, restored: the call gives up,
        // the loop goes on and the test has its rate.
        FlitterdeckState s;
        EXPECT_EQ(run(s, "SECS 1 SAVER T3", {{BlitCall::Blt, DDERR_SURFACELOST, 40}}), 0);
        EXPECT_GT(s.pixelRate[2], 0.0);
        restoresWhenLost = blitCallCount(BlitCall::Restore);
        EXPECT_NE(log().find(" 1024"), std::string::npos);
        std::filesystem::remove("VideoLog.txt");
    }
    {
        // A busy blitter: the same blit is made again.
        FlitterdeckState s;
        EXPECT_EQ(run(s, "SECS 1 SAVER T1", {{BlitCall::BltFast, DDERR_WASSTILLDRAWING, 0, 3}}), 0);
        EXPECT_GT(s.pixelRate[0], 0.0);
        // Loading the two pictures restores their surfaces once each; the
        // loss above restored the four surfaces and both pictures again.
        EXPECT_EQ(blitCallCount(BlitCall::Restore), 2);
        EXPECT_EQ(restoresWhenLost, 2 + 6);
        std::filesystem::remove("VideoLog.txt");
    }
}

// A test whose warm-up blit fails measures nothing: the run ends there with
// the failure in the error block, and the record marks the test not run
// with its reason instead of giving its 0.0 as a rate, the test before it
// measured and the tests after it not run.
TEST_F(RunTest, AFailedTestEndsTheRunAndGivesNoRate) {
    using namespace platform;
    FlitterdeckState s;
    EXPECT_EQ(run(s, "SECS 1 SAVER", {{BlitCall::Blt, E_FAIL, 0, 1}}), 1);
    const std::string failure = "test 2 (Blt Stretch) FAILED: blit error 0x80004005";
    EXPECT_EQ(std::string(s.errorText), failure);
    EXPECT_GT(s.pixelRate[0], 0.0);
    EXPECT_EQ(s.pixelRate[2], 0.0) << "test 3 did not run";
    const std::string text = log();
    EXPECT_TRUE(endsWith(text, "ERROR MESSAGE " + failure + " \n\n")) << text;

    std::string lastRecord, line;
    std::ifstream records("VideoLog.jsonl");
    while (std::getline(records, line)) lastRecord = line;
    const nlohmann::json r = nlohmann::json::parse(lastRecord);
    EXPECT_EQ(r["state"], "error");
    EXPECT_EQ(r["error"], failure);
    const nlohmann::json& tests = r["tests"];
    ASSERT_EQ(tests.size(), 8u);
    EXPECT_GT(tests[0]["value"].get<double>(), 0.0);  // test 1's pixel and frame rates
    EXPECT_GT(tests[6]["value"].get<double>(), 0.0);
    EXPECT_EQ(tests[1]["not_run"], true);
    EXPECT_TRUE(tests[1]["value"].is_null());
    EXPECT_EQ(tests[1]["reason"], "blit error 0x80004005");
    for (int cell : {2, 3, 4, 5, 7}) {
        EXPECT_EQ(tests[cell]["not_run"], true) << cell;
        EXPECT_FALSE(tests[cell].contains("reason")) << cell;
    }
}

// The shared default colormap is the other clients' colours: a run stores
// nothing there, whatever the screen's visual.
TEST_F(RunTest, AWholeRunLeavesTheDefaultColormapAsItWas) {
    ASSERT_NE(x11TestSystem(), nullptr);
    const std::vector<XColor> before = platform::testing::defaultColormapEntries(platform::xScreen());
    FlitterdeckState s;
    EXPECT_EQ(run(s, "SECS 1 RUN"), 0);
    EXPECT_GT(s.pixelRate[2], 0.0);
    EXPECT_EQ(platform::testing::changedEntry(before, platform::testing::defaultColormapEntries(platform::xScreen())),
              "");
}

TEST_F(RunTest, AnUnopenableLogEndsAnUnattendedRunWithoutABox) {
    std::filesystem::create_directory("VideoLog.txt");
    FlitterdeckState s;
    EXPECT_NE(run(s, "SECS 1 RUN T1"), 0);
    EXPECT_EQ(s.pixelRate[0], 0.0);
    EXPECT_EQ(s.directDraw, nullptr);
}

}  // namespace
}  // namespace flitterdeck

namespace flitterdeck {
namespace {

// X errors are counted for the whole process, so these runs have a test
// process of their own (see CMakeLists.txt).
class XErrorRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
    void TearDown() override { platform::clearBlitFailures(); }
    WorkFolder folder_{"flitterdeck-xerror"};
};

TEST_F(XErrorRun, AnErrorDuringATestEndsTheRunWithTheRequestNamedAndNoRates) {
    platform::clearBlitFailures();
    // The hundredth tile copy of test 1 also sends a request the server
    // refuses; the copies themselves succeed.
    platform::injectXError(platform::BlitCall::BltFast, 100);
    FlitterdeckState s;
    const char* argv[] = {"flitterdeck", "SECS 1 RUN"};
    ASSERT_NE(x11TestSystem(), nullptr);
    EXPECT_NE(runProgram(*x11TestSystem(), s, 2, argv), 0);
    const std::string text = fileText("VideoLog.txt");
    EXPECT_NE(text.find("Resolution 1024 x 768 x "), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR MESSAGE X error in test 1: BadPixmap (invalid Pixmap parameter) in X_FreePixmap \n"),
              std::string::npos)
        << text;
    // No row of rates, and the tests after the failing one did not run.
    EXPECT_EQ(text.find("\n 1024  768 "), std::string::npos) << text;
    EXPECT_EQ(s.pixelRate[1], 0.0);
}

}  // namespace
}  // namespace flitterdeck
