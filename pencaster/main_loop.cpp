#include "pencaster/main_loop.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "pencaster/measures.h"
#include "pencaster/panels.h"
#include "pencaster/results_log.h"
#include "pencaster/startup.h"
#include "pencaster/test_table.h"
#include "pencaster/texts.h"
#include "pencaster/timed_drawing.h"
#include "platform/ws/window_system.h"
#include "support/local_time.h"
#include "support/progress_lines.h"
#include "support/test_names.h"

namespace pencaster {

namespace {

// On a terminal, a line when a test starts: its name and how long it is
// timed for. A test that does not run on Wayland gets none.
void announceTest(const PencasterState& s, int test) {
    if (!s.progressLines || (s.onWayland && noWaylandMeaning(test))) return;
    support::printProgressLine(support::testStartLine("pencaster", test, kTestCount,
                                                      support::kPencasterTestNames[test - 1].name,
                                                      std::lround(testLengthSecs(s, test))));
}

}  // namespace

int runPencaster(PencasterState& s, int argc, char** argv) {
    platform::ws::WindowSystem& ws = *s.windowSystem;
    startUp(s, argc, argv);
    // The first message: the window is on screen and has the keyboard.
    s.window->waitUntilMapped();

    support::formatLocalTime(s.startTimeText, sizeof s.startTimeText);
    noteRunStart(s);
    // Cancelled (or a signal took the confirmation box down).
    if (s.quitRequested) return ws.endStatus("pencaster", s.window.get(), 0);

    s.currentTest = 1;
    s.pixelErrors = 0;
    if (!startRun(s)) {
        if (s.log.isOpen()) writeRunRecord(s);
        releaseAll(s);
        return 1;
    }

    bool logWritten = true;
    while (!s.quitRequested) {
        if (ws.eventsPending()) {
            ws.dispatchPending();
        } else if (s.currentTest < 9) {
            const int test = s.currentTest;
            announceTest(s, test);
            s.window->setCursorHidden(true);
            runTest(s, *s.windowDC);
            s.window->setCursorHidden(false);
            // A test that ran to its end gets its line on the terminal,
            // between the tests, from the rate it measured.
            if (s.currentTest == test && !s.escapePressed && !s.window->closeRequested())
            {
                const char* notOnWayland = s.onWayland ? noWaylandMeaning(test) : nullptr;
                std::fputs(notOnWayland ? notRunTestLine(test, notOnWayland).c_str()
                                        : finishedTestLine(test, s.results[test - 1]).c_str(),
                           stdout);
                std::fflush(stdout);  // a reader of a pipe sees each test as it ends
            }
            ++s.currentTest;
            if (s.currentTest < 7) drawPanels(s, *s.windowDC);
        } else if (s.window->closePending()) {
            // A close request that ended the last test is handled first.
            ws.waitAndDispatch();
        } else {
            s.xServerErrors = ws.errorCount();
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
    return ws.endStatus("pencaster", s.window.get(), logWritten && recordWritten ? 0 : 1);
}

}  // namespace pencaster
