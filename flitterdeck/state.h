// Everything Flitterdeck keeps for one run: settings from the command line,
// the display drivers, the screen mode, the blit objects, the measurements
// and the working state of the five tests. One FlitterdeckState is created
// in main and passed by reference.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ws/blitter.h"
#include "platform/ws/window_system.h"
#include "support/not_shown.h"
#include "support/results_log.h"
#include "support/sysinfo.h"
#include "support/timer.h"

namespace flitterdeck {

using platform::BlitRect;

constexpr int kMaxDrivers = 5;
constexpr int kTestCount = 5;
constexpr int kRateSlots = 11;
constexpr int kTopMargin = 30;

struct DriverEntry {
    bool hasIdentity = false;  // the primary display driver has none
    platform::DriverIdentity identity;
    char name[50] = {};         // up to 49 characters
    char description[100] = {}; // up to 99 characters
};

struct FlitterdeckState {
    FlitterdeckState();
    ~FlitterdeckState();
    FlitterdeckState(const FlitterdeckState&) = delete;
    FlitterdeckState& operator=(const FlitterdeckState&) = delete;

    // Screen mode and settings.
    int screenWidth = 0, screenHeight = 0, screenBits = 0;
    int testSeconds = 5;
    int firstTest = 0, lastTest = 4;
    int currentTest = 0;
    int driverIndex = 0;
    bool unattended = false;
    bool writeHeader = true, writeResultLine = true, writeSystemInfo = true;
    bool escapePressed = false;
    int16_t escapeBaseline = 0;
    bool quitRequested = false;
    char errorText[100] = {};
    char commandText[256] = {};
    char testName[kTestCount][14] = {};
    int systemSide = 0;
    DriverEntry driverTable[kMaxDrivers];
    int driverCount = 0;

    // Results.
    double pixelRate[kRateSlots] = {};
    double frameRate[kRateSlots] = {};

    // Working state of the tests.
    int passes = 1;
    double total = 0.0;
    double currentRate = 0.0;
    bool passAborted = false;
    platform::BlitResult lastBlitFailure = 0;  // the code of the blit that last gave up
    bool testMeasured = false;                 // the test that ran last reached its end
    // Why a test that ran has no result (it failed, or the server cannot do
    // it); empty for the others.
    std::string notRunReason[kTestCount];
    // The test (1 to 5) during which the window was not all on view, 0 when
    // none: the X server skipped drawing then, so the run ends without rates.
    int notShownTest = 0;
    support::ViewFault notShownFault = support::ViewFault::none;
    // Where the window really lay, kept for the run record.
    platform::WindowPlacement placement;
    // The run draws natively on Wayland: the log's title says so.
    bool onWayland = false;
    // A line on standard output when each test starts (on when it is a
    // terminal).
    bool progressLines = false;
    // Where the display takes frames (native Wayland): the frames each
    // test's timed loop handed the compositor and what became of them, over
    // frameSeconds; and the whole run's, for the record.
    bool framesCounted[kTestCount] = {};
    platform::FrameCounts testFrames[kTestCount];
    double frameSeconds[kTestCount] = {};
    bool runFramesCounted = false;
    platform::FrameCounts runFrames;
    BlitRect srcRect, destRect, fillRect;
    uint32_t fillColour = 0;  // the fill colour value of the blit effects
    int tilesAcross = 0, tileRows = 0, tileOffset = 0;
    bool checkerStart = true;
    int stretchOffset = 0, stretchLimit = 0, stretchStep = 1;
    int colourHigh = 255, colourLow = 0, colourStep = 10;
    int paletteBase = 0;
    int bandHeight = 0;
    int scrollTop = 0, scrollBottom = 0, maxScrollTop = 0, scrollStep = 1;
    bool scrollDown = true;
    char statusText[160] = {};

    // Results log.
    support::ResultsLog log{"flitterdeck"};
    const char* logName = "VideoLog.txt";
    char dateText[32] = {};
    std::chrono::system_clock::time_point runStart{};  // for the run record
    // Exit status the run ends with.
    int exitStatus = 0;

    support::TimerState timer;
    support::SystemInfo systemInfo;

    // The window system of the run (chosen and owned by main), the window
    // from startUp, the blit objects from initDirectDraw; releaseAll frees
    // the blit objects.
    platform::ws::WindowSystem* ws = nullptr;
    std::unique_ptr<platform::ws::MainWindow> window;
    std::unique_ptr<platform::BlitDevice> directDraw;
    std::unique_ptr<platform::BlitSurface> primarySurface;
    std::unique_ptr<platform::BlitSurface> tileSurface;
    std::unique_ptr<platform::BlitSurface> pictureSurface;
    std::unique_ptr<platform::BlitSurface> systemSurface;
    std::unique_ptr<platform::BlitPalette> palette;
};

}  // namespace flitterdeck
