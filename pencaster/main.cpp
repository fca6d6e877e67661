// Pencaster: times the X server's 2D drawing on the whole screen and appends
// the rates to VideoLog.txt.
#include <cstdio>

#include "pencaster/drawing_tests.h"
#include "pencaster/panels.h"
#include "pencaster/results_log.h"
#include "pencaster/run_record.h"
#include "pencaster/startup.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/window.h"
#include "support/local_time.h"
#include "pencaster/usage.h"

using namespace pencaster;

int main(int argc, char** argv) {
    // --help, --version and mistyped options, before any X connection.
    if (const int status = support::handleStandardOptions(argc, argv, pencaster::kProgramDescription); status >= 0)
        return status;
    PencasterState s;
    if (!startUp(s, argc, argv)) return 1;
    // The first message: the window is on screen and has the keyboard.
    s.window->waitUntilMapped();

    support::formatLocalTime(s.startTimeText, sizeof s.startTimeText);
    noteRunStart(s);
    if (s.quitRequested) return 0;

    s.currentTest = 1;
    s.pixelErrors = 0;
    if (!startRun(s)) {
        if (s.log.isOpen()) writeRunRecord(s);
        releaseAll(s);
        return 1;
    }

    bool logWritten = true;
    while (!s.quitRequested) {
        if (platform::eventsPending()) {
            platform::dispatchPending();
        } else if (s.currentTest < 9) {
            s.window->setCursorHidden(true);
            runTest(s, *s.windowDC);
            s.window->setCursorHidden(false);
            ++s.currentTest;
            if (s.currentTest < 7) drawPanels(s, *s.windowDC);
        } else {
            logWritten = writeResults(s);
            releaseAll(s);
        }
    }
    const bool recordWritten = writeRunRecord(s);
    return platform::runEndStatus("pencaster", s.window.get(), logWritten && recordWritten ? 0 : 1);
}
