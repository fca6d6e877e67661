#include "trellisor/results_log.h"

#include <cstdio>
#include <strings.h>

#include "trellisor/reports.h"

namespace trellisor {

namespace {

constexpr const char* kCreditLine = "                      Trellisor: OpenGL 3D rendering speed on Linux\n\n";

}  // namespace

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
    if (s.headerWanted) {
        std::fputs("               ..................... Frames Per Second ......................\n", s.logFile);
        std::fputs(" Resolution    Shaded WireEgg     500 Texture  Colour Texture   Pixel  Vertex\n", s.logFile);
        std::fputs("                  Egg   Vsync   Cubes  Tunnel Objects Objects Shader2 Shader2\n\n", s.logFile);
    }
    std::fprintf(s.logFile, "%5d %4d %2d ", s.windowWidth, s.windowHeight, s.colourBits);
}

void writeIntervalRate(D3DTestState& s, double rate) {
    if (!s.logFile) return;
    std::fprintf(s.logFile, "%7.1f ", rate);
    std::fprintf(s.logFile, "Frames Per Second over %d seconds\n", static_cast<int>(s.reportSecs));
}

void writeTestResult(D3DTestState& s) {
    const bool noPixel = s.currentTest == 7 && !s.ps2Available;
    const bool noVertex = s.currentTest == 8 && !s.vs2Available;
    if (s.singleTestMode) {
        if (noPixel) {
            logText(s, "  Pixel Shader Not Available\n");
            showCursor(s, true);
            errorBox(s, "Pixel Shader 2 Not Available");
        } else if (noVertex) {
            logText(s, "  Vertex Shader Not Available\n");
            showCursor(s, true);
            errorBox(s, "Vertex Shader 2 Not Available");
        } else if (s.logFile) {
            std::fprintf(s.logFile, "%7.1f ", s.results[s.currentTest]);
            std::fputs("Frames Per Second Overall\n", s.logFile);
        }
        return;
    }
    if (noPixel) {
        showCursor(s, true);
        logText(s, "PS2 N/A ");
    } else if (noVertex) {
        showCursor(s, true);
        logText(s, "VS2 N/A ");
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
