/*
 * Produces one frame of the current test: render clears the target, has setupMatrices load the
 * camera's transforms, draws the scene and presents it. The eye position is carried in the state
 * from frame to frame.
 */
#include "trellisor/frame_loop.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "trellisor/gl_objects.h"
#include "trellisor/scene_objects.h"
#include "trellisor/scenes.h"

namespace trellisor {

namespace {

constexpr float kQuarterPi = 0.7853982f;

glm::mat4 perspective(float aspect) { return glm::perspectiveLH_NO(kQuarterPi, aspect, 1.0f, 100.0f); }

}  // namespace

void setupMatrices(D3DTestState& s) {
    platform::Device& dev = *s.gl->device;
    const Camera camera = sceneOf(s.currentTest).camera;
    // The object turns by the clock, one radian per second, whatever the frame rate. This branch
    // returns early, leaving eyeZ and the stored view and projection matrices as they were.
    if (camera == Camera::Egg) {
        const float angle = static_cast<float>(support::millisecondClock()) * 0.001f;
        dev.setTransform(platform::TransformType::World, glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 1, 0)));
        dev.setTransform(platform::TransformType::View,
                         glm::lookAtLH(glm::vec3(0, 3, -7), glm::vec3(0, 0, 0), glm::vec3(1, 1, 0)));
        dev.setTransform(platform::TransformType::Projection, perspective(s.aspect));
        return;
    }
    // The view looks along z towards 10, so eyeZ must not equal 10, where the direction would have
    // no length.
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
    platform::Device& dev = *s.gl->device;
    dev.clear(0xFF000000, 1.0f);
    // If the scene cannot begin, drawing and the eye's advance are skipped, but the cleared frame
    // is still presented.
    if (dev.beginScene()) {
        setupMatrices(s);
        drawScene(s, sceneOf(s.currentTest).draw);
        dev.endScene();
    }
    dev.present();
}

}  // namespace trellisor
