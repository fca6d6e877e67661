// Everything Pencaster keeps for one run: settings, screen geometry, the
// pseudo-random tables, the palette, measurements and the platform objects.
// One PencasterState is created in main and passed by reference.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>

#include "support/results_log.h"
#include "support/not_shown.h"
#include "support/sysinfo.h"
#include "support/timer.h"

namespace platform {
class DrawContext;
class MemoryBitmap;
class Palette;
namespace ws {
class WindowSystem;
class MainWindow;
}  // namespace ws
}  // namespace platform

namespace pencaster {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

constexpr int kColourTableSize = 512;
constexpr int kLineCount = 10000;
constexpr int kPaletteSize = 256;

struct PencasterState {
    PencasterState();
    ~PencasterState();
    PencasterState(const PencasterState&) = delete;
    PencasterState& operator=(const PencasterState&) = delete;

    // Settings from the command line.
    int32_t testSeconds = 5;
    double passSeconds = 5.0;
    bool writeHeader = true;
    bool writeResultLine = true;
    bool writeSystemInfo = true;
    bool skipConfirm = false;
    bool quitRequested = false;
    const char* logPath = "VideoLog.txt";
    char commandText[256] = {};

    // Screen geometry, fixed at start.
    int screenWidth = 0, screenHeight = 0, screenBits = 0;
    int topBorder = 0, leftBorder = 0;
    char resolutionText[64] = {};
    int ellipseSize = 0;
    int halfPanelWidth = 0;
    int resolutionLeft = 0;
    Rect topLeftPanel, bottomLeftPanel, topRightPanel, bottomRightPanel;
    Rect topCentrePanel, ellipsePanel, colourBand, resolutionRect;
    // How far label n (1..6) stands above (negative) or below its place
    // beside its panel: where that place is taken by another box.
    int labelShift[7] = {};
    Rect clientRect;

    // Pseudo-random tables and the palette.
    int32_t colourTable[kColourTableSize] = {};
    int32_t lineX[kLineCount] = {};
    int32_t lineY[kLineCount] = {};
    PaletteEntry programPalette[kPaletteSize];
    int paletteCount = kPaletteSize;

    // Test sequence and measurements.
    int32_t currentTest = 1;
    int32_t escapeBaseline = 0;
    bool escapePressed = false;
    uint32_t pixelErrors = 0;
    // X protocol errors the server reported during the run: the rates are
    // then not valid and no result line is written.
    unsigned long xServerErrors = 0;
    // The test during which the window was not all on view (covered,
    // hidden, off the screen), 0 when none; the X server skipped drawing
    // then, so that test and the run end without rates.
    int32_t notShownTest = 0;
    support::ViewFault notShownFault = support::ViewFault::none;
    int32_t repeatCounts[6] = {1, 25, 3, 4, 50, 5};
    int32_t passTotals[6] = {};
    double elapsedTotal = 0.0;
    double linePixels = 0.0;
    int32_t frameCounts[2] = {};
    int32_t framesPerCall = 1;
    int32_t ellipseX[10] = {};
    int32_t ellipseY[10] = {};
    double results[8] = {};
    char testLabel[6][64] = {};
    char statusText[96] = {};

    // Results log.
    support::ResultsLog log{"pencaster"};
    const char* logTitle = "Windows Video Test Version 3.2x - 64 bit";
    char startTimeText[64] = {};
    char endTimeText[64] = {};
    // For the run record: when the run started, whether the header was
    // asked for, and the failure that ended the run (none while it runs).
    std::chrono::system_clock::time_point runStart{};
    bool headerWanted = true;
    const char* failureText = nullptr;

    support::TimerState timer;
    support::SystemInfo systemInfo;

    // The display the run draws on, chosen by main before the run starts;
    // everything below is made through it.
    std::unique_ptr<platform::ws::WindowSystem> windowSystem;
    // The run draws natively on Wayland: into the program's own image,
    // committed as frames. The tests that time a server's work with no
    // counterpart there are not run, their cells say so, and the log's
    // title names Wayland.
    bool onWayland = false;
    // A line on standard output when each test starts (on when it is a
    // terminal).
    bool progressLines = false;
    // Platform objects: made by startUp/startRun and the tests, freed by releaseAll.
    std::unique_ptr<platform::ws::MainWindow> window;
    std::unique_ptr<platform::DrawContext> windowDC;
    std::unique_ptr<platform::Palette> palette;
    std::unique_ptr<platform::MemoryBitmap> imageDC;
    std::unique_ptr<platform::MemoryBitmap> bandDC;
    std::unique_ptr<platform::MemoryBitmap> pixelDC;
};

}  // namespace pencaster
