#include "pencaster/run_record.h"

#include "pencaster/results_log.h"
#include "pencaster/texts.h"

#include <cstdio>

#include "platform/ws/window_system.h"
#include "support/log_switches.h"

namespace pencaster {

void noteRunStart(PencasterState& s) {
    s.runStart = std::chrono::system_clock::now();
    s.headerWanted = s.writeHeader;
}

namespace {

support::RunState endState(const PencasterState& s) {
    if (s.failureText) return support::RunState::error;
    if (s.notShownTest != 0) return support::RunState::covered;
    if (s.escapePressed) return support::RunState::escape;
    if (s.pixelErrors != 0 || s.xServerErrors != 0) return support::RunState::error;
    if (s.windowSystem && s.windowSystem->terminationSignal() != 0) return support::RunState::interrupted;
    if (s.currentTest >= 9 && !(s.window && s.window->closeRequested())) return support::RunState::complete;
    return support::RunState::closed;
}

// Which of the eight tests finished. Tests 1 to 6 set their rate only when
// they finish; tests 7 and 8 keep their rate up to date frame by frame, so
// after Escape the last of them with a rate is the one that was cut short.
void finishedTests(const PencasterState& s, support::RunState state, bool finished[8]) {
    for (int i = 0; i < 8; ++i) finished[i] = state == support::RunState::complete || s.results[i] != 0;
    if (state == support::RunState::complete) return;
    // The block gives no rates: none of them is a result.
    if (state == support::RunState::covered || s.xServerErrors != 0) {
        for (int i = 0; i < 8; ++i) finished[i] = false;
        return;
    }
    if (state != support::RunState::escape) {
        // Closed or failed between tests: the tests before the next one ran.
        for (int i = 0; i < 8; ++i) finished[i] = finished[i] && i + 1 < s.currentTest;
        return;
    }
    // Escape inside a frame of test 8 leaves currentTest for the main loop
    // to move on (to 9); everywhere else in a test it is set to 9 and then
    // moved on past it. So a test 8 cut short before its first rate leaves
    // currentTest at 9 and test 7 finished.
    if (finished[7]) finished[7] = false;
    else if (finished[6] && s.currentTest > 9) finished[6] = false;
}

// The window the run drew on: the screen's size and, once it was mapped,
// where it really lay; full screen only when it lay exactly on its monitor.
nlohmann::json windowSetting(const PencasterState& s) {
    nlohmann::json window = {{"width", s.screenWidth}, {"height", s.screenHeight}, {"full_screen", true}};
    if (!s.window || s.window->placement().width == 0) return window;
    const platform::WindowPlacement& p = s.window->placement();
    window["full_screen"] = p.coversMonitor;
    window["placed"] = support::placedWindow(p.x, p.y, p.width, p.height, p.onScreen);
    return window;
}

}  // namespace

support::RunRecord buildRunRecord(const PencasterState& s) {
    support::RunRecord record("pencaster", s.logTitle, static_cast<int>(sizeof(void*) * 8));
    record.setStart(s.runStart);
    record.setEnd(std::chrono::system_clock::now());
    record.setCommandLine(s.commandText);
    record.setSetting("test_seconds", s.testSeconds);
    record.setSetting("tests", "1-8");
    record.setSetting("window", windowSetting(s));
    record.setSetting(support::kHeaderSetting, s.headerWanted);
    record.setSetting(support::kResultLineSetting, s.writeResultLine);
    record.setSetting(support::kSystemInfoSetting, s.writeSystemInfo);
    record.setSetting("unattended", s.skipConfirm);
    record.setSetting("log", s.logPath);

    const support::RunState state = endState(s);
    if (state == support::RunState::covered) {
        record.setState(state, notShownTextOf(s));
        record.setCoveredTest(support::kPencasterTests[s.notShownTest - 1].name);
    } else if (state == support::RunState::error && s.failureText) {
        record.setState(state, s.failureText);
    } else if (state == support::RunState::error && s.pixelErrors == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "The X server reported %lu errors during the run; the rates are not valid",
                      s.xServerErrors);
        record.setState(state, text);
    } else if (state == support::RunState::error) {
        char text[80];
        std::snprintf(text, sizeof text, "ERROR 0X%8.8X GetPixel SetPixel was 0X00000000", s.pixelErrors);
        record.setState(state, text);
    } else {
        record.setState(state);
    }
    bool finished[8];
    finishedTests(s, state, finished);
    for (int i = 0; i < 8; ++i) {
        const support::TestInfo& info = support::kPencasterTests[i];
        if (const char* reason = s.onWayland ? noWaylandMeaning(i + 1) : nullptr)
            record.addTestNotRun(info.name, info.unit, std::string("not run on Wayland: ") + reason);
        else if (finished[i]) record.addTest(info.name, s.results[i], info.unit);
        else record.addTestNotRun(info.name, info.unit);
    }
    return record;
}

bool writeRunRecord(PencasterState& s) {
    // The system lines are gathered for the log only when it prints them.
    if (s.systemInfo.lines[0][0] == 0) support::getDetails(s.systemInfo, s.timer);
    support::RunRecord record = buildRunRecord(s);
    record.setSetup("", support::machineSetup(s.systemInfo));
    if (s.windowSystem) s.windowSystem->describeDisplay(record);
    return support::appendRunRecord(s.logPath, record, "pencaster");
}

}  // namespace pencaster
