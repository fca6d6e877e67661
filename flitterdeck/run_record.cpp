#include "flitterdeck/run_record.h"

#include "flitterdeck/results_log.h"
#include "flitterdeck/test_table.h"
#include "flitterdeck/texts.h"
#include "platform/ws/window_system.h"
#include "support/log_switches.h"

namespace flitterdeck {

void noteRunStart(FlitterdeckState& s) { s.runStart = std::chrono::system_clock::now(); }

namespace {

support::RunState endState(const FlitterdeckState& s) {
    if (s.notShownTest != 0) return support::RunState::covered;
    if (s.errorText[0]) return support::RunState::error;
    if (s.escapePressed) return support::RunState::escape;
    if (s.ws && s.ws->terminationSignal() != 0) return support::RunState::interrupted;
    const bool closed = !s.window || s.window->closeRequested() || s.window->destroyed();
    if (s.currentTest > s.lastTest && !closed) return support::RunState::complete;
    return support::RunState::closed;
}

// The test behind each of the log's eight cells (five pixel rates, then the
// refresh rate of test 3 and the frame rates of tests 0 and 4), from the
// test table.
int cellTest(int cell) {
    for (int t = 0; t < kTestCount; ++t)
        if (kBlitTests[t].pixelCell == cell || kBlitTests[t].frameCell == cell) return t;
    return 0;
}

// The window the run drew on: the screen's size and, once it was mapped,
// where it really lay; full screen only when it lay exactly on its monitor.
nlohmann::json windowSetting(const FlitterdeckState& s) {
    nlohmann::json window = {{"width", s.screenWidth}, {"height", s.screenHeight}, {"full_screen", true}};
    if (!s.placement.width) return window;
    const platform::WindowPlacement& p = s.placement;
    window["full_screen"] = p.coversMonitor;
    window["placed"] = support::placedWindow(p.x, p.y, p.width, p.height, p.onScreen);
    return window;
}

// Where the display takes frames: how many test t's loop committed and
// how many of them were shown, a second, and those replaced unseen; for
// the paced fills also the refresh measured from the presentations. On the
// test's frame cell where it has one (the rate a reader puts them beside).
void addFrameDetails(support::RunRecord& record, const FlitterdeckState& s, int t) {
    const BlitTest& test = kBlitTests[t];
    const std::string_view name = support::kFlitterdeckTests[test.frameCell >= 0 ? test.frameCell : test.pixelCell].name;
    const platform::FrameCounts& f = s.testFrames[t];
    const double secs = s.frameSeconds[t];
    if (secs <= 0) return;
    record.setTestDetail(name, "frames_committed_per_second", double(f.committed) / secs);
    record.setTestDetail(name, "frames_presented_per_second", double(f.presented) / secs);
    record.setTestDetail(name, "frames_discarded", f.discarded);
    if (t == 3 && f.refreshHz > 0) record.setTestDetail(name, "refresh_measured_hz", f.refreshHz);
}

}  // namespace

support::RunRecord buildRunRecord(const FlitterdeckState& s) {
    support::RunRecord record("flitterdeck", versionText(), static_cast<int>(sizeof(void*) * 8));
    record.setStart(s.runStart);
    record.setEnd(std::chrono::system_clock::now());
    record.setCommandLine(s.commandText);
    record.setSetting("test_seconds", s.testSeconds);
    record.setSetting("tests", s.firstTest == s.lastTest ? std::to_string(s.firstTest + 1) : std::string("1-5"));
    record.setSetting("window", windowSetting(s));
    record.setSetting("driver", {{"index", s.driverIndex},
                                 {"description", s.driverIndex < s.driverCount
                                                     ? s.driverTable[s.driverIndex].description
                                                     : ""}});
    record.setSetting(support::kHeaderSetting, s.writeHeader);
    record.setSetting(support::kResultLineSetting, s.writeResultLine);
    record.setSetting(support::kSystemInfoSetting, s.writeSystemInfo);
    record.setSetting("unattended", s.unattended);
    record.setSetting("log", s.logName);

    const support::RunState state = endState(s);
    const bool covered = state == support::RunState::covered;
    record.setState(state, state == support::RunState::error || covered ? s.errorText : "");
    if (covered) record.setCoveredTest(support::kFlitterdeckTests[s.notShownTest - 1].name);
    // A selected test finished when its pixel rate was set, which happens
    // only at its end; an interrupted test keeps 0 there (its frame-rate
    // cell may hold the last value measured, which is no result). One that
    // failed, or that the server cannot do, has no result either: its 0.0
    // is no rate.
    bool finished[kTestCount];
    for (int t = 0; t < kTestCount; ++t) {
        const bool selected = t >= s.firstTest && t <= s.lastTest;
        // A run whose window was not on view gives no rates at all.
        finished[t] = selected && !covered && s.notRunReason[t].empty() &&
                      (state == support::RunState::complete || s.pixelRate[t] != 0);
    }
    for (int i = 0; i < 8; ++i) {
        const support::TestInfo& info = support::kFlitterdeckTests[i];
        const int t = cellTest(i);
        const double value = kBlitTests[t].pixelCell == i ? s.pixelRate[t] : s.frameRate[t];
        if (finished[t]) record.addTest(info.name, value, info.unit);
        else record.addTestNotRun(info.name, info.unit, s.notRunReason[t]);
    }
    for (int t = 0; t < kTestCount; ++t) {
        if (finished[t] && s.framesCounted[t]) addFrameDetails(record, s, t);
    }
    if (s.runFramesCounted) {
        record.setSetup("frames", {{"committed", s.runFrames.committed},
                                   {"presented", s.runFrames.presented},
                                   {"discarded", s.runFrames.discarded}});
    }
    return record;
}

void writeRunRecord(FlitterdeckState& s) {
    if (!s.log.wasOpened()) return;  // no run of this log: nothing of it is written
    // The system lines are gathered for the log only when it prints them.
    if (s.systemInfo.lines[0][0] == 0) support::getDetails(s.systemInfo, s.timer);
    support::RunRecord record = buildRunRecord(s);
    record.setSetup("", support::machineSetup(s.systemInfo));
    if (s.ws) s.ws->describeDisplay(record);
    // The fills of test 4 and the refresh rate they give are paced by the
    // vertical blank.
    support::markXwaylandPacing(record, {support::kFlitterdeckTests[3].name, support::kFlitterdeckTests[5].name});
    // Natively on Wayland they are paced by the compositor's frame callbacks.
    if (s.onWayland) {
        for (const int cell : {3, 5}) record.setTestDetail(support::kFlitterdeckTests[cell].name, "vertical_blank", "frame_callback");
    }
    if (!support::appendRunRecord(s.logName, record, "flitterdeck")) s.exitStatus = 1;
}

}  // namespace flitterdeck
