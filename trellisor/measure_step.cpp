/*
 * Renders a test's frames in batches and divides their count by the time taken to get the rate.
 * The first call times one frame, picks the batch size from it and starts the timer that later
 * calls keep reading; once testSecs has passed, the phase moves to RecordTest.
 */
#include "trellisor/measure_step.h"

#include "trellisor/bounded_text.h"
#include "trellisor/reports.h"
#include "trellisor/results_log.h"
#include "trellisor/scenes.h"

namespace trellisor {

namespace {

void renderOnce(D3DTestState& s) {
    if (s.steps.render) s.steps.render(s);
}

void spanStarting(D3DTestState& s) {
    if (s.steps.spanStarting) s.steps.spanStarting(s);
}

}  // namespace

BatchChoice chooseBatch(double t1) {
    // Aims at batches of about 0.05 s: a frame of 0.01 s gives 5 per batch and a speed factor of
    // 20.
    int n = static_cast<int>(0.05 / t1);
    if (n < 1) n = 1;
    // Taken before the cap, so 500 gives a factor of 0.2 although the batch stops at 100.
    const float speedFactor = 100.0f / static_cast<float>(n);
    if (n > 100) n = 100;
    return {n, speedFactor};
}

void measureStep(D3DTestState& s) {
    if (s.firstBatch) {
        // This frame is left untimed so that one-off costs of the first draw stay out of t1.
        renderOnce(s);
        support::startTimer(s.timer);
        renderOnce(s);
        support::endTimer(s.timer);
        const double t1 = s.timer.elapsedSecs;
        s.fps = 1.0 / t1;
        char caption[100];
        boundedFormat(caption, sizeof caption, "   %s                   ", s.testNames[s.currentTest]);
        setCaption(s, caption);
        const BatchChoice choice = chooseBatch(t1);
        s.speedFactor = choice.speedFactor;
        s.batchFrames = choice.batchFrames;
        spanStarting(s);
        support::startTimer(s.timer);
    }
    for (int i = 0; i < s.batchFrames; ++i) renderOnce(s);
    s.framesSinceReport += s.batchFrames;
    s.framesTotal += s.batchFrames;
    support::endTimer(s.timer);
    if (s.steps.completeFrames && s.timer.elapsedSecs > s.testSecs) {
        // The last batch: the span ends once its last frame was shown or
        // discarded.
        s.steps.completeFrames(s);
        support::endTimer(s.timer);
    }
    const double elapsed = s.timer.elapsedSecs;
    if (s.singleTestMode && elapsed - s.lastReportSecs >= s.reportSecs) {
        // Divides by the time really passed, since a report waits for its batch to end and comes
        // later than reportSecs.
        const double rate = s.framesSinceReport / (elapsed - s.lastReportSecs);
        s.lastReportSecs = elapsed;
        s.framesSinceReport = 0;
        writeIntervalRate(s, rate);
    }
    s.fps = s.framesTotal / elapsed;
    if (s.firstBatch) {
        // The flight sets its speed from the measured rate and is timed
        // from here.
        if (sceneOf(s.currentTest).camera == Camera::Flight) {
            // The old eyeStep cancels out, leaving the range divided by the rate: a range of 100
            // at 50 frames per second gives 2.
            s.eyeStep = static_cast<float>((s.eyeZMax - s.eyeZMin) / s.eyeStep / s.fps * s.eyeStep);
            spanStarting(s);
            support::startTimer(s.timer);
            s.framesTotal = 0;
        }
        s.firstBatch = false;
    }
    s.fps = s.framesTotal / s.timer.elapsedSecs;
    char caption[150];
    boundedFormat(caption, sizeof caption,
                  " %d x %d x %d bits,   %s,   %8.1f Frames Per Second,   %d out of %d Seconds", s.windowWidth,
                  s.windowHeight, s.colourBits, s.testNames[s.currentTest], s.fps,
                  static_cast<int>(s.timer.elapsedSecs), static_cast<int>(s.testSecs));
    setCaption(s, caption);
    if (s.timer.elapsedSecs > s.testSecs) s.phase = RecordTest;
}

}  // namespace trellisor
