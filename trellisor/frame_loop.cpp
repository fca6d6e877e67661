#include "trellisor/frame_loop.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "platform/gl/device.h"
#include "platform/gl/effect.h"
#include "platform/gl/mesh.h"
#include "trellisor/bounded_text.h"
#include "trellisor/reports.h"
#include "trellisor/results_log.h"
#include "trellisor/scene_objects.h"
#include "trellisor/vertex_data.h"

namespace trellisor {

namespace {

constexpr float kQuarterPi = 0.7853982f;

void renderOnce(D3DTestState& s) { (s.renderFrame ? s.renderFrame : render)(s); }

glm::mat4 perspective(float aspect) { return glm::perspectiveLH_NO(kQuarterPi, aspect, 1.0f, 100.0f); }

platform::Mesh* meshOf(D3DTestState& s, Shape shape) {
    switch (shape) {
        case Shape::Text: return s.textMesh.get();
        case Shape::Box: return s.boxMesh.get();
        case Shape::Cylinder: return s.cylinderMesh.get();
        case Shape::Polygon: return s.polygonMesh.get();
        case Shape::Torus: return s.torusMesh.get();
        case Shape::Teapot: return s.teapotMesh.get();
        case Shape::Sphere: return s.sphereMesh.get();
        case Shape::Cube: return nullptr;
    }
    return nullptr;
}

const platform::Texture* textureOf(D3DTestState& s, TextureSlot slot) {
    switch (slot) {
        case TextureSlot::Windows: return s.texWindows.get();
        case TextureSlot::Tile1: return s.texTile1.get();
        case TextureSlot::Tile2: return s.texTile2.get();
        case TextureSlot::Tile4: return s.texTile4.get();
        case TextureSlot::ATile: return s.texATile.get();
        case TextureSlot::None: return nullptr;
    }
    return nullptr;
}

void drawObject(D3DTestState& s, const Drawer& d, float x, float y, float z) {
    platform::Device& dev = *s.device;
    float& angle = s.angles[s.objectSlot];
    const glm::vec3 axis = d.axis == Axis::X ? glm::vec3(1, 0, 0) : d.axis == Axis::Y ? glm::vec3(0, 1, 0)
                                                                                       : glm::vec3(0, 0, 1);
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)) * glm::rotate(glm::mat4(1.0f), angle, axis);
    dev.setTransform(platform::TransformType::World, world);

    auto drawShape = [&](bool textured) {
        if (d.shape != Shape::Cube) {
            if (platform::Mesh* m = meshOf(s, d.shape)) m->drawSubset(0);
        } else if (textured) {
            dev.setStreamSource(s.texCubeVB.get(), 0, 20);
            dev.setFVF(kTexVertexFormat);
            for (uint32_t start = 0; start <= 20; start += 4)
                dev.drawPrimitive(platform::PrimitiveType::TriangleStrip, start, 2);
        } else {
            dev.setStreamSource(s.plainCubesVB.get(), static_cast<uint32_t>(d.colourSet * s.plainCubeSetBytes), 16);
            dev.setFVF(kPlainVertexFormat);
            dev.drawPrimitive(platform::PrimitiveType::TriangleList, 0, 12);
        }
    };

    if (s.currentTest == 5 || d.shape == Shape::Text) {
        drawShape(false);
    } else {
        const bool second = d.shape == Shape::Polygon && s.currentTest >= 7;
        platform::Effect* effect = second ? s.secondEffect.get() : s.mainEffect.get();
        const EffectHandles& h = second ? s.secondHandles : s.mainHandles;
        if (effect) {
            effect->setTexture(h.texture0, textureOf(s, d.texture));
            if (s.currentTest == 8 && d.shape != Shape::Polygon)
                effect->setMatrix(h.worldViewProj, s.projMatrix * s.viewMatrix * world);
            effect->begin(nullptr);
            effect->beginPass(0);
            drawShape(true);
            effect->endPass();
            effect->end();
        }
    }

    advanceAngle(angle, d.turn, s.angleStep);
}

void drawList(D3DTestState& s, const PlacedObject* list, int count, bool shaders) {
    for (int i = 0; i < count; ++i) {
        const PlacedObject& p = list[i];
        if (shaders && p.f4Vary != F4Pattern::Keep) {
            setF4Pattern(s.f4Vary, p.f4Vary, s.fVary);
            s.mainEffect->setFloatArray(s.mainHandles.f4Vary, s.f4Vary, 4);
        }
        s.objectSlot = p.slot;
        s.angleStep = p.speed * s.speedFactor;
        drawObject(s, *p.drawer, p.x, p.y, p.z);
    }
}

void drawTunnelHalf(D3DTestState& s, const platform::Texture* texture, platform::VertexBuffer* vb) {
    platform::Effect& e = *s.mainEffect;
    e.setTechnique(s.mainHandles.oneTexture);
    e.setTexture(s.mainHandles.texture0, texture);
    e.begin(nullptr);
    e.beginPass(0);
    s.device->setStreamSource(vb, 0, 20);
    s.device->setFVF(kTexVertexFormat);
    for (int start = 0; start < s.tunnelVertexCount - 3; start += 4)
        s.device->drawPrimitive(platform::PrimitiveType::TriangleStrip, static_cast<uint32_t>(start), 2);
    e.endPass();
    e.end();
}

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
        if (s.currentTest == 4) {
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
    if (s.currentTest <= 3) {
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
    if (s.currentTest == 4) {
        advanceEye(s);
    } else {
        s.eyeZ = -7.0f;
    }
}

void render(D3DTestState& s) {
    platform::Device& dev = *s.device;
    dev.clear(0xFF000000, 1.0f);
    const bool began = dev.beginScene();
    if (began) {
        setupMatrices(s);
        if (s.currentTest <= 3) {
            for (int i = 0; i < s.eggMaterialCount; ++i) {
                dev.setMaterial(s.eggMaterials[i]);
                dev.setTexture(s.eggTextures[i].get());
                s.eggMesh->drawSubset(static_cast<uint32_t>(i));
            }
        }
        if (s.currentTest == 3) {
            dev.setFVF(kPlainVertexFormat);
            dev.setStreamSource(s.cubes500VB.get(), 0, 16);
            dev.drawPrimitive(platform::PrimitiveType::TriangleList, 0, 6000);
        }
        if (s.currentTest == 4) {
            drawTunnelHalf(s, s.texTile2.get(), s.tunnelWallsVB.get());
            drawTunnelHalf(s, s.texATile.get(), s.tunnelRoofVB.get());
            drawList(s, kTunnelObjects, kTunnelObjectCount, false);
        }
        if (s.currentTest >= 5) {
            if (s.currentTest <= 6) {
                if (s.mainEffect) s.mainEffect->setTechnique(s.mainHandles.oneTexture);
            } else {
                advanceFVary(s);
                s.f4Vary[3] = 1.0f;
                s.secondEffect->setTechnique(s.secondHandles.oneTexture);
                const float v = s.fVary;
                setF4Pattern(s.f4Vary, F4Pattern::Green, v);
                s.mainEffect->setTechnique(s.mainHandles.pshade);
                s.mainEffect->setFloatArray(s.mainHandles.f4Vary, s.f4Vary, 4);
                s.mainEffect->setFloat(s.mainHandles.fVary, v);
            }
            drawList(s, kSceneObjects, kSceneObjectCount, s.currentTest >= 7);
        }
        dev.endScene();
    }
    dev.present();
}

}  // namespace trellisor
