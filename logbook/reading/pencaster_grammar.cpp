// Pencaster's blocks in VideoLog.txt: the title with the start time
// ("22/12/2026 10:26:8"), the credit line, the dots line over the rates and
// the column headings, then the row (or "ESCAPE Pressed", or the error line
// of a window not on view), an error line of the pixel check, the system
// lines and the run-time line with the end time.
#include "logbook/reading/grammars.h"

#include <cmath>

#include "logbook/reading/text_log.h"
#include "support/log_format/pencaster.h"
#include "support/not_shown.h"

namespace logbook::reading {

namespace format = support::log_format::pencaster;

bool pencasterEscape(std::string_view line) { return trim(line) == format::kEscapeLine; }

// The row's cells are figures, or the no-result word of a test that gives
// none on the path the block was timed on (NaN: the test did not run).
bool pencasterRow(std::string_view line, Resolution& r, double values[8]) {
    return readRateRow(line, support::kPencasterTests, r, values);
}

namespace {

bool isTitle(std::string_view t) {
    return startsWith(t, "Windows Video Test Version") || startsWith(t, "Linux Video Test Version");
}

// "Linux Video Test Version 3.2x - 64 bit, 22/12/2026 10:26:8"
bool readTitle(std::string_view t, std::string_view& version, std::string& startIso) {
    const size_t comma = t.rfind(", ");
    if (comma == std::string_view::npos) return false;
    version = t.substr(0, comma);
    startIso = isoFromDayMonthYear(t.substr(comma + 2));
    return true;
}

Feed line(Block& b, std::string_view line) {
    Resolution r;
    double values[8];
    switch (b.stage) {
        case credit:
            if (!contains(line, format::kRatesWords)) return Feed::damaged;
            b.stage = heading1;
            return Feed::taken;
        case heading1:
            if (!startsWith(trim(line), format::kHeadingsWords)) return Feed::damaged;
            b.stage = body;
            return Feed::taken;
        case body:
            if (pencasterEscape(line)) {
                b.escape = true;
                return Feed::taken;
            }
            if (pencasterRow(line, r, values)) {
                setScreen(b.run, r);
                addTests(b.run, support::kPencasterTests, values, 8, true);
                b.row = true;
                b.stage = afterRow;
                return Feed::taken;
            }
            // "               ERROR The window was covered during test 3; ..."
            if (startsWith(trim(line), format::kErrorWord) &&
                support::isNotShownText(trim(line).substr(format::kErrorWord.size()))) {
                b.covered = true;
                b.run.error = std::string(trim(line).substr(format::kErrorWord.size()));
                b.stage = afterRow;
                return Feed::taken;
            }
            return startsBlock(line) ? Feed::notMine : Feed::damaged;
        case afterRow:
            if (startsWith(trim(line), "ERROR 0X") && contains(line, "GetPixel SetPixel")) {
                b.errorSeen = true;
                b.run.error = std::string(trim(line));
                return Feed::taken;
            }
            return systemLinesAfterRow(b, line);
        case runTime:
            return endAtRunTime(b, line, isoFromDayMonthYear);
        default: return Feed::damaged;
    }
}

}  // namespace

const Grammar kPencasterGrammar = {
    "pencaster", format::kRuleCharacter, format::kRuleLength, 5, isTitle, readTitle, line, nullptr, nullptr, nullptr,
};

}  // namespace logbook::reading
