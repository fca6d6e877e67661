#include "rasterhold/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/memory_status.h"
#include "platform/process/signals.h"
#include "rasterhold/command_line.h"
#include "rasterhold/dialogs/dialog_model.h"
#include "rasterhold/dialogs/generic_icon.h"
#include "rasterhold/display.h"
#include "rasterhold/memory_lines.h"
#include "rasterhold/panels.h"
#include "rasterhold/test_driver.h"
#include "support/command_text.h"

namespace rasterhold {

namespace {

RasterholdState* gState = nullptr;

// The display is gone: nothing can be drawn, but the image files must not
// be left behind (the window system then ends the program).
void onLostDisplay() {
    if (!gState) return;
    deleteImageFiles(*gState);
    if (gState->log.isOpen()) gState->log.flush();
}

}  // namespace

void buildScreenLine(RasterholdState& s) {
    const ScreenFacts& f = s.screen;
    if (f.refreshHz > 1)
        std::snprintf(s.screenLine, sizeof s.screenLine, " Screen setting %d x %d x %d, at %d Hz", f.width, f.height,
                      f.bitsPerPixel, f.refreshHz);
    else
        std::snprintf(s.screenLine, sizeof s.screenLine, " Initial screen setting %d x %d x %d, at default Hz",
                      f.width, f.height, f.bitsPerPixel);
}

void installStopHandlers(RasterholdState& s) {
    gState = &s;
    // A closed terminal (SIGHUP) ends a run like Ctrl-C and SIGTERM: through
    // the error path, so the image files go and the log gets its end block.
    // The windows stay, and a blocking wait returns to the loop, which sees
    // the signal. A closed reader of the output (SIGPIPE) only stops the
    // terminal lines.
    platform::installTerminationSignals({.closeWindows = false});
    if (s.windowSystem) s.windowSystem->onDisplayLost(onLostDisplay);
}

namespace {

// The full-screen main window with its icon and menu, maximised; closing
// it ends the program without the log's end block.
void createMainWindow(RasterholdState& s, const platform::ScreenFacts& screen) {
    const std::vector<uint8_t> icon = genericIcon();
    platform::ws::WindowRequest request;
    request.x = screen.x;
    request.y = screen.y;
    request.width = screen.width;
    request.height = screen.height;
    request.caption = " BMP Save/Load/Move/Edit Benchmark ";
    request.className = "Rasterhold";
    request.iconRgb = icon.data();
    request.iconSize = kIconSize;
    request.maximised = true;
    s.window = s.windowSystem->openWindow(request);
    // Menu commands reach the message loop like posted ones.
    if (s.widgets)
        s.widgets->addMenuBar(*s.window, mainMenu(), [&s](int command) { s.postedCommands.push_back(command); });
    s.window->onClose([&s] {
        cleanUp(s);
        s.stopFlag = true;
    });
}

// The largest image from the installed memory; false (after the error
// path) when there is too little of it.
bool chooseLadderEndFromRam(RasterholdState& s) {
    const LadderChoice choice = chooseLadderEnd(s.systemInfo.ramMB, platform::readMemoryLimits());
    if (choice.end == 0) {
        std::snprintf(s.errorText, sizeof s.errorText, "Insufficient memory");
        failRun(s);
        return false;
    }
    s.settings.ladderEnd = choice.end;
    s.limitLadderEnd = choice.end;
    if (choice.limitName)
        std::snprintf(s.memoryLimitLine, sizeof s.memoryLimitLine, "%s of %llu MB", choice.limitName,
                      static_cast<unsigned long long>(choice.limitMB));
    return true;
}

// The start sample, from which the worst figures start.
void takeStartSample(RasterholdState& s) {
    sampleMemory(s);
    s.worst = worstFrom(s.sample);
    buildMemoryStartLines(s);
}

// Shows the window and waits until it is on screen, so that drawing and
// the completion read have a window to work on.
void showMainWindow(RasterholdState& s) {
    s.window->show();
    s.window->waitUntilMapped();
    if (s.canvas) s.windowDC = s.canvas->windowContext(*s.window);
    if (s.pictureDisplay) s.pictures = s.pictureDisplay->picturesFor(*s.window, [&s] { repaint(s); });
}

}  // namespace

namespace {

// One run at a time in a folder: a second one says so and ends before it
// touches anything of the first (its clean-up would delete the first run's
// image files).
bool takeFolderLock(RasterholdState& s, const std::string& commandLine) {
    if (lockFolder(s)) return true;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) std::snprintf(cwd, sizeof cwd, ".");
    char text[4200];
    std::snprintf(text, sizeof text, "Another run of Rasterhold uses this folder (%s); this one ends.", cwd);
    std::fprintf(stderr, "rasterhold: %s\n", text);
    RunSettings probe;
    storeCommandLine(probe, commandLine.c_str());
    if (probe.commandLine[0]) parseKeywords(probe);
    if (!probe.autoRun) s.windowSystem->messageBox("Error", text, platform::Buttons::Ok, platform::Icon::Error);
    s.exitStatus = 1;
    return false;
}

}  // namespace

bool initInstance(RasterholdState& s, int argc, char** argv) {
    if (!s.windowSystem) {
        s.exitStatus = platform::kNoDisplayStatus;
        return false;
    }
    if (!takeFolderLock(s, support::joinCommandLine(argc, argv, kCommandLineMax))) return false;
    const platform::ScreenFacts screen = s.windowSystem->screenFacts();
    createMainWindow(s, screen);

    storeCommandLine(s.settings, support::joinCommandLine(argc, argv, kCommandLineMax).c_str());
    if (!getcwd(s.startDirectory, sizeof s.startDirectory)) s.startDirectory[0] = '\0';
    s.screen = ScreenFacts{screen.bitsPerPixel, screen.width, screen.height, screen.refreshHz};
    s.settings.ladderEnd = 13;
    support::getDetails(s.systemInfo, s.timer);
    if (!chooseLadderEndFromRam(s)) return false;

    takeEscapeBaseline(s);
    buildScreenLine(s);
    if (s.settings.commandLine[0]) parseKeywords(s.settings);
    takeStartSample(s);

    showMainWindow(s);
    installStopHandlers(s);
    repaint(s);
    s.dialogPending = true;
    if (!s.settings.autoRun)
        platform::ws::sayWaitingForBox(*s.windowSystem, "rasterhold", "the settings dialog",
                                       "AUTO starts a run without it");
    return true;
}

}  // namespace rasterhold
