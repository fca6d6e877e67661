/*
 * Holds the steps by which a block's lines are checked and turned into run data. Row and title
 * readers fill the caller's variables, addTests and setScreen carry such values into the run, and
 * the remaining functions move the block's stage on. After a row, systemLinesAfterRow sets up the
 * count of system lines and the runTime stage, where endAtRunTime can finish the block.
 */
#include "logbook/reading/text_block.h"

#include <cmath>

#include "logbook/reading/text_log.h"
#include "support/log_format/backend.h"

namespace logbook::reading {

bool readRateRow(std::string_view line, const support::TestInfo* table, Resolution& r, double values[8]) {
    constexpr std::string_view noMeaning = support::log_format::kNoMeaningCell;
    size_t pos = 0;
    if (!readResolution(line, pos, r)) return false;
    for (int i = 0; i < 8; ++i) {
        skipBlanks(line, pos);
        // The word must end at a blank or at the line's end, else the cell is tried as a number.
        // Its NaN is what addTests later turns into a test without a value.
        if (line.substr(pos, noMeaning.size()) == noMeaning &&
            (pos + noMeaning.size() == line.size() || line[pos + noMeaning.size()] == ' ')) {
            values[i] = std::nan("");
            pos += noMeaning.size();
        } else if (!readFixed(line, pos, table[i].decimals, values[i])) {
            return false;
        }
    }
    return atEnd(line, pos);
}

// t must already be known to begin with titleWords, which are cut off by length alone. True means
// that the comma was found; startIso is still empty when isoFromCtime cannot read the time.
bool readCtimeTitle(std::string_view t, std::string_view titleWords, std::string_view& version,
                    std::string& startIso) {
    const size_t comma = t.rfind(", ");
    if (comma == std::string_view::npos) return false;
    version = trim(t.substr(0, comma).substr(titleWords.size()));
    startIso = isoFromCtime(t.substr(comma + 2));
    return true;
}

void startSystemLines(Block& b, int count, Stage next) {
    b.stage = systemLines;
    b.systemLeft = count;
    b.afterSystem = next;
}

void setScreen(Run& run, const Resolution& r) {
    run.setup["display"]["screen"] = {{"width", r.width}, {"height", r.height}};
    run.setup["display"]["bits_per_pixel"] = r.bits;
}

void addTests(Run& run, const support::TestInfo* table, const double* values, size_t count, bool zeroIsNotRun) {
    // A later row replaces the tests of an earlier one.
    run.tests.clear();
    for (size_t i = 0; i < count; ++i) {
        TestValue t{table[i].name, values[i], table[i].unit};
        if (!std::isfinite(values[i]) || (zeroIsNotRun && values[i] == 0)) t.value.reset();
        run.tests.push_back(std::move(t));
    }
}

Feed systemLinesAfterRow(Block& b, std::string_view line) {
    if (!startsWith(trim(line), "CPUID")) return Feed::notMine;
    // The CPUID line is used up here, so the count of 8 covers the lines after it.
    readSystemLine(b.run.setup, line);
    startSystemLines(b, 8, runTime);
    return Feed::taken;
}

namespace {

bool runTimeLine(Block& b, std::string_view line, std::string (*readTime)(std::string_view)) {
    const std::string_view t = trim(line);
    constexpr std::string_view label = "Run Time Each Test ";
    if (!startsWith(t, label)) return false;
    size_t pos = label.size();
    long seconds = 0;
    if (!readInt(t, pos, seconds)) return false;
    constexpr std::string_view mid = " seconds, end at ";
    if (t.substr(pos, mid.size()) != mid) return false;
    const std::string iso = readTime(t.substr(pos + mid.size()));
    if (iso.empty()) return false;
    // Written only once the whole line has been read, so a refused line leaves the run unchanged.
    b.run.endLocal = iso;
    b.run.settings["test_seconds"] = seconds;
    return true;
}

}  // namespace

Feed endAtRunTime(Block& b, std::string_view line, std::string (*readTime)(std::string_view)) {
    if (!runTimeLine(b, line, readTime)) return Feed::damaged;
    b.stage = finished;
    return Feed::taken;
}

}  // namespace logbook::reading
