#include "flitterdeck/startup.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "flitterdeck/command_line.h"
#include "flitterdeck/drivers.h"
#include "flitterdeck/icon.h"
#include "flitterdeck/measures.h"
#include "flitterdeck/results_log.h"
#include "flitterdeck/run_record.h"
#include "flitterdeck/surfaces.h"
#include "flitterdeck/test_table.h"
#include "flitterdeck/texts.h"
#include "flitterdeck/timed_blits.h"
#include "platform/ws/blitter.h"
#include "platform/ws/window_system.h"
#include "support/progress_lines.h"
#include "support/test_names.h"

namespace flitterdeck {

using platform::DD_OK;

namespace {

void setCursorHidden(FlitterdeckState& s, bool hidden) {
    if (s.window && !s.window->destroyed()) s.window->setCursorHidden(hidden);
}

void releaseObjects(FlitterdeckState& s) {
    if (!s.directDraw) return;
    s.primarySurface.reset();
    s.tileSurface.reset();
    s.pictureSurface.reset();
    s.systemSurface.reset();
    s.palette.reset();
    s.directDraw.reset();
}

}  // namespace

void setErrorText(FlitterdeckState& s, const char* text) {
    std::snprintf(s.errorText, sizeof s.errorText, "%s", text);
}

void releaseAll(FlitterdeckState& s) {
    releaseObjects(s);
    setCursorHidden(s, false);
    s.quitRequested = true;
}

bool failExit(FlitterdeckState& s) {
    std::fprintf(stderr, "flitterdeck: %s\n", s.errorText);
    writeErrorBlock(s);
    releaseAll(s);
    setCursorHidden(s, false);
    if (!s.unattended) s.ws->messageBox(kWindowTitle, s.errorText, platform::Buttons::Ok, platform::Icon::Error);
    if (s.window && !s.window->destroyed()) s.window.reset();
    s.exitStatus = 1;
    return false;
}

bool enumDriverCallback(FlitterdeckState& s, const platform::DriverIdentity* identity, const char* description,
                        const char* name) {
    std::unique_ptr<platform::BlitDevice> device;
    if (s.ws->blitter().DirectDrawCreate(identity, device) != DD_OK) return true;
    platform::DriverCaps driverCaps, emulationCaps;
    if (device->GetCaps(&driverCaps, &emulationCaps) != DD_OK) return true;
    return recordDriver(s, identity, description, name);
}

namespace {

// The borderless full-screen window on the primary monitor of the driver's
// screen, black where nothing is drawn (behind the boxes too); closing it
// ends the run, also while a box is up.
void createProgramWindow(FlitterdeckState& s, const platform::ScreenFacts& screen, int screenNumber) {
    const std::vector<uint8_t> icon = genericIcon();
    platform::ws::WindowRequest request;
    request.x = screen.x;
    request.y = screen.y;
    request.width = screen.width;
    request.height = screen.height;
    request.caption = kWindowTitle;
    request.className = "DDTest";
    request.iconRgb = icon.data();
    request.iconSize = kIconSize;
    request.borderless = true;
    request.blackBackground = true;
    request.screen = screenNumber;
    request.fullScreen = true;
    s.window = s.ws->openWindow(request);
    s.window->onClose([&s] {
        releaseAll(s);
        s.ws->dismissMessageBoxes();
    });
}

// Fills driverTable; false after failExit when the drivers cannot be
// listed or there is none.
bool enumerateDrivers(FlitterdeckState& s) {
    s.driverCount = 0;
    const platform::BlitResult r = s.ws->blitter().DirectDrawEnumerate(
        [&s](const platform::DriverIdentity* id, const char* description, const char* name) {
            return enumDriverCallback(s, id, description, name);
        });
    if (r != DD_OK) {
        setErrorText(s, "DirectDrawEnumerate FAILED");
        return failExit(s);
    }
    if (s.driverCount == 0) {
        setErrorText(s, "Display Driver not found");
        return failExit(s);
    }
    return true;
}

// The confirmation box; false when the user cancels.
bool confirmRun(const FlitterdeckState& s) {
    platform::ws::sayWaitingForBox(*s.ws, "flitterdeck", "the confirmation box", "RUN starts without it");
    return s.ws->messageBox(kConfirmCaption, confirmText(s).c_str(), platform::Buttons::OkCancel,
                            platform::Icon::Information) != platform::Answer::Cancel;
}

}  // namespace

bool startUp(FlitterdeckState& s, int argc, const char* const* argv) {
    s.exitStatus = 1;
    // The keywords are read now, so that a failure while the drivers are
    // looked for already knows whether the run is unattended, and again
    // once the drivers are known, for "G2".
    readCommandLine(s, argc, argv);

    s.escapeBaseline = s.ws->escapeKeyStateFromServer();
    if (!enumerateDrivers(s)) return false;
    if (s.commandText[0] != '\0') readCommandLine(s, s.commandText);

    // The window, the surfaces and the mode all belong to the chosen
    // driver's screen, so the tests draw and count there.
    const DriverEntry& driver = s.driverTable[s.driverIndex];
    const int screenNumber = s.ws->blitter().driverScreen(driver.hasIdentity ? &driver.identity : nullptr);
    const platform::ScreenFacts screen = s.ws->screenFactsOf(screenNumber);
    s.screenBits = screen.bitsPerPixel;
    s.screenWidth = screen.width;
    s.screenHeight = screen.height;
    createProgramWindow(s, screen, screenNumber);

    fillTestNames(s);
    s.window->show();

    s.exitStatus = 0;
    return s.unattended || confirmRun(s);
}

namespace {

// Opens the log; when it cannot be opened, asks whether to end the run
// (unattended, nobody can answer: the run ends as if told to). False when
// the run ends.
bool openLogOrAsk(FlitterdeckState& s) {
    if (openLog(s)) return true;
    const bool exitNow = s.unattended || s.ws->messageBox("Error", "Cannot open results file - Exit ?",
                                                          platform::Buttons::YesNo,
                                                          platform::Icon::Question) == platform::Answer::Yes;
    if (!exitNow) return true;  // the tests run, and no block is written
    std::fprintf(stderr, "flitterdeck: Cannot open results file - the run ends\n");
    s.exitStatus = 1;
    s.quitRequested = true;
    return false;
}

// A black screen with "Test Starting" in red on top.
void drawStartingScreen(FlitterdeckState& s) {
    platform::DrawContext* dc = nullptr;
    if (s.primarySurface->GetDC(&dc) != DD_OK) return;
    const platform::Brush black = dc->createSolidBrush(platform::rgb(0, 0, 0));
    dc->fillRect(0, 0, s.screenWidth, s.screenHeight, black);
    dc->setBackgroundColour(platform::rgb(0, 0, 0));
    dc->setTextColour(platform::rgb(255, 0, 0));
    const std::string text = startingText(s);
    dc->textOut(10, 1, text.c_str(), static_cast<int>(text.size()), 0, 0, s.screenWidth, s.screenHeight);
    s.primarySurface->ReleaseDC(dc);
}

}  // namespace

bool beginTests(FlitterdeckState& s) {
    s.escapePressed = false;
    if (!openLogOrAsk(s)) return false;
    if (s.writeHeader && !writeLogHeader(s)) s.exitStatus = 1;
    for (int i = 0; i < kRateSlots; ++i) s.pixelRate[i] = s.frameRate[i] = 0;
    s.escapeBaseline = s.ws->escapeKeyStateFromServer();
    setCursorHidden(s, true);
    s.systemSide = systemSideFor(s.screenWidth, s.screenHeight);

    if (!initDirectDraw(s)) {
        releaseObjects(s);
        setCursorHidden(s, false);
        s.quitRequested = true;
        return false;
    }
    drawStartingScreen(s);
    return true;
}

namespace {

// On a terminal, a line when a test starts: its place among the tests the
// run does, its name and how long it is timed for.
void announceTest(const FlitterdeckState& s, int test) {
    if (!s.progressLines) return;
    support::printProgressLine(support::testStartLine("flitterdeck", test - s.firstTest + 1,
                                                      s.lastTest - s.firstTest + 1,
                                                      support::kFlitterdeckTestNames[test].name,
                                                      std::lround(timeLimit(s, test))));
}

// Between the tests: a line on the terminal for a test that reached its
// end. One that measured nothing because its blits failed ends the run
// through failExit; one the server cannot do reads 0.0, says why on
// standard error, and the run goes on.
void reportTest(FlitterdeckState& s, int test) {
    if (s.testMeasured) {
        std::fputs(finishedTestLine(s, test).c_str(), stdout);
        std::fflush(stdout);
    } else if (!s.escapePressed && !s.quitRequested) {
        platform::DriverCaps caps;
        const bool render = s.directDraw->GetCaps(&caps, nullptr) == DD_OK && caps.render;
        s.notRunReason[test] = notMeasuredReason(s, render);
        if (testUnavailable(s, render)) {
            std::fprintf(stderr, "flitterdeck: %s\n", notAvailableText(s, test, s.notRunReason[test]).c_str());
        } else {
            setErrorText(s, testFailedText(s, test, s.notRunReason[test]).c_str());
            failExit(s);
        }
    }
}

}  // namespace

bool writeResults(FlitterdeckState& s) {
    // Rates measured while the X server reported errors are not valid: the
    // run ends as a failure, with the error block in place of the rates.
    if (s.ws->errorCount() > 0) {
        setErrorText(s, ("X server errors: " + s.ws->firstErrorText()).c_str());
        return failExit(s);
    }
    if (!writeResultsText(s)) s.exitStatus = 1;
    releaseAll(s);
    return true;
}

int runProgram(platform::ws::WindowSystem& ws, FlitterdeckState& s, int argc, const char* const* argv) {
    s.ws = &ws;
    s.onWayland = std::strcmp(ws.name(), "wayland") == 0;
    // Cancelled, failed, or a signal took the confirmation box down.
    if (!startUp(s, argc, argv)) return ws.endStatus("flitterdeck", s.window.get(), s.exitStatus);
    // The first event: the window is on screen and has the keyboard.
    s.window->waitUntilMapped();
    s.placement = s.window->placement();

    noteRunStart(s);
    if (!beginTests(s) || s.quitRequested) {
        s.quitRequested = true;
        writeRunRecord(s);
        return ws.endStatus("flitterdeck", s.window.get(), s.exitStatus);
    }
    s.currentTest = s.firstTest;
    while (!s.quitRequested) {
        if (ws.eventsPending()) {
            ws.dispatchPending();
            continue;
        }
        if (s.currentTest > s.lastTest) {
            // A close request that ended the last test is handled first.
            if (s.window && !s.window->destroyed() && s.window->closePending()) {
                ws.waitAndDispatch();
                continue;
            }
            writeResults(s);
            s.quitRequested = true;
            break;
        }
        setCursorHidden(s, true);
        const int test = s.currentTest;
        const unsigned long errorsBefore = ws.errorCount();
        announceTest(s, test);
        const bool ran = runTest(s);
        if (s.directDraw) s.runFramesCounted = s.directDraw->frameCounts(s.runFrames);
        if (s.window && !s.window->destroyed()) s.placement = s.window->placement();
        if (!ran && s.directDraw) {
            releaseAll(s);
        } else if (s.directDraw && !(s.window && s.window->closePending())) {
            // An X error during the test (they arrive late: the sync makes
            // every request of the test answered) ends the run as a failure.
            // A window closed or destroyed during it ends the run anyway.
            ws.sync();
            if (s.notShownTest != 0) {
                // The drawing was skipped where the window was not on view
                // (and reading from a hidden window is an X error too): the
                // block gives the reason in place of the rates.
                setErrorText(s, notShownTextOf(s).c_str());
                failExit(s);
                s.exitStatus = 4;
            } else if (ws.errorCount() != errorsBefore) {
                setErrorText(s, testErrorText(test, ws.firstErrorText()).c_str());
                failExit(s);
            } else {
                reportTest(s, test);
            }
        }
        ++s.currentTest;
        setCursorHidden(s, false);
    }
    writeRunRecord(s);
    if (s.log.wasOpened() && !s.log.failed()) {
        std::error_code ec;
        const std::filesystem::path where = std::filesystem::absolute(s.log.path(), ec);
        std::printf("Results appended to %s\n", ec ? s.log.path().c_str() : where.c_str());
    }
    std::fflush(stdout);
    return ws.endStatus("flitterdeck", s.window.get(), s.exitStatus);
}

}  // namespace flitterdeck
