/*
 * Builds the log's text in functions that only read the state, and writes it through putText,
 * which can also close the log. openLog comes first, as it takes the date the header prints;
 * writeLogHeader follows, and writeResultsText or writeErrorBlock ends the log by closing it. With
 * no open log these three writers do nothing and report success, so a run without a log is no
 * failure.
 */
#include "flitterdeck/results_log.h"

#include <cstdio>

#include "flitterdeck/drivers.h"
#include "support/local_time.h"
#include "support/log_format/backend.h"
#include "support/log_format/flitterdeck.h"
#include "support/sysinfo.h"
#include "support/text_format.h"

namespace flitterdeck {

namespace {

namespace format = support::log_format::flitterdeck;

constexpr const char* kCreditLine = "                 Flitterdeck: blit speed of the X server on Linux\n\n";
constexpr const char* kWaylandCreditLine = "                 Flitterdeck: blit speed of a Wayland compositor on Linux\n\n";

// Writes text and, when asked, closes the log; false (with the reason on
// standard error, once) when this or an earlier write failed.
bool putText(FlitterdeckState& s, const std::string& text, bool close) {
    bool ok = s.log.write(text);
    // The log is closed even after a failed write, and the result of close then replaces that of
    // the write.
    if (close) ok = s.log.close();
    return ok;
}

}  // namespace

const char* versionText() {
    // Pointer size tells how the program was built, so a 32 bit build says 32 bit on a 64 bit
    // system too.
    return sizeof(void*) == 8 ? "Version 4.1x for 64 bit Linux" : "Version 4.1x for 32 bit Linux";
}

std::string logHeaderText(const FlitterdeckState& s) {
    std::string out = "\n\n      " + std::string(format::kRuleLength, format::kRuleCharacter) + "\n\n";
    out += "  " + std::string(format::kTitleWords);
    out += versionText();
    if (s.onWayland) out += support::log_format::kWaylandTitleMark;
    support::appendFormatted(out, ", %s", s.dateText);
    out += s.onWayland ? kWaylandCreditLine : kCreditLine;
    support::appendFormatted(out, "                     %d", s.testSeconds);
    out += format::kSecondsWords;
    support::appendFormatted(out, "%s,\n\n", chosenDriverDescription(s));
    out += std::string(format::kRatesLine) + "\n";
    // Each heading word right-aligned over its cell, a blank before it.
    for (int line = 0; line < 2; ++line) {
        out += format::kHeadingsStart[line];
        // The blank and the width less one add up to kCellWidth, the width resultLineText gives
        // each number.
        for (const format::Column& column : format::kColumns)
            support::appendFormatted(out, " %*s", format::kCellWidth - 1, column.heading[line]);
        out += "\n";
    }
    return out + "\n";
}

std::string resultLineText(const FlitterdeckState& s) {
    std::string out;
    // In the order of the columns: the five pixel rates, the refresh rate and
    // the frame rates of tests 1 and 5.
    const double cells[8] = {s.pixelRate[0], s.pixelRate[1], s.pixelRate[2], s.pixelRate[3],
                             s.pixelRate[4], s.frameRate[3], s.frameRate[0], s.frameRate[4]};
    // These fields take 13 characters while the numbers fit their widths; larger numbers are not
    // cut but push the cells right.
    support::appendFormatted(out, "%5d %4d %2d", s.screenWidth, s.screenHeight, s.screenBits);
    for (int i = 0; i < 8; ++i)
        support::appendFormatted(out, "%*.*f", format::kCellWidth, format::kColumns[i].decimals, cells[i]);
    return out + "\n";
}

std::string endOfRunText(const FlitterdeckState& s) {
    // Each part depends on its own flag, so the text may be empty.
    std::string out;
    if (s.writeResultLine) out += resultLineText(s);
    if (s.escapePressed) out += "\n " + std::string(format::kEscapeLine) + "\n\n";
    if (s.writeSystemInfo) {
        out += "\n";
        for (const auto& line : s.systemInfo.lines) support::appendFormatted(out, "%s\n", line);
        support::appendFormatted(out, "\n          Run Time Each Test %d seconds, end at %s \n", s.testSeconds, s.dateText);
    }
    return out;
}

std::string errorBlockText(const FlitterdeckState& s) {
    std::string out;
    out += format::kErrorResolutionWords;
    support::appendFormatted(out, "%d x %d x %d ", s.screenWidth, s.screenHeight, s.screenBits);
    out += std::string(format::kErrorResolutionUnit) + "\n";
    out += format::kErrorMessageLabel;
    support::appendFormatted(out, "%s \n\n", s.errorText);
    return out;
}

void takeDate(FlitterdeckState& s) {
    std::snprintf(s.dateText, sizeof s.dateText, "%s", support::ctimeNow().c_str());
}

bool openLog(FlitterdeckState& s) {
    // The date is taken only once the log is open; a failed open leaves dateText as it was.
    if (!support::openRunLog(s.log, s.logName)) return false;
    takeDate(s);
    return true;
}

bool writeLogHeader(FlitterdeckState& s) {
    if (!s.log.isOpen()) return true;
    return putText(s, logHeaderText(s), false);
}

bool writeResultsText(FlitterdeckState& s) {
    if (!s.log.isOpen()) return true;
    if (s.writeSystemInfo) {
        // Details and date must be fresh before endOfRunText reads them. This overwrites the start
        // date, so the header has to be written earlier.
        support::getDetails(s.systemInfo, s.timer);
        takeDate(s);
    }
    // Called even with empty text, because this call also closes the log.
    return putText(s, endOfRunText(s), true);
}

bool writeErrorBlock(FlitterdeckState& s) {
    if (!s.log.isOpen()) return true;
    // Closes the log as well, so nothing can follow the error block in this run's entry.
    return putText(s, errorBlockText(s), true);
}

}  // namespace flitterdeck
