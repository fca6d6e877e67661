// Trellisor's blocks in VideoLog.txt: the title with the ctime start time
// and the credit line, then the table form (two heading lines over the
// cells, the row of up to eight cells) or the single-test form (its heading,
// the rates over each interval and the overall rate), "ESCAPE PRESSED", a
// window not on view or a failure wherever the run ended, and the ending:
// the test seconds, the commands, the adapter and the system lines.
#include <cmath>
#include <cstring>

#include "logbook/reading/grammars.h"
#include "logbook/reading/text_log.h"
#include "support/log_format/trellisor.h"
#include "support/not_shown.h"

namespace logbook::reading {

namespace format = support::log_format::trellisor;

bool trellisorRow(std::string_view line, Resolution& r, std::vector<std::optional<double>>& cells) {
    cells.clear();
    size_t pos = 0;
    if (!readResolution(line, pos, r)) return false;
    if (pos >= line.size() || line[pos] != ' ') return false;
    while (!atEnd(line, pos)) {
        if (cells.size() == 8) return false;
        skipBlanks(line, pos);
        const std::string_view rest = line.substr(pos);
        const bool pixel = startsWith(rest, format::kPixelShaderMissingCell);
        const bool vertex = startsWith(rest, format::kVertexShaderMissingCell);
        if (pixel || vertex) {
            // Only the two shader tests, the last two cells, can be missing.
            if (pixel != (cells.size() == 6) || vertex != (cells.size() == 7)) return false;
            cells.emplace_back(std::nullopt);
            pos += (pixel ? format::kPixelShaderMissingCell : format::kVertexShaderMissingCell).size();
        } else {
            double v = 0;
            if (!readFixed(line, pos, format::kCellDecimals, v)) return false;
            cells.emplace_back(v);
        }
        if (pos < line.size() && line[pos] != ' ') return false;
    }
    return true;
}

int trellisorSingleHeading(std::string_view line, Resolution& r) {
    if (line.size() < 2 || line[0] != ' ' || line[1] != ' ') return 0;
    for (int i = 0; i < 8; ++i) {
        const std::string_view name = format::kTestTitles[i];
        if (line.substr(1, name.size()) != name || line.substr(1 + name.size(), 4) != " at ") continue;
        size_t pos = 1 + name.size() + 4;
        long values[3];
        for (int k = 0; k < 3; ++k) {
            if (!readInt(line, pos, values[k])) return 0;
            skipBlanks(line, pos);
            const char* sep = k < 2 ? "x" : "bits";
            if (line.substr(pos, std::strlen(sep)) != sep) return 0;
            pos += std::strlen(sep);
        }
        if (!atEnd(line, pos)) return 0;
        r = {values[0], values[1], values[2]};
        return i + 1;
    }
    return 0;
}

namespace {

constexpr std::string_view kTitle = format::kTitleWords;

bool isTitle(std::string_view t) { return startsWith(t, kTitle); }

// "DirectX9 D3D Test Version 9.1x for 64 bit Linux, Tue Dec 22 10:28:30 2026"
bool readTitle(std::string_view t, std::string_view& version, std::string& startIso) {
    return readCtimeTitle(t, kTitle, version, startIso);
}

// "%7.1f Frames Per Second ..." with the given tail.
bool trellisorRate(std::string_view line, std::string_view tail, double& value) {
    size_t pos = 0;
    if (!readFixed(line, pos, format::kCellDecimals, value)) return false;
    if (pos >= line.size() || line[pos] != ' ') return false;
    return startsWith(line.substr(pos + 1), tail);
}

bool trellisorFailure(std::string_view line) {
    const std::string_view t = trim(line);
    return endsWith(t, "Failed") || endsWith(t, "failed") || endsWith(t, "FAILED") || endsWith(t, "FAILURE") ||
           endsWith(t, " file not found");
}

void trellisorCells(Block& b, const std::vector<std::optional<double>>& cells) {
    b.run.tests.clear();
    for (size_t i = 0; i < 8; ++i) {
        const support::TestInfo& info = support::kTrellisorTests[i];
        TestValue t{info.name, std::nullopt, info.unit};
        if (i < cells.size() && cells[i] && std::isfinite(*cells[i])) t.value = *cells[i];
        b.run.tests.push_back(std::move(t));
    }
    b.cells = cells.size();
}

Feed line(Block& b, std::string_view line) {
    Resolution r;
    std::vector<std::optional<double>> cells;
    const std::string_view t = trim(line);
    // Lines that may stand wherever the run ended.
    if (b.stage == credit || b.stage == body || b.stage == afterRow || b.stage == single) {
        if (t == format::kEscapeLine) {
            b.escape = true;
            b.stage = finished;
            return Feed::taken;
        }
        if (support::isNotShownText(t)) {
            b.covered = true;
            b.run.error = std::string(t);
            b.stage = finished;
            return Feed::taken;
        }
        if (trellisorFailure(line) || (b.errorSeen && startsWith(t, format::kCommandsLabel.substr(2)))) {
            if (!b.errorSeen) b.run.error = std::string(t);
            b.errorSeen = true;
            return Feed::taken;
        }
    }
    switch (b.stage) {
        case credit:
        case body:
            if (b.stage == credit && contains(line, "..... Frames Per Second .....")) {
                b.stage = heading1;
                return Feed::taken;
            }
            if (trellisorRow(line, r, cells)) {
                setScreen(b.run, r);
                trellisorCells(b, cells);
                b.row = true;
                b.run.settings["form"] = "table";
                b.stage = afterRow;
                return Feed::taken;
            }
            if (const int test = trellisorSingleHeading(line, r)) {
                setScreen(b.run, r);
                const support::TestInfo& info = support::kTrellisorTests[test - 1];
                b.run.tests = {TestValue{info.name, std::nullopt, info.unit}};
                b.run.settings["form"] = "single";
                b.run.settings["tests"] = std::to_string(test);
                b.row = true;
                b.stage = single;
                return Feed::taken;
            }
            return startsBlock(line) ? Feed::notMine : Feed::damaged;
        case heading1:
            if (!startsWith(t, format::kHeading1Words)) return Feed::damaged;
            b.stage = heading2;
            return Feed::taken;
        case heading2:
            if (!startsWith(t, format::kHeading2Words)) return Feed::damaged;
            b.stage = body;
            return Feed::taken;
        case afterRow:
            if (labelledInt(line, format::kTestSecondsLabel, b.testSeconds)) {
                b.run.settings["test_seconds"] = b.testSeconds;
                b.stage = ending;
                return Feed::taken;
            }
            return startsBlock(line) ? Feed::notMine : Feed::damaged;
        case single: {
            double value = 0;
            if (!b.singleDone && trellisorRate(line, format::kIntervalRateWords, value)) return Feed::taken;
            if (!b.singleDone && trellisorRate(line, format::kOverallRateWords, value)) {
                if (std::isfinite(value)) b.run.tests[0].value = value;
                b.singleDone = true;
                return Feed::taken;
            }
            if (!b.singleDone && (t == format::kPixelShaderMissingLine || t == format::kVertexShaderMissingLine)) {
                b.singleDone = true;
                return Feed::taken;
            }
            if (labelledInt(line, format::kTestSecondsLabel, b.testSeconds)) {
                b.run.settings["test_seconds"] = b.testSeconds;
                b.stage = ending;
                return Feed::taken;
            }
            return startsBlock(line) ? Feed::notMine : Feed::damaged;
        }
        case ending:
            if (startsWith(line, format::kCommandsLabel)) {
                b.run.commandLine = std::string(trimRight(line.substr(format::kCommandsLabel.size())));
                return Feed::taken;
            }
            if (startsWith(line, format::kAdapterLabel)) {
                b.run.setup["gl"]["renderer"] = std::string(trim(line.substr(format::kAdapterLabel.size())));
                startSystemLines(b, 9, finished);
                return Feed::taken;
            }
            return Feed::damaged;
        default: return Feed::damaged;
    }
}

// A table short of its eighth cell, or a single test without its overall
// rate: the run was ended by closing the window.
bool unfinished(const Block& b) {
    const std::string form = b.run.settings.value("form", "");
    return (form == "table" && b.cells < 8) || (form == "single" && !b.singleDone);
}

}  // namespace

const Grammar kTrellisorGrammar = {
    "trellisor", format::kRuleCharacter, format::kRuleLength, 3, isTitle, readTitle, line, nullptr, nullptr, unfinished,
};

}  // namespace logbook::reading
