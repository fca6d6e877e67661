#include "trellisor/results_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "support/text_format.h"
#include "trellisor/reports.h"
#include "trellisor/scenes.h"

namespace trellisor {

namespace {

constexpr const char* kCreditLine = "                      Trellisor: OpenGL 3D rendering speed on Linux\n\n";

}  // namespace

std::string columnHeadings() {
    // The row is a 14-character resolution, then 8-character cells ("%7.1f "):
    // each heading word ends above the last digit of its cell, and the title
    // stands in a line of dots over the cells.
    constexpr const char* kTitle = " Frames Per Second ";
    const int span = kSceneCount * 8 - 2;
    const int dots = std::max(0, span - static_cast<int>(std::strlen(kTitle)));
    std::string text = std::string(15, ' ') + std::string(dots / 2, '.') + kTitle +
                       std::string(dots - dots / 2, '.') + "\n Resolution  ";
    for (const Scene& scene : kScenes) support::appendFormatted(text, " %7s", scene.heading[0]);
    text += "\n" + std::string(13, ' ');
    for (const Scene& scene : kScenes) support::appendFormatted(text, " %7s", scene.heading[1]);
    return text + "\n\n";
}

void writeLogHeader(D3DTestState& s) {
    if (!s.logFile) return;
    std::fputs("\n\n ###########################################################################\n", s.logFile);
    std::fprintf(s.logFile, "      DirectX9 D3D Test %s, %s", s.versionText, s.dateText);
    std::fputs(kCreditLine, s.logFile);
}

void writeRunHeading(D3DTestState& s) {
    if (!s.logFile) return;
    if (s.singleTestMode) {
        std::fprintf(s.logFile, " %s at %d x %d x %d bits\n", s.testNames[s.currentTest], s.windowWidth,
                     s.windowHeight, s.colourBits);
        return;
    }
    if (s.headerWanted) std::fputs(columnHeadings().c_str(), s.logFile);
    std::fprintf(s.logFile, "%5d %4d %2d ", s.windowWidth, s.windowHeight, s.colourBits);
}

void writeIntervalRate(D3DTestState& s, double rate) {
    if (!s.logFile) return;
    std::fprintf(s.logFile, "%7.1f ", rate);
    std::fprintf(s.logFile, "Frames Per Second over %d seconds\n", static_cast<int>(s.reportSecs));
}

void writeTestResult(D3DTestState& s) {
    const ShaderModel needs = sceneOf(s.currentTest).effect.needs;
    const bool skipped = !shaderModelAvailable(s, needs);
    if (s.singleTestMode) {
        if (skipped) {
            logText(s, missingShaderTexts(needs).singleTestLine);
            showCursor(s, true);
            errorBox(s, missingShaderTexts(needs).box);
        } else if (s.logFile) {
            std::fprintf(s.logFile, "%7.1f ", s.results[s.currentTest]);
            std::fputs("Frames Per Second Overall\n", s.logFile);
        }
        return;
    }
    if (skipped) {
        showCursor(s, true);
        logText(s, missingShaderTexts(needs).cell);
    } else if (s.logFile) {
        std::fprintf(s.logFile, "%7.1f ", s.results[s.currentTest]);
    }
}

void writeLogEnding(D3DTestState& s) {
    if (!s.logFile) return;
    if (s.singleTestMode) std::fputs("\n", s.logFile);
    else std::fputs(s.detailsWanted ? "\n\n" : "\n", s.logFile);
    if (!s.detailsWanted) return;
    std::fprintf(s.logFile, "  Test Seconds %d\n", static_cast<int>(s.testSecs));
    if (strncasecmp(s.commandText, "None", 4) != 0) std::fprintf(s.logFile, "  Commands: %s\n", s.commandText);
    std::fprintf(s.logFile, "  Adapter %s\n", s.adapterText);
    for (const auto& line : s.systemInfo.lines) std::fprintf(s.logFile, "%s\n", line);
    std::fputs("\n", s.logFile);
}

}  // namespace trellisor
