#include "trellisor/phases.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "support/log_format/trellisor.h"
#include "support/result_line.h"
#include "support/progress_lines.h"
#include "support/test_names.h"
#include "trellisor/bounded_text.h"
#include "trellisor/measure_step.h"
#include "trellisor/reports.h"
#include "trellisor/results_log.h"
#include "trellisor/scenes.h"

namespace trellisor {

void endRun(D3DTestState& s, bool failed) {
    // A log that could not be written (a full disk) must not pass for a
    // completed run.
    if (s.log.isOpen() && !closeLog(s)) failed = true;
    if (failed) s.runFailed = true;
    s.runEnded = true;
}

namespace {

// The device and the test's scene objects go.
void release(D3DTestState& s) {
    if (s.steps.release) s.steps.release(s);
}

// Whether the display reported an error during the run so far (every
// request made is completed first).
bool displayReportedErrors(D3DTestState& s) {
    if (!s.windowSystem) return false;
    s.windowSystem->sync();
    return s.windowSystem->errorCount() > 0;
}

// The test's line on standard output, from what was measured, the test
// named by its column in the log's table.
void printTestLine(const D3DTestState& s, bool skipped) {
    const support::TestName& test = support::kTrellisorTestNames[s.currentTest - 1];
    const std::string line =
        skipped ? support::resultNoteLine(s.currentTest, test.name, "not available on this device")
                : support::resultLine(s.currentTest, test.name,
                                      {{s.results[s.currentTest], support::log_format::trellisor::kCellDecimals,
                                        test.unit}},
                                      test.description);
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

// On a terminal, a line when a test starts: its place among the tests the
// run does, its name and how long it is timed for.
void announceTest(const D3DTestState& s) {
    if (!s.progressLines || s.currentTest < 1 || s.currentTest > kSceneCount) return;
    support::printProgressLine(support::testStartLine("trellisor", s.currentTest - s.firstTest + 1,
                                                      s.lastTest - s.firstTest + 1,
                                                      support::kTrellisorTestNames[s.currentTest - 1].name,
                                                      std::lround(s.testSecs)));
}

// A new device and the scene of the current test, then the timing starts.
void initTest(D3DTestState& s) {
    announceTest(s);
    if (const char* failed = s.steps.setUp ? s.steps.setUp(s) : nullptr) {
        char box[40], line[44];
        boundedFormat(box, sizeof box, "%s Failed", failed);
        boundedFormat(line, sizeof line, "\n %s Failed\n\n", failed);
        failBoxThenLog(s, box, line);
        endRun(s, true);
        return;
    }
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
    if (s.windowSystem) s.windowSystem->dispatchPending();
    if (s.runEnded) return;
    failBoxThenLog(s, "Present Failed", "\n Present Failed\n\n");
    endRun(s, true);
}

// One batch of frames, unless Escape ends the run or the device lacks the
// scene's shader model.
void runTest(D3DTestState& s) {
    if (s.window && s.windowSystem && s.windowSystem->escapeKeyState() != s.escapeBaseline) {
        logText(s, "\n ESCAPE PRESSED\n\n");
        endRun(s, false);
        return;
    }
    if (!shaderModelAvailable(s, sceneOf(s.currentTest).effect.needs)) {
        s.phase = RecordTest;
        return;
    }
    measureStep(s);
    if (s.steps.presentFailed && s.steps.presentFailed(s)) presentFailed(s);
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
        release(s);
        endRun(s, false);
        return;
    }
    // Rates measured while the server reported errors do not stand for
    // what it can do: the block says so instead of giving them.
    if (displayReportedErrors(s)) {
        logText(s, "\n The X server reported errors during the run; the rates are not valid\n\n");
        std::fprintf(stderr, "trellisor: the X server reported errors during test %d; the rates are not valid\n",
                     s.currentTest);
        release(s);
        endRun(s, true);
        return;
    }
    writeTestResult(s);
    printTestLine(s, !shaderModelAvailable(s, sceneOf(s.currentTest).effect.needs));
    showCursor(s, true);
    s.currentTest += 1;
    release(s);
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

}  // namespace trellisor
