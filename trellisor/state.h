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
#include "platform/ws/window_system.h"
#include "support/not_shown.h"
#include "support/results_log.h"
#include "support/sysinfo.h"
#include "support/timer.h"
#include "trellisor/scenes.h"

namespace trellisor {

struct D3DTestState;

// The window, the GL device and the scene objects of the run, defined and
// made by the driver (gl_objects.h); the state holds them without knowing
// their types, and the driver that makes them gives the function that
// releases them.
struct GlObjects;
struct GlObjectsRelease {
    void (*release)(GlObjects*) = nullptr;
    void operator()(GlObjects* objects) const { release(objects); }
};

// The device's part of the phases, which the driver supplies
// (attachGlObjects in gl_objects.h). A test of the phases without a display
// puts stand-ins in the ones it reaches and leaves the rest empty: an
// empty one does nothing.
struct DeviceSteps {
    // Makes the device and the scene of the current test; the name of the
    // step that failed ("InitD3D", "InitGeometry", "InitVB"), nullptr when
    // all went well.
    const char* (*setUp)(D3DTestState&) = nullptr;
    // Draws one frame.
    void (*render)(D3DTestState&) = nullptr;
    // The last frame's presentation failed.
    bool (*presentFailed)(D3DTestState&) = nullptr;
    // Releases the device and the test's scene objects.
    void (*release)(D3DTestState&) = nullptr;
    // Where the display says when a frame was shown (Wayland's presentation
    // feedback): the timed span is about to start (the frames before it are
    // settled, so it counts its own), and its last frame is to be waited
    // for before it ends (the span's completion read). Empty on X, whose
    // spans end with the last swap queued.
    void (*spanStarting)(D3DTestState&) = nullptr;
    void (*completeFrames)(D3DTestState&) = nullptr;
};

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
    // The tests are timed natively on Wayland: the log's title says so.
    bool onWayland = false;
    // A line on standard output when each test starts (on when it is a
    // terminal).
    bool progressLines = false;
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

    // The display, and the window, device and scene objects of the run
    // (the device and the scene objects are made per test); the phases use
    // them through steps.
    std::unique_ptr<platform::ws::WindowSystem> windowSystem;
    std::unique_ptr<GlObjects, GlObjectsRelease> gl;
    DeviceSteps steps;

    // What the scene objects are made of, beside them.
    std::unique_ptr<platform::Material[]> eggMaterials;
    int eggMaterialCount = 0;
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

    // The window (one of the GL objects, nullptr before it is made), the
    // caption last set and how the run ended.
    platform::ws::MainWindow* window = nullptr;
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
};

}  // namespace trellisor
