#include "trellisor/run_record.h"

#include <cmath>

#include "platform/process/signals.h"
#include "trellisor/gl_objects.h"
#include "trellisor/reports.h"
#include "trellisor/results_log.h"
#include "trellisor/scenes.h"

namespace trellisor {

void noteRunStart(D3DTestState& s) {
    s.runStart = std::chrono::system_clock::now();
    s.firstTest = s.currentTest;
}

void noteDevice(D3DTestState& s) {
    if (!s.gl->device) return;
    s.glVendor = s.gl->device->vendorText();
    s.glRenderer = s.gl->device->description();
    s.glVersion = s.gl->device->versionText();
}

namespace {

support::RunState endState(const D3DTestState& s) {
    if (s.runFailed) return support::RunState::error;
    if (s.notShownTest != 0) return support::RunState::covered;
    if (platform::terminationSignal() != 0) return support::RunState::interrupted;
    if (!s.window || s.window->closeRequested() || s.window->destroyed()) return support::RunState::closed;
    if (s.currentTest > s.lastTest) return support::RunState::complete;
    // The run stopped between its first and last test without a failure,
    // a close or a signal: Escape ended it.
    return support::RunState::escape;
}

std::string errorOf(const D3DTestState& s) {
    std::string text = s.errorText;
    if (text.empty()) text = s.log.failureText();
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

nlohmann::json seconds(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e9) return static_cast<long long>(value);
    return value;
}

}  // namespace

support::RunRecord buildRunRecord(const D3DTestState& s) {
    support::RunRecord record("trellisor", s.versionText, static_cast<int>(sizeof(void*) * 8));
    record.setStart(s.runStart);
    record.setEnd(std::chrono::system_clock::now());
    const bool noCommands = std::string_view(s.commandText).substr(0, 4) == "None";
    record.setCommandLine(noCommands ? "" : s.commandText);
    record.setSetting("test_seconds", seconds(s.testSecs));
    record.setSetting("tests", s.firstTest == s.lastTest
                                   ? std::to_string(s.firstTest)
                                   : std::to_string(s.firstTest) + "-" + std::to_string(s.lastTest));
    record.setSetting("form", s.firstTest == s.lastTest || s.firstTest > 1 ? "single" : "table");
    nlohmann::json window = {{"width", s.windowWidth},
                             {"height", s.windowHeight},
                             {"x", s.windowX},
                             {"y", s.windowY},
                             {"full_screen", !s.windowed}};
    // Where the window really lay once it was mapped: full screen only when
    // exactly on its monitor.
    if (s.window && s.window->placement().width > 0) {
        const platform::WindowPlacement& p = s.window->placement();
        window["full_screen"] = !s.windowed && p.coversMonitor;
        window["placed"] = support::placedWindow(p.x, p.y, p.width, p.height, p.onScreen);
    }
    record.setSetting("window", window);
    record.setSetting("write_header", s.headerWanted != 0);
    record.setSetting("write_details", s.detailsWanted != 0);
    record.setSetting("unattended", s.autoRun != 0);
    record.setSetting("log", s.logPath);
    nlohmann::json textures = nlohmann::json::array();
    for (const auto& name : s.textureNames) textures.push_back(name);
    record.setSetting("textures", textures);

    const support::RunState state = endState(s);
    if (state == support::RunState::covered) {
        record.setState(state, notShownTextOf(s));
        record.setCoveredTest(support::kTrellisorTests[s.notShownTest - 1].name);
    } else {
        record.setState(state, state == support::RunState::error ? errorOf(s) : "");
    }
    for (int test = s.firstTest; test <= s.lastTest && test <= kSceneCount; ++test) {
        const support::TestInfo& info = support::kTrellisorTests[test - 1];
        const bool shaderMissing = (test == 7 && !s.ps2Available) || (test == 8 && !s.vs2Available);
        // A test has its result once it is recorded, when the run moves on.
        if (test < s.currentTest && !shaderMissing) record.addTest(info.name, s.results[test], info.unit);
        else record.addTestNotRun(info.name, info.unit);
    }
    return record;
}

void writeRunRecord(D3DTestState& s) {
    // The text block first: a run ended by closing the window still has
    // its log open, and text held back from a timed span may be pending.
    if (s.log.isOpen() && !closeLog(s)) s.runFailed = true;
    support::RunRecord record = buildRunRecord(s);
    record.setSetup("", support::machineSetup(s.systemInfo));
    if (s.windowSystem) s.windowSystem->describeDisplay(record);
    for (int test = 1; test <= kSceneCount; ++test)
        if (kScenes[test - 1].present != platform::PresentInterval::Immediate)
            support::markXwaylandPacing(record, {support::kTrellisorTests[test - 1].name});
    // What the compositor said of each timed span's frames: every frame
    // committed, presented or discarded (the unpaced tests commit frames
    // faster than they are shown), and the presented ones a second.
    if (s.gl) {
        for (int test = s.firstTest; test < s.currentTest && test <= kSceneCount; ++test) {
            const GlObjects::SpanFrames& span = s.gl->spans[test];
            if (!span.measured || span.seconds <= 0) continue;
            const std::string_view name = support::kTrellisorTests[test - 1].name;
            const uint64_t presented = span.end.presented - span.start.presented;
            record.setTestDetail(name, "frames_committed", span.end.committed - span.start.committed);
            record.setTestDetail(name, "frames_presented", presented);
            record.setTestDetail(name, "frames_discarded", span.end.discarded - span.start.discarded);
            record.setTestDetail(name, "presented_per_second", static_cast<double>(presented) / span.seconds);
            if (span.end.refreshHz > 0) record.setTestDetail(name, "refresh_hz", span.end.refreshHz);
        }
    }
    if (!s.glRenderer.empty())
        record.setSetup("gl", {{"vendor", s.glVendor}, {"renderer", s.glRenderer}, {"version", s.glVersion}});
    if (!support::appendRunRecord(s.logPath, record, "trellisor")) s.runFailed = true;
}

}  // namespace trellisor
