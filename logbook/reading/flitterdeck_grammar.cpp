// Flitterdeck's blocks in VideoLog.txt: the title with the ctime start
// time, the credit line, the test seconds and the X server, three heading
// lines, then the row (and "ESCAPE PRESSED"), the system lines and the
// run-time line; or the error block, the resolution line and the error
// message in place of the row.
#include "logbook/reading/grammars.h"
#include "logbook/reading/text_log.h"
#include "support/log_format/flitterdeck.h"

namespace logbook::reading {

namespace format = support::log_format::flitterdeck;

bool flitterdeckRow(std::string_view line, Resolution& r, double values[8]) {
    return readRateRow(line, support::kFlitterdeckTests, r, values);
}

// Reads three numbers, the first two followed by "x" and the last by the unit, as in "640 x 480 x
// 32" and the unit. The result is written before the check for the line's end, so it may be
// changed even when the answer is false.
bool flitterdeckErrorResolution(std::string_view line, Resolution& r) {
    if (!startsWith(line, format::kErrorResolutionWords)) return false;
    size_t pos = format::kErrorResolutionWords.size();
    long v[3];
    for (int i = 0; i < 3; ++i) {
        if (!readInt(line, pos, v[i])) return false;
        skipBlanks(line, pos);
        const std::string_view sep = i < 2 ? "x" : format::kErrorResolutionUnit;
        if (line.substr(pos, sep.size()) != sep) return false;
        pos += sep.size();
    }
    r = {v[0], v[1], v[2]};
    return atEnd(line, pos);
}

namespace {

constexpr std::string_view kTitle = format::kTitleWords;

bool isTitle(std::string_view t) { return startsWith(t, kTitle); }

// "Direct Draw Test Version 4.1x for 64 bit Linux, Tue Dec 22 10:27:55 2026"
bool readTitle(std::string_view t, std::string_view& version, std::string& startIso) {
    return readCtimeTitle(t, kTitle, version, startIso);
}

// A stage is named for the line read last, so the case credit reads the line after the credit
// line. Each header line must come in its turn; one out of place damages the block.
Feed line(Block& b, std::string_view line) {
    Resolution r;
    double values[8];
    switch (b.stage) {
        case credit: {
            // "                     %d seconds tests, %s,"
            size_t pos = 0;
            long seconds = 0;
            const std::string_view t = trimRight(line);
            constexpr size_t words = format::kSecondsWords.size();
            if (!readInt(t, pos, seconds) || t.substr(pos, words) != format::kSecondsWords || !endsWith(t, ","))
                return Feed::damaged;
            b.run.settings["test_seconds"] = seconds;
            // Takes what lies between the fixed words and the closing comma. In a line of 40
            // characters with pos 2 and words of 16, it is the 21 characters from offset 18, and
            // the comma at 39 stays out.
            const std::string driver(t.substr(pos + words, t.size() - pos - words - 1));
            b.run.setup["display"]["driver"] = driver;
            // The vendor is the part before these words: "Some Vendor X server release 1.2" gives
            // "Some Vendor". A driver without them is kept whole, and no vendor is set.
            const size_t release = driver.find(" X server release ");
            if (release != std::string::npos) b.run.setup["display"]["vendor"] = driver.substr(0, release);
            b.stage = heading1;
            return Feed::taken;
        }
        case heading1:
            if (!contains(line, format::kRatesWords)) return Feed::damaged;
            b.stage = heading2;
            return Feed::taken;
        case heading2:
            if (!startsWith(trim(line), format::kHeading1Words)) return Feed::damaged;
            b.stage = heading3;
            return Feed::taken;
        case heading3:
            if (!startsWith(trim(line), format::kHeading2Words)) return Feed::damaged;
            b.stage = body;
            return Feed::taken;
        case body:
            if (flitterdeckRow(line, r, values)) {
                setScreen(b.run, r);
                addTests(b.run, support::kFlitterdeckTests, values, 8, true);
                b.row = true;
                b.stage = afterRow;
                return Feed::taken;
            }
            if (flitterdeckErrorResolution(line, r)) {
                setScreen(b.run, r);
                b.stage = errorBlock;
                return Feed::taken;
            }
            // A header may stand without a row. If the line can begin another block, this one ends
            // here and counts as closed, having neither row nor error; otherwise the line is
            // damage.
            return startsBlock(line) ? Feed::notMine : Feed::damaged;
        case afterRow:
            // The stage stays afterRow, so the system lines can still follow an escape.
            if (trim(line) == format::kEscapeLine) {
                b.escape = true;
                return Feed::taken;
            }
            return systemLinesAfterRow(b, line);
        case runTime:
            return endAtRunTime(b, line, isoFromCtime);
        // The message must come straight after the resolution line. It also ends the block: once
        // finished, feed() refuses the next line whatever it holds.
        case errorBlock:
            if (!startsWith(line, format::kErrorMessageLabel)) return Feed::damaged;
            b.errorSeen = true;
            b.run.error = std::string(trim(line.substr(format::kErrorMessageLabel.size())));
            b.stage = finished;
            return Feed::taken;
        default: return Feed::damaged;
    }
}

}  // namespace

// The 7 header lines are the rule, title, credit, test seconds and three headings. Without the
// three hooks at the end, the state comes from the block machine's general tests alone.
const Grammar kFlitterdeckGrammar = {
    "flitterdeck", format::kRuleCharacter, format::kRuleLength, 7, isTitle, readTitle, line, nullptr, nullptr, nullptr,
};

}  // namespace logbook::reading
