// Pencaster: times the X server's 2D drawing on the whole screen and appends
// the rates to VideoLog.txt.
#include <cstdio>
#include <filesystem>

#include "pencaster/drawing_tests.h"
#include "pencaster/panels.h"
#include "pencaster/results_log.h"
#include "pencaster/run_record.h"
#include "pencaster/startup.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/window.h"
#include "support/local_time.h"
#include "pencaster/texts.h"
#include "pencaster/usage.h"

using namespace pencaster;

int main(int argc, char** argv) {
    // --help, --version and mistyped options, before any X connection.
    if (const int status = support::handleStandardOptions(argc, argv, pencaster::kProgramDescription); status >= 0)
        return status;
    PencasterState s;
    if (!startUp(s, argc, argv)) return platform::kNoDisplayStatus;
    // The first message: the window is on screen and has the keyboard.
    s.window->waitUntilMapped();

    support::formatLocalTime(s.startTimeText, sizeof s.startTimeText);
    noteRunStart(s);
    // Cancelled (or a signal took the confirmation box down).
    if (s.quitRequested) return platform::runEndStatus("pencaster", s.window.get(), 0);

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
            const int test = s.currentTest;
            s.window->setCursorHidden(true);
            runTest(s, *s.windowDC);
            s.window->setCursorHidden(false);
            // A test that ran to its end gets its line on the terminal,
            // between the tests, from the rate it measured.
            if (s.currentTest == test && !s.escapePressed && !s.window->closeRequested())
            {
                std::fputs(finishedTestLine(test, s.results[test - 1]).c_str(), stdout);
                std::fflush(stdout);  // a reader of a pipe sees each test as it ends
            }
            ++s.currentTest;
            if (s.currentTest < 7) drawPanels(s, *s.windowDC);
        } else if (s.window->closePending()) {
            // A close request that ended the last test is handled first.
            platform::waitAndDispatch();
        } else {
            s.xServerErrors = platform::xErrorCount();
            logWritten = writeResults(s);
            releaseAll(s);
        }
    }
    const bool recordWritten = writeRunRecord(s);
    // Whatever the run appended (at least its header), it is in this file;
    // a log that could not be written was taken back to where it was.
    if (s.log.wasOpened() && !s.log.failed()) {
        std::error_code ec;
        const std::filesystem::path where = std::filesystem::absolute(s.log.path(), ec);
        std::printf("Results appended to %s\n", ec ? s.log.path().c_str() : where.c_str());
    }
    std::fflush(stdout);
    return platform::runEndStatus("pencaster", s.window.get(), logWritten && recordWritten ? 0 : 1);
}
