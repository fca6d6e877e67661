#include "trellisor/frame_loop.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "platform/gl_device.h"
#include "platform/gl_effect.h"
#include "platform/gl_mesh.h"
#include "trellisor/bounded_text.h"
#include "trellisor/reports.h"
#include "trellisor/results_log.h"
#include "trellisor/vertex_data.h"

namespace trellisor {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterPi = 0.7853982f;

void renderOnce(D3DTestState& s) { (s.renderFrame ? s.renderFrame : render)(s); }

glm::mat4 perspective(float aspect) { return glm::perspectiveLH_NO(kQuarterPi, aspect, 1.0f, 100.0f); }

enum class Axis { X, Y, Z };
enum class Turn { Increasing, Decreasing };
enum class Shape { Text, Box, Cylinder, Polygon, Torus, Teapot, Sphere, Cube };

struct Drawer {
    Shape shape;
    Axis axis;
    Turn turn;
    int colourSet;  // cubes in test 5
};

constexpr Drawer drawTextZ{Shape::Text, Axis::Z, Turn::Decreasing, 0};
constexpr Drawer drawBoxZ{Shape::Box, Axis::Z, Turn::Decreasing, 0};
constexpr Drawer drawCylinderZ{Shape::Cylinder, Axis::Z, Turn::Increasing, 0};
constexpr Drawer drawPolygonZ{Shape::Polygon, Axis::Z, Turn::Decreasing, 0};
constexpr Drawer drawTorusX{Shape::Torus, Axis::X, Turn::Decreasing, 0};
constexpr Drawer drawTeapotY{Shape::Teapot, Axis::Y, Turn::Increasing, 0};
constexpr Drawer drawSphereX{Shape::Sphere, Axis::X, Turn::Increasing, 0};
constexpr Drawer drawCubeX{Shape::Cube, Axis::X, Turn::Increasing, 0};
constexpr Drawer drawCubeY{Shape::Cube, Axis::Y, Turn::Increasing, 1};
constexpr Drawer drawCubeZ{Shape::Cube, Axis::Z, Turn::Increasing, 2};
constexpr Drawer drawCubeZBack{Shape::Cube, Axis::Z, Turn::Decreasing, 2};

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

const platform::Texture* textureOf(D3DTestState& s, const Drawer& d) {
    switch (d.shape) {
        case Shape::Box: return s.texTile4.get();
        case Shape::Cylinder: return s.texTile2.get();
        case Shape::Polygon: return s.texTile1.get();
        case Shape::Torus: return s.texTile2.get();
        case Shape::Teapot: return s.texTile4.get();
        case Shape::Sphere: return s.texWindows.get();
        case Shape::Cube: return d.axis == Axis::Z ? s.texWindows.get() : s.texTile4.get();
        case Shape::Text: return nullptr;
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
        platform::Effect* effect =
            (d.shape == Shape::Polygon && s.currentTest >= 7) ? s.secondEffect.get() : s.mainEffect.get();
        if (effect) {
            effect->setTexture("texture0", textureOf(s, d));
            if (s.currentTest == 8 && d.shape != Shape::Polygon)
                effect->setMatrix("WorldViewProj", s.projMatrix * s.viewMatrix * world);
            effect->begin(nullptr);
            effect->beginPass(0);
            drawShape(true);
            effect->endPass();
            effect->end();
        }
    }

    if (d.turn == Turn::Increasing) {
        angle += s.angleStep;
        if (angle > kTwoPi) angle = 0;
    } else {
        angle -= s.angleStep;
        if (angle < 0) angle = kTwoPi;
    }
}

struct Placed {
    int slot;
    const Drawer* drawer;
    float speed, x, y, z;
    int f4Change;  // 0 none, else which pattern tests 7 and 8 set first
};

// f4Vary patterns: 1 (1-v, v, 1-v), 2 (v, 1-v, 1-v), 3 (1-v, 1-v, v).
const Placed kTunnelObjects[7] = {
    {0, &drawSphereX, 0.02f, 0, 2, 20, 0},       {1, &drawCylinderZ, 0.03f, -2, -2, 15, 0},
    {2, &drawTorusX, 0.025f, 3, -2, 25, 0},      {6, &drawCubeZ, 0.01f, -4, 2, 14, 0},
    {7, &drawCubeZBack, 0.006f, -3, 2.5f, 16, 0}, {8, &drawCubeX, 0.012f, -7, 2, 28, 0},
    {9, &drawCubeY, 0.008f, -6, 2.5f, 30, 0},
};

const Placed kObjects[26] = {
    {0, &drawCubeX, 0.003f, -2, 1, 40, 0},         {1, &drawCubeX, 0.002f, 2, -1.5f, 30, 0},
    {2, &drawCubeX, 0.001f, 3, -2, 10, 0},         {3, &drawCubeY, 0.004f, 3, -1, 35, 0},
    {4, &drawCubeY, 0.002f, -3, 1.7f, 25, 0},      {5, &drawCubeY, 0.001f, -2.3f, -1.7f, 12, 0},
    {6, &drawCubeZ, 0.005f, -9, 1, 4, 2},          {7, &drawCubeZBack, 0.003f, -8, 1.5f, 6, 0},
    {8, &drawCubeZ, 0.006f, -7, 2, 8, 0},          {9, &drawCubeZBack, 0.004f, -6, 2.5f, 10, 0},
    {10, &drawCubeZ, 0.007f, -5, 3, 14, 0},        {11, &drawCubeZBack, 0.006f, -4, 3.5f, 16, 0},
    {12, &drawCubeZ, 0.008f, -3, 4, 18, 0},        {13, &drawCubeZBack, 0.002f, -2, 4.5f, 20, 0},
    {14, &drawSphereX, 0.003f, 1.3f, -0.5f, 5, 3}, {15, &drawSphereX, 0.002f, -2.5f, 7, 15, 0},
    {16, &drawTeapotY, 0.004f, 3, 2, 2, 2},        {17, &drawTeapotY, 0.002f, -4, -7, 15, 0},
    {18, &drawTorusX, 0.006f, 7, -8, 20, 1},       {19, &drawTorusX, 0.002f, -10, -1.7f, 40, 0},
    {20, &drawPolygonZ, 0.003f, 0, 0, 60, 0},      {21, &drawCylinderZ, 0.008f, -6, 5, 12, 2},
    {22, &drawCylinderZ, 0.003f, -4, -4.5f, 25, 0}, {23, &drawBoxZ, 0.004f, -6.5f, -4, 12, 0},
    {24, &drawBoxZ, 0.003f, 1.5f, 6, 22, 0},       {25, &drawTextZ, 0.002f, 0.5f, 2, 10, 0},
};

void drawList(D3DTestState& s, const Placed* list, int count, bool shaders) {
    for (int i = 0; i < count; ++i) {
        const Placed& p = list[i];
        if (shaders && p.f4Change) {
            const float v = s.fVary;
            const float patterns[3][3] = {{1 - v, v, 1 - v}, {v, 1 - v, 1 - v}, {1 - v, 1 - v, v}};
            for (int k = 0; k < 3; ++k) s.f4Vary[k] = patterns[p.f4Change - 1][k];
            s.mainEffect->setFloatArray("f4Vary", s.f4Vary, 4);
        }
        s.objectSlot = p.slot;
        s.angleStep = p.speed * s.speedFactor;
        drawObject(s, *p.drawer, p.x, p.y, p.z);
    }
}

void advanceFVary(D3DTestState& s) {
    float a = static_cast<float>(0.5 / s.fps);
    if (a > 0.5f) a = 0.5f;
    if (s.fVaryRising) {
        s.fVary += a;
        if (s.fVary > 1.0f) {
            s.fVary = 1.0f;
            s.fVaryRising = 0;
        }
    } else {
        s.fVary -= a;
        if (s.fVary < 0.01f) {
            s.fVary = 0.01f;
            s.fVaryRising = 1;
        }
    }
}

void drawTunnelHalf(D3DTestState& s, const platform::Texture* texture, platform::VertexBuffer* vb) {
    platform::Effect& e = *s.mainEffect;
    e.setTechnique("OneTexture");
    e.setTexture("texture0", texture);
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
        s.eyeZ += s.eyeStep;
        if (s.eyeZ > s.eyeZMax || s.eyeZ < s.eyeZMin) s.eyeStep = -s.eyeStep;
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
            drawList(s, kTunnelObjects, 7, false);
        }
        if (s.currentTest >= 5) {
            if (s.currentTest <= 6) {
                if (s.mainEffect) s.mainEffect->setTechnique("OneTexture");
            } else {
                advanceFVary(s);
                s.f4Vary[3] = 1.0f;
                s.secondEffect->setTechnique("OneTexture");
                const float v = s.fVary;
                s.f4Vary[0] = 1 - v;
                s.f4Vary[1] = v;
                s.f4Vary[2] = 1 - v;
                s.mainEffect->setTechnique("Pshade");
                s.mainEffect->setFloatArray("f4Vary", s.f4Vary, 4);
                s.mainEffect->setFloat("fVary", v);
            }
            drawList(s, kObjects, 26, s.currentTest >= 7);
        }
        dev.endScene();
    }
    dev.present();
}

}  // namespace trellisor
