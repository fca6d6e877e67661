/*
 * Builds the run's log block as strings from the state and appends them to the file in two steps.
 * openLog writes the header and leaves the log open during the tests; writeResults adds the rest
 * and closes it. The text builders change nothing in the state, so whatever they print must be
 * stored there first.
 */
#include "pencaster/results_log.h"

#include <cstdio>

#include "pencaster/texts.h"
#include "support/local_time.h"
#include "support/log_format/backend.h"
#include "support/log_format/pencaster.h"
#include "support/run_record.h"
#include "support/sysinfo.h"
#include "support/text_format.h"

namespace pencaster {

namespace {

namespace format = support::log_format::pencaster;

constexpr const char* kCreditLine = "                  Pencaster: 2D drawing speed of the X server on Linux\n\n";
constexpr const char* kWaylandCreditLine = "                  Pencaster: 2D drawing speed of a Wayland client on Linux\n\n";

}  // namespace

std::string logHeaderText(const PencasterState& s) {
    std::string out = "\n    " + std::string(format::kRuleLength, format::kRuleCharacter) + "\n\n";
    // A block timed natively on Wayland names it after the version text.
    const std::string_view mark = s.onWayland ? support::log_format::kWaylandTitleMark : std::string_view();
    // A string_view need not end in a null character, so the mark's length is passed as the
    // precision; without Wayland it is 0 and nothing is printed.
    support::appendFormatted(out, "       %s%.*s, %s\n", s.logTitle, static_cast<int>(mark.size()), mark.data(),
                             s.startTimeText);
    out += s.onWayland ? kWaylandCreditLine : kCreditLine;
    out += std::string(format::kRatesLine) + "\n";
    out += format::kHeadingsStart;
    // Each heading is right-aligned in kCellWidth after one space, just as resultLineText lays out
    // its cells; the two must change together or the columns drift apart.
    for (const support::TestInfo& test : support::kPencasterTests)
        support::appendFormatted(out, " %*s", format::kCellWidth, test.name);
    return out + "\n\n";
}

std::string resultLineText(const PencasterState& s) {
    std::string out;
    // The three fields take 13 characters for usual screen sizes, as in " 1920 1080 24"; the
    // widths are minimums, so a larger number would push the cells to the right.
    support::appendFormatted(out, "%5d %4d %2d", s.screenWidth, s.screenHeight, s.screenBits);
    for (int i = 0; i < 8; ++i) {
        // noWaylandMeaning counts tests from 1, while results and kPencasterTests count from 0.
        if (s.onWayland && noWaylandMeaning(i + 1))
            support::appendFormatted(out, " %*.*s", format::kCellWidth, static_cast<int>(format::kNoResultCell.size()),
                                     format::kNoResultCell.data());
        else
            support::appendFormatted(out, " %*.*f", format::kCellWidth, support::kPencasterTests[i].decimals,
                                     s.results[i]);
    }
    return out + "\n";
}

std::string pixelErrorText(uint32_t pixelErrors) {
    std::string out;
    // The value is padded with zeros to eight hexadecimal digits: 255 prints as 0X000000FF.
    support::appendFormatted(out, "               ERROR 0X%8.8X GetPixel SetPixel was 0X00000000\n", pixelErrors);
    return out;
}

std::string xServerErrorText(unsigned long errors) {
    std::string out;
    support::appendFormatted(out,
                             "               ERROR The X server reported %lu errors during the run; the rates "
                             "are not valid\n",
                             errors);
    return out;
}

std::string notShownTextOf(const PencasterState& s) {
    return support::notShownText(s.notShownFault, "test " + std::to_string(s.notShownTest));
}

std::string notShownLineText(const PencasterState& s) { return "               ERROR " + notShownTextOf(s) + "\n"; }

// A hidden window or X server errors replace the rates, while a pixel error only adds a line below
// them. With no Escape and both write switches off, the result is an empty string.
std::string endOfRunText(const PencasterState& s) {
    std::string out;
    // Escape does not suppress the result line: tests that were not reached print the zero that
    // resetMeasurements left in results.
    if (s.escapePressed) out += "\n " + std::string(format::kEscapeLine) + "\n\n";
    // A window not on view comes first: reading from a hidden window is an
    // X error too.
    if (s.writeResultLine && s.notShownTest != 0) {
        out += notShownLineText(s);
    } else if (s.writeResultLine && s.xServerErrors != 0) {
        out += xServerErrorText(s.xServerErrors);
    } else if (s.writeResultLine) {
        out += resultLineText(s);
        if (s.pixelErrors != 0) out += pixelErrorText(s.pixelErrors);
    }
    if (s.writeSystemInfo) {
        out += "\n";
        for (const auto& line : s.systemInfo.lines) support::appendFormatted(out, "%s\n", line);
        support::appendFormatted(out, "\n          Run Time Each Test %d seconds, end at %s \n", s.testSeconds, s.endTimeText);
    }
    return out;
}

bool openLog(PencasterState& s) {
    if (!support::openRunLog(s.log, s.logPath)) return false;
    if (s.writeHeader) {
        // Cleared before the write, so opening the log again in the same run appends without a
        // second header, even if this write fails.
        s.writeHeader = false;
        // Written and flushed at once, so a run that is ended by closing
        // the window still leaves its header in the file.
        if (!s.log.write(logHeaderText(s))) {
            s.log.release();
            return false;
        }
    }
    return true;
}

bool writeResults(PencasterState& s) {
    if (!s.log.isOpen()) {
        std::fprintf(stderr, "pencaster: results file %s is not open, results not written\n", s.logPath);
        return false;
    }
    // This must come before endOfRunText, which prints endTimeText and the system lines as it
    // finds them.
    if (s.writeSystemInfo) {
        support::formatLocalTime(s.endTimeText, sizeof s.endTimeText);
        support::getDetails(s.systemInfo, s.timer);
    }
    s.log.write(endOfRunText(s));
    return s.log.close();  // false after any failure of the run's writes
}

}  // namespace pencaster
