#include "rasterhold/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xresource.h>

#include "platform/io/memory_status.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/ui/message_box.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/image_blit.h"
#include "platform/ui/menu_bar.h"
#include "platform/process/signals.h"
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
    // A closed terminal (SIGHUP) ends a run like Ctrl-C and SIGTERM: through
    // the error path, so the image files go and the log gets its end block.
    // The windows stay, and a blocking wait returns to the loop, which sees
    // the signal. A closed reader of the output (SIGPIPE) only stops the
    // terminal lines.
    platform::installTerminationSignals({.closeWindows = false});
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

// The main window is a maximised one: a window manager may size it to the
// primary monitor less its panels and the window's frame, so the caption
// stays on screen; the drawing area below the menu takes the new size.
void allowMaximising(RasterholdState& s) {
    Fl_Window* w = s.window->flWindow();
    for (int i = 0; i < w->children(); ++i)
        if (Fl_Window* area = w->child(i)->as_window()) w->resizable(area);
    w->size_range(320, 240);
}

// Asks the window manager for the maximised state (_NET_WM_STATE) and waits
// a little for the new size, so the run starts with it.
void requestMaximised(RasterholdState& s) {
    if (!platform::windowManagerRunning()) return;
    Display* d = platform::xDisplay();
    Fl_Window* w = s.window->flWindow();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = fl_xid(w);
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // add
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 1;  // from an application
    XSendEvent(d, RootWindow(d, platform::xScreen()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    const int width = w->w(), height = w->h();
    for (int i = 0; i < 50 && w->w() == width && w->h() == height; ++i) Fl::wait(0.02);
}

// Shows the window and waits until it is on screen, so that drawing and
// the completion read have a window to work on.
void showMainWindow(RasterholdState& s) {
    allowMaximising(s);
    s.window->show();
    s.window->waitUntilMapped();
    requestMaximised(s);
    s.windowDC = std::make_unique<platform::DrawContext>(s.window->xid());
    s.pixelDrawer = std::make_unique<platform::PixelDrawer>(s.window->xid());
    s.exposeWatch = std::make_unique<platform::ExposeWatch>(s.window->xid(), onExpose, &s);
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
    if (!probe.autoRun) platform::messageBox("Error", text, platform::Buttons::Ok, platform::Icon::Error);
    s.exitStatus = 1;
    return false;
}

}  // namespace

namespace {

// On an 8-bit colormapped screen, text composited through RENDER maps the
// colours around its letters through a palette that lacks the ones the
// dialogs use, and labels come out as dark bars: text is then drawn with
// core requests and without smoothing, as on a 256-colour display.
void plainTextOnColormappedScreens() {
    if (platform::xDepth() > 8) return;
    // Xft takes its defaults from the display's resources when it first
    // draws; these come before any window exists.
    Display* d = platform::xDisplay();
    std::string resources = XResourceManagerString(d) ? XResourceManagerString(d) : "";
    resources += "\nXft.render: false\nXft.antialias: false\n";
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources.c_str())) XrmSetDatabase(d, db);
}

}  // namespace

bool initInstance(RasterholdState& s, int argc, char** argv) {
    if (!platform::openDisplay()) {
        s.exitStatus = platform::kNoDisplayStatus;
        return false;
    }
    // The images' pixels are packed from their red, green and blue.
    platform::useLinearColormaps();
    plainTextOnColormappedScreens();
    if (!takeFolderLock(s, support::joinCommandLine(argc, argv, kCommandLineMax))) return false;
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
