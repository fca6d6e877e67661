#include "trellisor/frame_loop.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "platform/gl/device.h"
#include "trellisor/bounded_text.h"
#include "trellisor/reports.h"
#include "trellisor/results_log.h"
#include "trellisor/scene_objects.h"
#include "trellisor/scenes.h"

namespace trellisor {

namespace {

constexpr float kQuarterPi = 0.7853982f;

void renderOnce(D3DTestState& s) { (s.renderFrame ? s.renderFrame : render)(s); }

glm::mat4 perspective(float aspect) { return glm::perspectiveLH_NO(kQuarterPi, aspect, 1.0f, 100.0f); }

}  // namespace

BatchChoice chooseBatch(double t1) {
    int n = static_cast<int>(0.05 / t1);
    if (n < 1) n = 1;
    const float speedFactor = 100.0f / static_cast<float>(n);
    if (n > 100) n = 100;
    return {n, speedFactor};
}

void measureStep(D3DTestState& s) {
    if (s.firstBatch) {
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
        support::startTimer(s.timer);
    }
    for (int i = 0; i < s.batchFrames; ++i) renderOnce(s);
    s.framesSinceReport += s.batchFrames;
    s.framesTotal += s.batchFrames;
    support::endTimer(s.timer);
    const double elapsed = s.timer.elapsedSecs;
    if (s.singleTestMode && elapsed - s.lastReportSecs >= s.reportSecs) {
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
            s.eyeStep = static_cast<float>((s.eyeZMax - s.eyeZMin) / s.eyeStep / s.fps * s.eyeStep);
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

void setupMatrices(D3DTestState& s) {
    platform::Device& dev = *s.device;
    const Camera camera = sceneOf(s.currentTest).camera;
    if (camera == Camera::Egg) {
        const float angle = static_cast<float>(support::millisecondClock()) * 0.001f;
        dev.setTransform(platform::TransformType::World, glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0)));
        dev.setTransform(platform::TransformType::View,
                         glm::lookAtLH(glm::vec3(0, 3, -7), glm::vec3(0, 0, 0), glm::vec3(1, 1, 0)));
        dev.setTransform(platform::TransformType::Projection, perspective(s.aspect));
        return;
    }
    s.viewMatrix = glm::lookAtLH(glm::vec3(0, 0, s.eyeZ), glm::vec3(0, 0, 10), glm::vec3(0, 1, 0));
    dev.setTransform(platform::TransformType::View, s.viewMatrix);
    s.projMatrix = perspective(s.aspect);
    dev.setTransform(platform::TransformType::Projection, s.projMatrix);
    dev.setTransform(platform::TransformType::World, glm::mat4(1.0f));
    // The frame just set up uses the eye from before the change.
    if (camera == Camera::Flight) advanceEye(s);
    else s.eyeZ = -7.0f;
}

void render(D3DTestState& s) {
    platform::Device& dev = *s.device;
    dev.clear(0xFF000000, 1.0f);
    if (dev.beginScene()) {
        setupMatrices(s);
        sceneOf(s.currentTest).draw(s);
        dev.endScene();
    }
    dev.present();
}

}  // namespace trellisor
