#include "trellisor/startup.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process/signals.h"
#include "support/local_time.h"
#include "trellisor/bounded_text.h"
#include "trellisor/command_line.h"
#include "trellisor/data_files.h"
#include "trellisor/device_setup.h"
#include "trellisor/gl_objects.h"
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
        if (!s.autoRun) s.windowSystem->messageBox("Error", text, platform::Buttons::Ok, platform::Icon::Question);
        return false;
    }
    return true;
}

}  // namespace

bool startUp(D3DTestState& s, const BackEnd& backEnd, int argc, char** argv, int& status) {
    status = 1;
    // A termination signal from here on ends the run as closing the window
    // does, so what was written is flushed.
    platform::installTerminationSignals();
    const platform::ScreenFacts screen = s.windowSystem->screenFacts();
    s.screenWidth = screen.width;
    s.screenHeight = screen.height;
    s.windowWidth = screen.width;
    s.windowHeight = screen.height;

    for (int i = 0; i < 5; ++i) boundedCopy(s.textureNames[i], 15, kDefaultTextures[i]);

    parseCommandLine(s, commandLineText(argc, argv).c_str());
    applyWindowRequest(s);
    keepWindowOnMonitor(s, screen.x, screen.y);
    int freeArea[4];
    backEnd.freeArea(s, freeArea);
    keepWindowInArea(s, freeArea[0], freeArea[1], freeArea[2], freeArea[3]);
    backEnd.makeWindow(s, "D3D9 Benchmark ", "D3D9 Benchmark");
    s.window->onClose([&s] { endAsClosed(s); });

    // A signal that ended a blocked open of one gives its status.
    if (!effectFilesPresent(s)) {
        status = s.windowSystem->endStatus("trellisor", s.window, 1);
        return false;
    }
    copyTestNames(s);
    s.colourBits = screen.bitsPerPixel;
    support::getDetails(s.systemInfo, s.timer);
    s.escapeBaseline = s.windowSystem->escapeKeyStateFromServer();

    if (!s.autoRun) {
        char text[300];
        confirmationText(s, text, sizeof text);
        platform::ws::sayWaitingForBox(*s.windowSystem, "trellisor", "the confirmation box", "A starts without it");
        if (s.windowSystem->messageBox("Trellisor DirectX 9 Speed Tests", text, platform::Buttons::OkCancel,
                                       platform::Icon::Information) == platform::Answer::Cancel) {
            // A signal dismisses the box too; it then gives the status.
            status = s.windowSystem->endStatus("trellisor", s.window, 0);
            return false;
        }
    }

    // A signal or a close request during start-up ends the program before
    // the log is touched.
    if (s.runEnded) {
        status = s.windowSystem->endStatus("trellisor", s.window, 0);
        return false;
    }

    if (!support::openRunLog(s.log, s.logPath)) {
        std::fprintf(stderr, "trellisor: Cannot open results file\n");
        if (!s.autoRun)
            s.windowSystem->messageBox("Error", "Cannot open results file", platform::Buttons::Ok,
                                       platform::Icon::Question);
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

    // A GL context needs a window on screen, so it is shown before the
    // first device is made; on a display without a visual for it (an 8-bit
    // screen) the window is never mapped and the first InitD3D fails.
    s.glVisual = backEnd.glVisual();
    if (s.glVisual) {
        s.window->show();
        s.window->waitUntilMapped();
        backEnd.windowShown(s);
    }

    s.aspect = static_cast<float>(s.windowWidth) / static_cast<float>(s.windowHeight);
    s.tunnelHalfWidth = (static_cast<float>(s.windowWidth) / static_cast<float>(s.windowHeight) - 1.0f) * 0.5f + 1.1f;
    for (float& a : s.angles) a = 0;
    s.eyeZ = s.eyeZMin;
    status = 0;
    return true;
}

void endAsClosed(D3DTestState& s) {
    cleanup(s);
    s.runEnded = true;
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
    return s.windowSystem->endStatus("trellisor", s.window, s.runFailed ? 1 : 0);
}

}  // namespace trellisor
