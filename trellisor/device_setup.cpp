#include "trellisor/device_setup.h"
#include "trellisor/run_record.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/gl/device.h"
#include "platform/gl/effect.h"
#include "platform/gl/mesh.h"
#include "platform/gl/window.h"
#include "trellisor/bounded_text.h"
#include "trellisor/reports.h"
#include "trellisor/results_log.h"
#include "trellisor/scenes.h"

namespace trellisor {

int InitD3D(D3DTestState& s) {
    std::string why;
    s.d3d = platform::GlSystem::create(why, s.window.get());
    if (!s.d3d) {
        std::fprintf(stderr, "trellisor: %s\n", why.c_str());
        failBoxThenLog(s, "Direct3DCreate9 Failed", "\n Direct3DCreate9 Failed\n\n");
        return kFail;
    }
    platform::DeviceCaps caps{};
    if (!s.d3d->deviceCaps(caps)) {
        failBoxThenLog(s, "GetDeviceCaps Failed", "\n GetDeviceCaps Failed\n\n");
        return kFail;
    }
    if (caps.pixelShaderVersion < 0xFFFF0200u) s.ps2Available = 0;
    if (caps.vertexShaderVersion < 0xFFFE0200u) s.vs2Available = 0;

    const Scene& scene = sceneOf(s.currentTest);
    if (s.window) {
        s.device = s.d3d->createDevice(*s.window, scene.present, why);
    } else {
        why = "there is no window";
    }
    if (!s.device) {
        std::fprintf(stderr, "trellisor: %s\n", why.c_str());
        failBoxThenLog(s, "CreateDevice Failed", "\n CreateDevice Failed\n\n");
        return kFail;
    }

    boundedFormat(s.adapterText, sizeof s.adapterText, " %s", s.device->description().c_str());
    noteDevice(s);

    if (s.firstInit) {
        if (s.currentTest == s.lastTest || s.currentTest > 1) s.singleTestMode = 1;
        writeRunHeading(s);
        s.firstInit = 0;
    }

    s.device->setDepthEnable(true);
    if (!s.device->setGouraudShading()) {
        failBoxThenLog(s, "SetRenderState  1 Failed", "\n SetRenderState 1 Failed\n\n");
        return kFail;
    }
    if (!s.device->setFillMode(scene.fill)) {
        if (scene.fill == platform::FillMode::Wireframe)
            failBoxThenLog(s, "SetRenderState 2 Failed", "\n SetRenderState 2 Failed\n\n");
        else
            failBoxThenLog(s, "SetRenderState 3 Failed", "\n SetRenderState 3 Failed\n\n");
        return kFail;
    }
    setupLights(s);
    s.device->setCullNone();
    return kOk;
}

void setupLights(D3DTestState& s) {
    platform::Light light;
    light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    const float a = static_cast<float>(support::millisecondClock()) / 350.0f;
    const float b = static_cast<float>(support::millisecondClock()) / 350.0f;
    const float x = std::cos(a), y = 1.0f, z = std::sin(b);
    const float len = std::sqrt(x * x + y * y + z * z);
    light.direction = {x / len, y / len, z / len};
    light.range = 1000.0f;
    s.device->setLight(light);
    s.device->lightEnable(true);
    s.device->setLighting(true);
    s.device->setAmbient(sceneOf(s.currentTest).ambient);
}

void cleanup(D3DTestState& s) {
    s.texWindows.reset();
    s.texTile1.reset();
    s.texTile4.reset();
    s.texATile.reset();
    s.texTile2.reset();
    s.secondEffect.reset();
    s.mainEffect.reset();
    s.mainHandles = EffectHandles{};
    s.secondHandles = EffectHandles{};
    s.tunnelRoofVB.reset();
    s.tunnelWallsVB.reset();
    s.texCubeVB.reset();
    s.plainCubesVB.reset();
    s.cubes500VB.reset();
    s.eggMaterials.reset();
    s.eggTextures.reset();
    s.eggMaterialCount = 0;
    s.eggMesh.reset();
    s.textMesh.reset();
    s.boxMesh.reset();
    s.cylinderMesh.reset();
    s.polygonMesh.reset();
    s.torusMesh.reset();
    s.teapotMesh.reset();
    s.sphereMesh.reset();
    s.device.reset();
    s.d3d.reset();
}

}  // namespace trellisor
