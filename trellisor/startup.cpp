#include "trellisor/startup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/message_box.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/process/signals.h"
#include "platform/gl/device.h"
#include "platform/gl/window.h"
#include "support/local_time.h"
#include "trellisor/bounded_text.h"
#include "trellisor/command_line.h"
#include "trellisor/data_files.h"
#include "trellisor/device_setup.h"
#include "trellisor/frame_loop.h"
#include "trellisor/geometry.h"
#include "trellisor/reports.h"
#include "trellisor/results_log.h"
#include "trellisor/scenes.h"

namespace trellisor {

namespace {

const char* const kDefaultTextures[5] = {"tile1.bmp", "tile2.bmp", "tile4.bmp", "atile256.bmp", "windows.bmp"};

bool effectFilesPresent(D3DTestState& s) {
    static const char* const files[3] = {"oneEffect.fx", "pixel.shd", "vertex.shd"};
    for (const char* name : files) {
        const std::string path = dataFilePath(name);
        FILE* f = std::fopen(path.c_str(), "r");
        if (f) {
            std::fclose(f);
            continue;
        }
        const int why = errno;
        char text[60];
        boundedFormat(text, sizeof text, "Cannot open %s file", name);
        std::fprintf(stderr, "trellisor: %s (%s: %s)\n", text, path.c_str(), std::strerror(why));
        if (!s.autoRun) platform::messageBox("Error", text, platform::Buttons::Ok, platform::Icon::Question);
        return false;
    }
    return true;
}

}  // namespace

bool startUp(D3DTestState& s, int argc, char** argv, int& status) {
    status = platform::kNoDisplayStatus;
    if (!platform::openDisplay()) return false;
    status = 1;
    // The GL window may have the screen's DirectColor visual.
    platform::useLinearColormaps();
    // A termination signal from here on ends the run as closing the window
    // does, so what was written is flushed.
    platform::installTerminationSignals();
    const platform::ScreenFacts screen = platform::screenFacts();
    s.screenWidth = screen.width;
    s.screenHeight = screen.height;
    s.windowWidth = screen.width;
    s.windowHeight = screen.height;

    for (int i = 0; i < 5; ++i) boundedCopy(s.textureNames[i], 15, kDefaultTextures[i]);

    parseCommandLine(s, commandLineText(argc, argv).c_str());
    applyWindowRequest(s);
    keepWindowOnMonitor(s, screen.x, screen.y);
    // A window of a given size goes where no panel of the desktop stands
    // over it (a covered window would make its tests no result).
    const platform::AreaRect freeArea = platform::freeAreaOfMonitor();
    keepWindowInArea(s, freeArea.x, freeArea.y, freeArea.width, freeArea.height);
    s.window = std::make_unique<platform::GlWindow>(s.windowX, s.windowY, s.windowWidth, s.windowHeight,
                                                    "D3D9 Benchmark ");
    s.window->setClassName("D3D9 Benchmark");
    // Without a window size the scenes take the whole primary monitor: the
    // window manager is asked for the full-screen state there.
    if (!s.windowed) s.window->requestFullScreen();
    s.window->onClose([&s] {
        cleanup(s);
        s.runEnded = true;
    });

    // A signal that ended a blocked open of one gives its status.
    if (!effectFilesPresent(s)) {
        status = platform::runEndStatus("trellisor", s.window.get(), 1);
        return false;
    }
    copyTestNames(s);
    s.colourBits = screen.bitsPerPixel;
    support::getDetails(s.systemInfo, s.timer);
    s.escapeBaseline = platform::escapeKeyStateFromServer();

    if (!s.autoRun) {
        char text[300];
        confirmationText(s, text, sizeof text);
        if (platform::messageBox("Trellisor DirectX 9 Speed Tests", text, platform::Buttons::OkCancel,
                                 platform::Icon::Information) == platform::Answer::Cancel) {
            // A signal dismisses the box too; it then gives the status.
            status = platform::runEndStatus("trellisor", s.window.get(), 0);
            return false;
        }
    }

    // A signal or a close request during start-up ends the program before
    // the log is touched.
    if (s.runEnded) {
        status = platform::runEndStatus("trellisor", s.window.get(), 0);
        return false;
    }

    if (!support::openRunLog(s.log, s.logPath)) {
        std::fprintf(stderr, "trellisor: Cannot open results file\n");
        if (!s.autoRun)
            platform::messageBox("Error", "Cannot open results file", platform::Buttons::Ok, platform::Icon::Question);
        return false;
    }
    s.logOpened = true;
    boundedCopy(s.dateText, sizeof s.dateText, support::ctimeNow().c_str());
    if (s.headerWanted) writeLogHeader(s);
    // A log that takes no header (a full disk) ends the program here.
    if (s.log.failed()) {
        closeLog(s);
        return false;
    }

    s.aspect = static_cast<float>(s.windowWidth) / static_cast<float>(s.windowHeight);
    s.tunnelHalfWidth = (static_cast<float>(s.windowWidth) / static_cast<float>(s.windowHeight) - 1.0f) * 0.5f + 1.1f;
    for (float& a : s.angles) a = 0;
    s.eyeZ = s.eyeZMin;

    // A GL context needs a window on screen, so it is shown before the
    // first device is made; on a display without a visual for it (an 8-bit
    // screen) the window is never mapped and the first InitD3D fails.
    s.glVisual = platform::GlWindow::visualAvailable();
    if (s.glVisual) {
        s.window->show();
        s.window->waitUntilMapped();
    }
    status = 0;
    return true;
}

void endRun(D3DTestState& s, bool failed) {
    // A log that could not be written (a full disk) must not pass for a
    // completed run.
    if (s.log.isOpen() && !closeLog(s)) failed = true;
    if (failed) s.runFailed = true;
    s.runEnded = true;
}

namespace {

// Whether the X server reported an error during the run so far (every
// request made is completed first).
bool xServerReportedErrors() {
    Display* d = platform::xDisplay();
    if (!d) return false;
    XSync(d, False);
    return platform::xErrorCount() > 0;
}

// The test's line on standard output, from what was measured.
void printTestLine(const D3DTestState& s, bool skipped) {
    if (skipped)
        std::printf("%d %s: not available on this device\n", s.currentTest, s.testNames[s.currentTest] + 1);
    else
        std::printf("%d %s: %.1f frames per second\n", s.currentTest, s.testNames[s.currentTest] + 1,
                    s.results[s.currentTest]);
    std::fflush(stdout);
}

// A new device and the scene of the current test, then the timing starts.
void initTest(D3DTestState& s) {
    const Scene& scene = sceneOf(s.currentTest);
    if (InitD3D(s) != kOk) {
        failBoxThenLog(s, "InitD3D Failed", "\n InitD3D Failed\n\n");
        endRun(s, true);
        return;
    }
    if (InitGeometry(s) != kOk) {
        failBoxThenLog(s, "InitGeometry Failed", "\n InitGeometry Failed\n\n");
        endRun(s, true);
        return;
    }
    if (scene.setUp && scene.setUp(s) != kOk) {
        failBoxThenLog(s, "InitVB Failed", "\n InitVB Failed\n\n");
        endRun(s, true);
        return;
    }
    if (!scene.lit) s.device->setLighting(false);
    if (s.window) s.window->show();
    s.framesSinceReport = 0;
    s.framesTotal = 0;
    s.firstBatch = true;
    showCursor(s, false);
    // The test's frames are one span: the window must be on view all
    // through them.
    if (s.window) s.window->beginTimedSpan();
    support::startTimer(s.timer);
    s.phase = RunTest;
}

// A wait for the vertical blank that failed: a window destroyed by another
// program ends the run through its close path (its notice is taken from the
// queue first); otherwise the run ends as a failure.
void presentFailed(D3DTestState& s) {
    platform::dispatchPending();
    if (s.runEnded) return;
    failBoxThenLog(s, "Present Failed", "\n Present Failed\n\n");
    endRun(s, true);
}

// One batch of frames, unless Escape ends the run or the device lacks the
// scene's shader model.
void runTest(D3DTestState& s) {
    if (s.window && platform::escapeKeyState() != s.escapeBaseline) {
        logText(s, "\n ESCAPE PRESSED\n\n");
        endRun(s, false);
        return;
    }
    if (!shaderModelAvailable(s, sceneOf(s.currentTest).effect.needs)) {
        s.phase = RecordTest;
        return;
    }
    measureStep(s);
    if (s.device && s.device->presentFailed()) presentFailed(s);
}

// The test's result into the log, its device released, on to the next.
void recordTest(D3DTestState& s) {
    s.results[s.currentTest] = s.fps;
    // The X server skips drawing where the window is not on view: then the
    // block says why in place of the rate, and the run ends. This comes
    // first, as requests on a window not on view can fail too.
    const support::ViewFault fault = s.window ? s.window->endTimedSpan() : support::ViewFault::none;
    if (fault != support::ViewFault::none) {
        s.notShownTest = s.currentTest;
        s.notShownFault = fault;
        logText(s, notShownLogText(s));
        std::fprintf(stderr, "trellisor: %s\n", notShownTextOf(s).c_str());
        cleanup(s);
        endRun(s, false);
        return;
    }
    // Rates measured while the server reported errors do not stand for
    // what it can do: the block says so instead of giving them.
    if (xServerReportedErrors()) {
        logText(s, "\n The X server reported errors during the run; the rates are not valid\n\n");
        std::fprintf(stderr, "trellisor: the X server reported errors during test %d; the rates are not valid\n",
                     s.currentTest);
        cleanup(s);
        endRun(s, true);
        return;
    }
    writeTestResult(s);
    printTestLine(s, !shaderModelAvailable(s, sceneOf(s.currentTest).effect.needs));
    showCursor(s, true);
    s.currentTest += 1;
    cleanup(s);
    s.phase = s.currentTest == s.lastTest + 1 ? Finish : InitTest;
    char caption[30];
    boundedFormat(caption, sizeof caption, "   %s ", s.testNames[s.currentTest]);
    setCaption(s, caption);
}

}  // namespace

void phaseStep(D3DTestState& s) {
    switch (s.phase) {
        case InitTest: initTest(s); break;
        case RunTest: runTest(s); break;
        case RecordTest: recordTest(s); break;
        case Finish:
            writeLogEnding(s);
            endRun(s, false);
            break;
    }
    // A log that can no longer be written ends the run at once: what the
    // tests measure would be lost.
    if (!s.runEnded && s.log.failed()) endRun(s, true);
}

int exitStatus(D3DTestState& s) {
    // A run ended by closing the window leaves the log to be closed here.
    if (s.log.isOpen() && !closeLog(s)) s.runFailed = true;
    if (s.logOpened && !s.log.failed()) {
        char* absolute = realpath(s.log.path().c_str(), nullptr);
        std::printf("Results appended to %s\n", absolute ? absolute : s.log.path().c_str());
        std::free(absolute);
        std::fflush(stdout);
    }
    return platform::runEndStatus("trellisor", s.window.get(), s.runFailed ? 1 : 0);
}

}  // namespace trellisor
