#include "rasterhold/startup.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/image_blit.h"
#include "platform/ui/menu_bar.h"
#include "platform/x11/window.h"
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

void onStopSignal(int sig) { interruptSignal = sig; }

// The X server is gone: nothing can be drawn, but the image files must not
// be left behind.
int onLostServer(Display*) {
    if (gState) {
        deleteImageFiles(*gState);
        if (gState->log.isOpen()) gState->log.flush();
    }
    std::fprintf(stderr, "Lost the connection to the X server; the run ends.\n");
    std::fflush(nullptr);
    _exit(2);
}

void onExpose(void* ctx) { repaint(*static_cast<RasterholdState*>(ctx)); }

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
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocking wait returns to the loop
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    XSetIOErrorHandler(onLostServer);
}

namespace {

// The full-screen main window with its icon and menu; closing it ends the
// program without the log's end block.
void createMainWindow(RasterholdState& s, const platform::ScreenFacts& screen) {
    s.window = std::make_unique<platform::ProgramWindow>(screen.x, screen.y, screen.width, screen.height,
                                                         " BMP Save/Load/Move/Edit Benchmark ");
    s.window->setClassName("Rasterhold");
    const std::vector<uint8_t> icon = genericIcon();
    s.window->setIcon(icon.data(), kIconSize, kIconSize);
    // Menu commands reach the message loop like posted ones.
    platform::addMenuBar(*s.window, mainMenu(), [&s](int command) { s.postedCommands.push_back(command); });
    s.window->onClose([&s] {
        cleanUp(s);
        s.stopFlag = true;
    });
}

// The largest image from the installed memory; false (after the error
// path) when there is too little of it.
bool chooseLadderEndFromRam(RasterholdState& s) {
    const int fromRam = ladderEndFromRam(s.systemInfo.ramMB);
    if (fromRam == 0) {
        std::snprintf(s.errorText, sizeof s.errorText, "Insufficient memory");
        failRun(s);
        return false;
    }
    s.settings.ladderEnd = fromRam;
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
    s.windowDC = std::make_unique<platform::DrawContext>(s.window->xid());
    s.pixelDrawer = std::make_unique<platform::PixelDrawer>(s.window->xid());
    s.exposeWatch = std::make_unique<platform::ExposeWatch>(s.window->xid(), onExpose, &s);
}

}  // namespace

bool initInstance(RasterholdState& s, int argc, char** argv) {
    if (!platform::openDisplay()) return false;
    const platform::ScreenFacts screen = platform::screenFacts();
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
    return true;
}

}  // namespace rasterhold
