// Everything Trellisor keeps for one run: the run control, the settings from
// the command line, the log, the device and scene objects of the current
// test and the animation values. One D3DTestState is created in main and
// passed by reference.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <glm/mat4x4.hpp>

#include "platform/geometry/mesh_data.h"
#include "support/not_shown.h"
#include "support/results_log.h"
#include "support/sysinfo.h"
#include "support/timer.h"
#include "trellisor/scenes.h"

namespace platform {
class GlWindow;
class GlSystem;
class Device;
class Mesh;
class VertexBuffer;
class Texture;
class Effect;
}  // namespace platform

namespace trellisor {

enum Phase : int { InitTest = 1, RunTest = 2, RecordTest = 3, Finish = 4 };

constexpr int kMaxTokens = 30;
constexpr int kTokenSize = 30;
constexpr int kCommandSize = 250;

// The version text of this build.
#if defined(__i386__)
constexpr const char* kVersionText = "32 Bit Version 1.1";
#else
constexpr const char* kVersionText = "64 Bit Version 1.1";
#endif

// The technique a scene draws an effect with and the parameters the scenes
// set on it, found by name once when the effect is made; -1 where the
// effect has none.
struct EffectHandles {
    int technique = -1;
    int texture0 = -1, worldViewProj = -1, f4Vary = -1, fVary = -1;
};

struct D3DTestState {
    D3DTestState();
    ~D3DTestState();
    D3DTestState(const D3DTestState&) = delete;
    D3DTestState& operator=(const D3DTestState&) = delete;

    // Run control.
    int phase = InitTest;
    int currentTest = 1;
    int lastTest = kSceneCount;
    double testSecs = 10.0;
    double reportSecs = 60.0;
    double fps = 1.0;
    double results[kSceneCount + 1] = {};       // by test number 1..kSceneCount
    char testNames[kSceneCount + 2][80] = {};   // by test number, and " Finished" after the last
    char adapterText[40] = "                  ";
    char commandText[kCommandSize] = "None";
    char logPath[kCommandSize] = "VideoLog.txt";
    const char* versionText = kVersionText;
    char dateText[30] = {};
    int headerWanted = 1;
    int detailsWanted = 1;
    int firstInit = 1;
    int ps2Available = 1;
    int vs2Available = 1;
    int singleTestMode = 0;
    int autoRun = 0;
    char textureNames[5][50] = {"tile1.bmp", "tile2.bmp", "tile4.bmp", "atile256.bmp", "windows.bmp"};
    int windowWidth = 0;
    int windowHeight = 0;
    int colourBits = 0;
    int16_t escapeBaseline = 0;
    float aspect = 1.0f;
    float tunnelHalfWidth = 1.1f;
    support::ResultsLog log{"trellisor"};
    // Log text made while a test is timed, written once the timing ends so
    // that no write falls inside it (room for it is made at start-up).
    std::string heldLogText;

    // The command line as tokens, and the start-up working values of the
    // parser.
    char commandTokens[kMaxTokens][kTokenSize] = {};
    int tokenCount = 0;
    int screenWidth = 0, screenHeight = 0;
    int requestedWidth = 640, requestedHeight = 480;
    int windowX = 0, windowY = 0;
    bool windowed = false;

    // Device (set up per test).
    std::unique_ptr<platform::GlSystem> d3d;
    std::unique_ptr<platform::Device> device;

    // Scene objects (made per test).
    std::unique_ptr<platform::Mesh> eggMesh;
    std::unique_ptr<platform::Material[]> eggMaterials;
    std::unique_ptr<std::unique_ptr<platform::Texture>[]> eggTextures;
    int eggMaterialCount = 0;
    std::unique_ptr<platform::VertexBuffer> cubes500VB;
    std::unique_ptr<platform::Mesh> sphereMesh, teapotMesh, torusMesh, polygonMesh, cylinderMesh, boxMesh;
    std::unique_ptr<platform::Mesh> textMesh;
    std::unique_ptr<platform::VertexBuffer> tunnelWallsVB, tunnelRoofVB, plainCubesVB, texCubeVB;
    std::unique_ptr<platform::Texture> texWindows, texTile1, texTile2, texTile4, texATile;
    std::unique_ptr<platform::Effect> mainEffect, secondEffect;
    EffectHandles mainHandles, secondHandles;
    int tunnelVertexCount = 0;
    int plainCubeSetBytes = 0;

    // Animation values, kept from test to test.
    float angles[50] = {};
    int objectSlot = 0;
    float angleStep = 0;
    float speedFactor = 0;
    float eyeZ = -7.0f;
    float eyeStep = 0.005f;
    float eyeZMin = -7.0f, eyeZMax = 3.0f;
    float fVary = 1.0f;
    float f4Vary[4] = {};
    int fVaryRising = 0;
    glm::mat4 viewMatrix{1.0f}, projMatrix{1.0f};

    // Frame counters of the main loop.
    int framesTotal = 0;
    int framesSinceReport = 0;
    int batchFrames = 1;
    bool firstBatch = true;
    double lastReportSecs = 0.0;

    support::TimerState timer;
    support::SystemInfo systemInfo;

    // The window, the caption last set and how the run ended.
    std::unique_ptr<platform::GlWindow> window;
    char captionText[160] = {};
    bool runEnded = false;
    bool logOpened = false;   // the log was opened for this run (its path is printed at the end)
    bool glVisual = true;     // the display has a visual for the GL window
    bool runFailed = false;   // ended through a failure
    // The test during which the window was not all on view, 0 when none:
    // the X server skipped drawing then, so the run ends without its rate.
    int notShownTest = 0;
    support::ViewFault notShownFault = support::ViewFault::none;
    // For the run record: the start, the first test, the first failure
    // shown, and the GL's texts of the last device made.
    std::chrono::system_clock::time_point runStart{};
    int firstTest = 1;
    std::string errorText;
    std::string glVendor, glRenderer, glVersion;
    // Draws one frame; render() unless a test puts a stand-in here.
    void (*renderFrame)(D3DTestState&) = nullptr;
};

}  // namespace trellisor
