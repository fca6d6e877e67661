/*
 * Turns the state a run ended in into one JSON record and appends it to a file beside the text
 * log. failureState supplies the end state of a run that failed. buildRunRecord then copies the
 * settings, window and results out of RasterholdState, and writeRunRecord adds the setup sections,
 * appends the record and lets the log go. noteRunStart must come first, as the record takes its
 * start time from s.runStart.
 */
#include "rasterhold/run_record.h"

#include <cstring>

#include "platform/x11/display.h"
#include "platform/x11/window.h"
#include "rasterhold/results_log.h"
#include "rasterhold/size_ladder.h"
#include "platform/x11/run_record_x11.h"

namespace rasterhold {

void noteRunStart(RasterholdState& s) { s.runStart = std::chrono::system_clock::now(); }

// The covered check comes first because it goes by notShownColumn, whatever the text says. The two
// strcmp cases need the exact wording, so a reworded message would be recorded as a plain error.
support::RunState failureState(const RasterholdState& s) {
    if (s.notShownColumn >= 0) return support::RunState::covered;
    if (std::strcmp(s.errorText, "Escape Pressed") == 0) return support::RunState::escape;
    if (std::strcmp(s.errorText, "Interrupted") == 0) return support::RunState::interrupted;
    return support::RunState::error;
}

namespace {

constexpr double kMB = 1.0 / 1048576.0;

}  // namespace

support::RunRecord buildRunRecord(const RasterholdState& s, support::RunState state) {
    const RunSettings& settings = s.settings;
    support::RunRecord record("rasterhold", versionTitle(), static_cast<int>(sizeof(void*) * 8));
    record.setStart(s.runStart);
    record.setEnd(std::chrono::system_clock::now());
    record.setCommandLine(settings.commandLine);
    record.setSetting("test_seconds", settings.runSecs);
    record.setSetting("ladder_end", settings.ladderEnd);
    // Left out when ladderEnd is 2 or less, as the results below start at entry 2. With ladderEnd
    // 13 it is entry 12, so 512.
    if (settings.ladderEnd > 2 && settings.ladderEnd <= kLadderEntries)
        record.setSetting("largest_mb", SizeLadder[settings.ladderEnd - 1].bufferBytes * kMB);
    nlohmann::json window = {{"width", s.clientWidth}, {"height", s.clientHeight}};
    if (s.window && s.window->placement().width > 0) {
        const platform::WindowPlacement& p = s.window->placement();
        window["placed"] = support::placedWindow(p.x, p.y, p.width, p.height, p.onScreen);
    }
    record.setSetting("window", window);
    record.setSetting("unattended", settings.autoRun);
    record.setSetting("minimum_time", settings.minTime);
    record.setSetting("debug", settings.debugLog);
    record.setSetting("write_through", settings.writeThrough);
    record.setSetting("log", s.logName);
    const bool covered = state == support::RunState::covered;
    record.setState(state, state == support::RunState::error || covered ? s.errorText : "");
    // The covered state needs notShownColumn at 0 or above, as it indexes the column table.
    if (covered) {
        const double megabytes = SizeLadder[s.k].bufferBytes * kMB;
        record.setCoveredTest(support::rasterholdTestName(support::kRasterholdColumns[s.notShownColumn].name, megabytes));
    }

    // Entries below the one in hand have their result line; the rest did
    // not run. MINTIME leaves out the scroll and rotate columns.
    for (int k = 2; k < settings.ladderEnd && k < kLadderEntries; ++k) {
        const double megabytes = SizeLadder[k].bufferBytes * kMB;
        const ResultsRow& r = s.results[k];
        // In the order of support::kRasterholdColumns, which gives each value its name and unit by
        // index.
        const double values[7] = {r.enlarge,    r.save,   r.load, r.scrollTime * 1000,
                                  r.scrollRate, r.rotate, static_cast<double>(r.bitbltCount)};
        for (int column = 0; column < 7; ++column) {
            const support::TestInfo& info = support::kRasterholdColumns[column];
            const std::string name = support::rasterholdTestName(info.name, megabytes);
            const bool skipped = settings.minTime && column >= 3 && column <= 5;
            // With s.k at 5 and ladderEnd 13, entries 2 to 4 get values and 5 to 12 are listed as
            // not run.
            if (k < s.k && !skipped) record.addTest(name, values[column], info.unit);
            else record.addTestNotRun(name, info.unit);
        }
    }
    return record;
}

void writeRunRecord(RasterholdState& s, support::RunState state) {
    support::RunRecord record = buildRunRecord(s, state);
    record.setSetup("", support::machineSetup(s.systemInfo));
    if (Display* display = platform::xDisplay()) record.setSetup("display", support::displaySetup(display));
    nlohmann::json storage = support::storageSetup(".", !s.fileCacheUsed);
    // Before any image file was written the run has not seen the cache.
    if (!s.imageFileWritten) storage["cache_bypassed"] = nullptr;
    record.setSetup("storage", storage);
    // A failed append only sets the exit status; the log is released either way, or it would stay
    // locked against other runs.
    if (!support::appendRunRecord(s.logName, record, "rasterhold")) s.exitStatus = 1;
    // The run is in both files: another run may have the log now.
    s.log.release();
}

}  // namespace rasterhold
