/*
 * Builds the text of a run's log block from D3DTestState and passes it to logText, except interval
 * rates, which are held while a test is being timed. singleTestMode chooses between two forms: a
 * heading followed by complete lines, or one table row that stays open while each test adds a cell
 * to it. The row works only if the calls keep their order: run heading, test results by test
 * number, then the ending, which closes the row. Text written in between would break the row.
 */
#include "trellisor/results_log.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "support/log_format/backend.h"
#include "support/log_format/trellisor.h"
#include "support/text_format.h"
#include "trellisor/bounded_text.h"
#include "trellisor/reports.h"
#include "trellisor/scenes.h"

namespace trellisor {

namespace {

namespace format = support::log_format::trellisor;

constexpr const char* kCreditLine = "                      Trellisor: OpenGL 3D rendering speed on Linux\n\n";

}  // namespace

std::string columnHeadings() {
    // The row is a 14-character resolution, then 8-character cells ("%7.1f "):
    // each heading word ends above the last digit of its cell, and the title
    // stands in a line of dots over the cells.
    constexpr const char* kTitle = " Frames Per Second ";
    const int span = kSceneCount * 8 - 2;
    // With 8 scenes the span is 62 and the title takes 19, leaving 43 dots: 21 before it and 22
    // after. Behind the 15 spaces the line ends at column 77, over the last digit of the eighth
    // cell.
    const int dots = std::max(0, span - static_cast<int>(std::strlen(kTitle)));
    std::string text = std::string(15, ' ') + std::string(dots / 2, '.') + kTitle +
                       std::string(dots - dots / 2, '.') + "\n Resolution  ";
    for (const Scene& scene : kScenes) support::appendFormatted(text, " %*s", format::kCellWidth, scene.heading[0]);
    text += "\n" + std::string(13, ' ');
    for (const Scene& scene : kScenes) support::appendFormatted(text, " %*s", format::kCellWidth, scene.heading[1]);
    return text + "\n\n";
}

void writeLogHeader(D3DTestState& s) {
    std::string text = "\n\n " + std::string(format::kRuleLength, format::kRuleCharacter) + "\n";
    text += "      " + std::string(format::kTitleWords);
    const std::string_view mark = s.onWayland ? support::log_format::kWaylandTitleMark : std::string_view();
    // The mark is a string_view, which need not end in a null, so its length goes with it; off
    // Wayland it is empty and prints nothing.
    support::appendFormatted(text, "%s%.*s, %s", s.versionText, static_cast<int>(mark.size()), mark.data(),
                             s.dateText);
    logText(s, text + kCreditLine);
}

void writeRunHeading(D3DTestState& s) {
    if (s.singleTestMode) {
        logText(s, support::formatText(" %s at %d x %d x %d bits\n", s.testNames[s.currentTest], s.windowWidth,
                                       s.windowHeight, s.colourBits));
        return;
    }
    std::string text = s.headerWanted ? columnHeadings() : "";
    // No newline here: the 14 characters, such as " 1024  768 32 ", begin the row that
    // writeTestResult continues.
    support::appendFormatted(text, "%5d %4d %2d ", s.windowWidth, s.windowHeight, s.colourBits);
    logText(s, text);
}

void writeIntervalRate(D3DTestState& s, double rate) {
    // The test is being timed: the line is held and written after it.
    char line[80];
    constexpr std::string_view words = format::kIntervalRateWords;
    boundedFormat(line, sizeof line, "%*.*f %.*s%d seconds\n", format::kCellWidth, format::kCellDecimals, rate,
                  static_cast<int>(words.size()), words.data(), static_cast<int>(s.reportSecs));
    holdLogText(s, line);
}

void writeTestResult(D3DTestState& s) {
    const ShaderModel needs = sceneOf(s.currentTest).effect.needs;
    // Worked out again from the scene's row, so a skipped test's entry in results is never printed
    // as a rate.
    const bool skipped = !shaderModelAvailable(s, needs);
    if (s.singleTestMode) {
        if (skipped) {
            logText(s, missingShaderTexts(needs).singleTestLine);
            showCursor(s, true);
            errorBox(s, missingShaderTexts(needs).box);
        } else {
            constexpr std::string_view words = format::kOverallRateWords;
            logText(s, support::formatText("%*.*f %.*s\n", format::kCellWidth, format::kCellDecimals,
                                           s.results[s.currentTest], static_cast<int>(words.size()), words.data()));
        }
        return;
    }
    if (skipped) {
        // The cursor is shown here too, though the table form puts up no box; the cell's text
        // fills the width of a rate, so later columns stay in line.
        showCursor(s, true);
        logText(s, missingShaderTexts(needs).cell);
    } else {
        logText(s, support::formatText("%*.*f ", format::kCellWidth, format::kCellDecimals, s.results[s.currentTest]));
    }
}

void writeLogEnding(D3DTestState& s) {
    // A table row is still open here, so one newline ends it and, before details, a second leaves
    // an empty line. In the single-test form the last line has already ended, and one newline
    // makes the empty line.
    std::string text = s.singleTestMode || !s.detailsWanted ? "\n" : "\n\n";
    if (s.detailsWanted) {
        text += format::kTestSecondsLabel;
        support::appendFormatted(text, "%d\n", static_cast<int>(s.testSecs));
        // Only the first four letters are compared, in either case, so a command text beginning
        // with "none" gets no commands line.
        if (strncasecmp(s.commandText, "None", 4) != 0)
            text += std::string(format::kCommandsLabel) + s.commandText + "\n";
        text += std::string(format::kAdapterLabel) + s.adapterText + "\n";
        for (const auto& line : s.systemInfo.lines) support::appendFormatted(text, "%s\n", line);
        text += "\n";
    }
    logText(s, text);
}

std::string notShownTextOf(const D3DTestState& s) {
    return support::notShownText(s.notShownFault, "test " + std::to_string(s.notShownTest));
}

std::string notShownLogText(const D3DTestState& s) { return "\n " + notShownTextOf(s) + "\n\n"; }

}  // namespace trellisor
