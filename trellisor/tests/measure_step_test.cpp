/*
 * Drives measureStep on a clock that moves only when a frame is drawn or a presentation is waited
 * for, so that rates, frame counts and captions can be predicted. A FakeRun prepares the state
 * from a command line, the test sets the phase to RunTest, and repeated calls draw batch after
 * batch until the step itself moves the phase on to RecordTest. The frames find their clock
 * through a global that the latest FakeRun sets, so two runs must not overlap.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fake_run.h"
#include "trellisor/measure_step.h"

namespace trellisor {
namespace {

using testing::FakeRun;

TEST(BatchChoice, FramesPerBatchAndSpeedFactor) {
    struct Case {
        double frameSecs;
        int batch;
        float speed;
    };
    // The expected values fit batches of about 50 ms held between 1 and 100 frames: 0.0002 s would
    // need 250 frames and gets 100, 0.08 s is longer than a batch and gets 1.
    for (const Case c : {Case{0.001, 50, 2.0f}, Case{0.0002, 100, 0.4f}, Case{0.08, 1, 100.0f}}) {
        const BatchChoice b = chooseBatch(c.frameSecs);
        EXPECT_EQ(b.batchFrames, c.batch) << c.frameSecs;
        EXPECT_FLOAT_EQ(b.speedFactor, c.speed) << c.frameSecs;
    }
}

TEST(MeasureStep, CalibratesThenCountsOnlyTimedBatches) {
    struct Case {
        int64_t frameNs;
        int batch;
        float speed;
    };
    for (const Case c : {Case{1'000'000, 50, 2.0f}, Case{200'000, 100, 0.4f}, Case{80'000'000, 1, 100.0f}}) {
        FakeRun run("T 1 A S 5 NOH NOC", c.frameNs);
        D3DTestState& s = run.s;
        s.phase = RunTest;
        measureStep(s);
        EXPECT_EQ(s.batchFrames, c.batch);
        EXPECT_FLOAT_EQ(s.speedFactor, c.speed);
        EXPECT_EQ(run.clock.frames, 2 + c.batch) << "two calibration frames, then one batch";
        EXPECT_EQ(s.framesTotal, c.batch);
        EXPECT_FALSE(s.firstBatch);
        EXPECT_NEAR(s.fps, 1e9 / c.frameNs, 1e-6 * 1e9 / c.frameNs);
        int steps = 1;
        while (s.phase == RunTest) {
            measureStep(s);
            ++steps;
        }
        // The run ends with the first batch whose end is past 5 seconds.
        EXPECT_GT(s.timer.elapsedSecs, 5.0);
        // One batch is the most a run may overshoot: at 1 ms a frame the 100th batch of 50 ends at
        // 5.00 s, which is not past the limit, so the 101st ends the run at 5.05 s.
        EXPECT_LE(s.timer.elapsedSecs, 5.0 + c.batch * c.frameNs / 1e9 + 1e-9);
        EXPECT_EQ(s.framesTotal, steps * c.batch);
        EXPECT_NEAR(s.fps, 1e9 / c.frameNs, 1e-6 * 1e9 / c.frameNs);
        EXPECT_EQ(s.phase, RecordTest);
        char expected[160];
        std::snprintf(expected, sizeof expected,
                      " 1024 x 768 x 32 bits,    Egg Gouraud shading,   %8.1f Frames Per Second,   5 out of 5 Seconds",
                      s.fps);
        EXPECT_STREQ(s.captionText, expected);
    }
}

TEST(MeasureStep, TunnelRestartsItsTimingAfterTheFirstBatchAndSetsTheCameraSpeed) {
    FakeRun run("T 4 A S 5 NOH NOC", 2'000'000);  // 500 frames per second
    D3DTestState& s = run.s;
    s.phase = RunTest;
    measureStep(s);
    EXPECT_EQ(s.framesTotal, 0);
    EXPECT_EQ(s.fps, 0.0);
    // At 500 frames per second a step of 0.02 moves the camera 10 units a second.
    EXPECT_NEAR(s.eyeStep, 0.02f, 1e-6f);
    EXPECT_NE(std::string(s.captionText).find("      0.0 Frames Per Second"), std::string::npos) << s.captionText;
}

// A display with a completion read: waiting for the last frame's
// presentation takes 26 ms of the clock.
struct PresentedFrames {
    int spansStarted = 0, completions = 0;
    int framesAtCompletion = -1;
};
// The steps are handed just the state, so their counts live in a global that each case resets.
PresentedFrames gPresented;
void countSpanStart(D3DTestState&) { ++gPresented.spansStarted; }
void waitLastFrame(D3DTestState& s) {
    ++gPresented.completions;
    gPresented.framesAtCompletion = s.framesTotal;
    // Time added here lowers the rate: 5050 frames of 1 ms give 5050 / 5.076, about 994.9, instead
    // of 1000.
    testing::gClock->now += 26'000'000;
}

TEST(MeasureStep, TheCompletionReadEndsTheLastBatchOnlyAndItsWaitIsTimed) {
    struct Case {
        const char* commandLine;
        int spansStarted;  // the flight restarts its span after the first batch
    };
    for (const Case c : {Case{"T 1 A S 5 NOH NOC", 1}, Case{"T 4 A S 5 NOH NOC", 2}}) {
        FakeRun run(c.commandLine, 1'000'000);
        D3DTestState& s = run.s;
        gPresented = {};
        s.steps.spanStarting = countSpanStart;
        s.steps.completeFrames = waitLastFrame;
        s.phase = RunTest;
        while (s.phase == RunTest) measureStep(s);
        EXPECT_EQ(gPresented.spansStarted, c.spansStarted) << c.commandLine;
        EXPECT_EQ(gPresented.completions, 1) << c.commandLine;
        EXPECT_EQ(gPresented.framesAtCompletion, s.framesTotal) << "after the last batch was drawn";
        // The rate is of the frames over the span up to the completion.
        EXPECT_NEAR(s.fps, s.framesTotal / (s.framesTotal * 1e-3 + 0.026), 1e-6) << c.commandLine;
        EXPECT_EQ(s.phase, RecordTest);
    }
}

}  // namespace
}  // namespace trellisor
