/*
 * Builds and releases what a test needs to draw. attachGlObjects hooks setUpTest, the frame
 * function and cleanup into s.steps; setUpTest then runs InitD3D, InitGeometry and, for scenes
 * with buffers, InitVB, stopping at the first failure. The window and surface come in separately,
 * through makeGlWindow or through adoptWindow and adoptSurface, and cleanup leaves them alone, so
 * that each test can get a new device on the same surface. Where the surface can report
 * completion, two further steps count and time a test's frames.
 */
#include "trellisor/device_setup.h"
#include "trellisor/run_record.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "trellisor/bounded_text.h"
#include "trellisor/frame_loop.h"
#include "trellisor/geometry.h"
#include "trellisor/gl_objects.h"
#include "trellisor/reports.h"
#include "trellisor/results_log.h"
#include "trellisor/scenes.h"

namespace trellisor {

// On failure the objects made so far stay in s.gl for cleanup to release.
int InitD3D(D3DTestState& s) {
    attachGlObjects(s);
    std::string why;
    // An error recorded by adoptSurface is reported as the cause without trying create; with
    // neither surface nor error, create is still tried.
    if (s.gl->surface || s.gl->surfaceError.empty()) s.gl->d3d = platform::GlSystem::create(why, s.gl->surface);
    else why = s.gl->surfaceError;
    if (!s.gl->d3d) {
        std::fprintf(stderr, "trellisor: %s\n", why.c_str());
        failBoxThenLog(s, "Direct3DCreate9 Failed", "\n Direct3DCreate9 Failed\n\n");
        return kFail;
    }
    platform::DeviceCaps caps{};
    if (!s.gl->d3d->deviceCaps(caps)) {
        failBoxThenLog(s, "GetDeviceCaps Failed", "\n GetDeviceCaps Failed\n\n");
        return kFail;
    }
    // Shader versions hold a type mark in the high half and major and minor in the low bytes:
    // pixel shader 1.4 is 0xFFFF0104, below 0xFFFF0200, so the flag is cleared. The flags are
    // never set here, only cleared.
    if (caps.pixelShaderVersion < 0xFFFF0200u) s.ps2Available = 0;
    if (caps.vertexShaderVersion < 0xFFFE0200u) s.vs2Available = 0;

    const Scene& scene = sceneOf(s.currentTest);
    if (s.gl->surface) {
        s.gl->device = s.gl->d3d->createDevice(*s.gl->surface, scene.present, why);
    } else {
        why = "there is no window";
    }
    if (!s.gl->device) {
        std::fprintf(stderr, "trellisor: %s\n", why.c_str());
        failBoxThenLog(s, "CreateDevice Failed", "\n CreateDevice Failed\n\n");
        return kFail;
    }

    boundedFormat(s.adapterText, sizeof s.adapterText, " %s", s.gl->device->description().c_str());
    noteDevice(s);

    // Done once, for the first device. A run from test 1 to 8 leaves singleTestMode alone; "T 3"
    // sets both test numbers to 3 and so turns it on.
    if (s.firstInit) {
        if (s.currentTest == s.lastTest || s.currentTest > 1) s.singleTestMode = 1;
        writeRunHeading(s);
        s.firstInit = 0;
    }

    s.gl->device->setDepthEnable(true);
    if (!s.gl->device->setGouraudShading()) {
        failBoxThenLog(s, "SetRenderState  1 Failed", "\n SetRenderState 1 Failed\n\n");
        return kFail;
    }
    if (!s.gl->device->setFillMode(scene.fill)) {
        if (scene.fill == platform::FillMode::Wireframe)
            failBoxThenLog(s, "SetRenderState 2 Failed", "\n SetRenderState 2 Failed\n\n");
        else
            failBoxThenLog(s, "SetRenderState 3 Failed", "\n SetRenderState 3 Failed\n\n");
        return kFail;
    }
    // This also switches lighting on, which setUpTest undoes afterwards for unlit scenes.
    setupLights(s);
    s.gl->device->setCullNone();
    return kOk;
}

void setupLights(D3DTestState& s) {
    platform::Light light;
    light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    const float a = static_cast<float>(support::millisecondClock()) / 350.0f;
    const float b = static_cast<float>(support::millisecondClock()) / 350.0f;
    const float x = std::cos(a), y = 1.0f, z = std::sin(b);
    // With y fixed at 1 the length is at least 1, so the division is never by zero; x = 1, z = 0
    // gives (0.707, 0.707, 0).
    const float len = std::sqrt(x * x + y * y + z * z);
    light.direction = {x / len, y / len, z / len};
    light.range = 1000.0f;
    s.gl->device->setLight(light);
    s.gl->device->lightEnable(true);
    s.gl->device->setLighting(true);
    s.gl->device->setAmbient(sceneOf(s.currentTest).ambient);
}

// The device goes after the scene objects and d3d after the device. The state's own handles and
// materials are dropped even when s.gl is null.
void cleanup(D3DTestState& s) {
    s.mainHandles = EffectHandles{};
    s.secondHandles = EffectHandles{};
    s.eggMaterials.reset();
    s.eggMaterialCount = 0;
    if (!s.gl) return;
    GlObjects& gl = *s.gl;
    gl.texWindows.reset();
    gl.texTile1.reset();
    gl.texTile4.reset();
    gl.texATile.reset();
    gl.texTile2.reset();
    gl.secondEffect.reset();
    gl.mainEffect.reset();
    gl.tunnelRoofVB.reset();
    gl.tunnelWallsVB.reset();
    gl.texCubeVB.reset();
    gl.plainCubesVB.reset();
    gl.cubes500VB.reset();
    gl.eggTextures.reset();
    gl.eggMesh.reset();
    gl.textMesh.reset();
    gl.boxMesh.reset();
    gl.cylinderMesh.reset();
    gl.polygonMesh.reset();
    gl.torusMesh.reset();
    gl.teapotMesh.reset();
    gl.sphereMesh.reset();
    gl.device.reset();
    gl.d3d.reset();
}

// Same order as cleanup, then the surface and the window, on which the device was made. Spelling
// it out keeps the order independent of how the members are declared.
GlObjects::~GlObjects() {
    texWindows.reset();
    texTile1.reset();
    texTile4.reset();
    texATile.reset();
    texTile2.reset();
    secondEffect.reset();
    mainEffect.reset();
    tunnelRoofVB.reset();
    tunnelWallsVB.reset();
    texCubeVB.reset();
    plainCubesVB.reset();
    cubes500VB.reset();
    eggTextures.reset();
    eggMesh.reset();
    textMesh.reset();
    boxMesh.reset();
    cylinderMesh.reset();
    polygonMesh.reset();
    torusMesh.reset();
    teapotMesh.reset();
    sphereMesh.reset();
    device.reset();
    d3d.reset();
    ownSurface.reset();
    window.reset();
}

namespace {

// Returns the name of the step that failed, or null when the test is ready. InitD3D must come
// first, since it makes the device.
const char* setUpTest(D3DTestState& s) {
    if (InitD3D(s) != kOk) return "InitD3D";
    if (InitGeometry(s) != kOk) return "InitGeometry";
    const Scene& scene = sceneOf(s.currentTest);
    if (scene.setUp == SceneSetUp::Buffers && InitVB(s) != kOk) return "InitVB";
    if (!scene.lit) s.gl->device->setLighting(false);
    return nullptr;
}

bool presentFailed(D3DTestState& s) { return s.gl->device && s.gl->device->presentFailed(); }

void releaseGlObjects(GlObjects* objects) { delete objects; }

// False without a device or when the surface cannot give its counts; the span is then marked as
// not measured.
bool spanCounts(D3DTestState& s, platform::PresentationCounts& counts) {
    return s.gl->device && s.gl->device->surface().presentationCounts(counts);
}

void spanStarting(D3DTestState& s) {
    // The frames before the span are settled first, so that the span's
    // counts are of its own frames only.
    if (s.gl->device) s.gl->device->waitPresented();
    GlObjects::SpanFrames& span = s.gl->spans[s.currentTest];
    span.measured = spanCounts(s, span.start);
    span.startTime = std::chrono::steady_clock::now();
}

// Waits for the outstanding frames before reading the clock, so that seconds includes their
// completion. The span counts as measured only if the counts could be read at both ends.
void completeFrames(D3DTestState& s) {
    if (!s.gl->device) return;
    s.gl->device->waitPresented();
    GlObjects::SpanFrames& span = s.gl->spans[s.currentTest];
    span.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - span.startTime).count();
    span.measured = span.measured && spanCounts(s, span.end);
}

}  // namespace

// May be called repeatedly: existing objects are kept, and so is a render step set beforehand,
// while the other three steps are set again.
GlObjects& attachGlObjects(D3DTestState& s) {
    if (!s.gl) s.gl = std::unique_ptr<GlObjects, GlObjectsRelease>(new GlObjects, {releaseGlObjects});
    s.steps.setUp = setUpTest;
    if (!s.steps.render) s.steps.render = render;
    s.steps.presentFailed = presentFailed;
    s.steps.release = cleanup;
    return *s.gl;
}

// One object serves as window and surface here. The plain pointers stay valid after the move,
// which passes on ownership without moving the window itself.
platform::GlWindow& makeGlWindow(D3DTestState& s, int x, int y, int width, int height, const char* caption) {
    GlObjects& gl = attachGlObjects(s);
    auto window = std::make_unique<platform::GlWindow>(x, y, width, height, caption);
    gl.glWindow = window.get();
    gl.surface = window.get();
    gl.window = std::move(window);
    s.window = gl.window.get();
    return *gl.glWindow;
}

void adoptWindow(D3DTestState& s, std::unique_ptr<platform::ws::MainWindow> window) {
    GlObjects& gl = attachGlObjects(s);
    gl.window = std::move(window);
    s.window = gl.window.get();
}

// Takes ownership of the surface; error is kept only when surface is null, for InitD3D to report.
void adoptSurface(D3DTestState& s, std::unique_ptr<platform::GlSurface> surface, const std::string& error) {
    GlObjects& gl = attachGlObjects(s);
    gl.ownSurface = std::move(surface);
    gl.surface = gl.ownSurface.get();
    gl.surfaceError = gl.surface ? "" : error;
    // Without a completion read both steps are cleared, so none remain from a surface adopted
    // earlier.
    const bool counted = gl.surface && gl.surface->hasCompletionRead();
    s.steps.spanStarting = counted ? spanStarting : nullptr;
    s.steps.completeFrames = counted ? completeFrames : nullptr;
}

}  // namespace trellisor
