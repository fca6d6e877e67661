#include "trellisor/command_line.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "trellisor/bounded_text.h"

namespace trellisor {

const char* const kTestTable[10] = {
    "",
    " Egg Gouraud shading",
    " Egg Wireframe, Vsync",
    " Wireframe 500 Cubes",
    " Textured Tunnel",
    " Plain Colour Objects",
    " Textured Objects",
    " Pixel Shader 2.0",
    " Vertex Shader 2.0",
    " Finished",
};

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

void joinArguments(int argc, char** argv, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    size_t used = 0;
    for (int i = 1; i < argc; ++i) {
        const int n = std::snprintf(out + used, size - used, i > 1 ? " %s" : "%s", argv[i]);
        if (n < 0 || used + static_cast<size_t>(n) >= size) {
            out[size - 1] = '\0';
            return;
        }
        used += static_cast<size_t>(n);
    }
}

void parseCommandLine(D3DTestState& s, const char* commandLine) {
    char asTyped[kCommandSize];
    boundedCopy(asTyped, sizeof asTyped, commandLine);
    char upper[kCommandSize];
    boundedCopy(upper, sizeof upper, asTyped);
    for (char* c = upper; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');

    boundedCopy(s.commandText, sizeof s.commandText, upper);
    s.tokenCount = 0;
    char* save = nullptr;
    for (char* t = strtok_r(upper, " ,", &save); t && s.tokenCount < kMaxTokens; t = strtok_r(nullptr, " ,", &save))
        boundedCopy(s.commandTokens[s.tokenCount++], kTokenSize, t);
    // The same tokens as typed: file names are taken as the user wrote them,
    // since Linux file names differ by case.
    char typedTokens[kMaxTokens][kTokenSize] = {};
    {
        char typedLine[kCommandSize];
        boundedCopy(typedLine, sizeof typedLine, asTyped);
        int n = 0;
        save = nullptr;
        for (char* t = strtok_r(typedLine, " ,", &save); t && n < kMaxTokens; t = strtok_r(nullptr, " ,", &save))
            boundedCopy(typedTokens[n++], kTokenSize, t);
    }
    if (s.tokenCount > 0) boundedCopy(s.commandText, sizeof s.commandText, asTyped);
    else boundedCopy(s.commandText, sizeof s.commandText, "None");

    s.autoRun = 0;
    int seconds = 5, test = 1;
    for (int i = 0; i < s.tokenCount; ++i) {
        const char* next = i + 1 < s.tokenCount ? s.commandTokens[i + 1] : nullptr;
        switch (s.commandTokens[i][0]) {
            case 'A': s.autoRun = 1; break;
            case 'H':
                if (!next) break;
                std::sscanf(next, "%d", &s.requestedHeight);
                s.requestedHeight = clamp(s.requestedHeight, 100, 5000);
                s.windowed = true;
                break;
            case 'L':
                if (next) std::sscanf(typedTokens[i + 1], "%249s", s.logPath);
                break;
            case 'S':
                if (!next) break;
                std::sscanf(next, "%d", &seconds);
                if (seconds < 5) seconds = 5;
                s.testSecs = seconds;
                break;
            case 'T':
                if (!next) break;
                std::sscanf(next, "%d", &test);
                test = clamp(test, 1, 8);
                s.currentTest = s.lastTest = test;
                break;
            case 'W':
                if (!next) break;
                std::sscanf(next, "%d", &s.requestedWidth);
                s.requestedWidth = clamp(s.requestedWidth, 100, 5000);
                s.windowed = true;
                break;
            default: break;
        }
    }

    for (int i = 0; i < s.tokenCount; ++i) {
        const char* token = s.commandTokens[i];
        const char* next = i + 1 < s.tokenCount ? s.commandTokens[i + 1] : nullptr;
        static const char* const fileKeys[5] = {"F1", "F2", "F3", "F4", "F5"};
        for (int f = 0; f < 5; ++f)
            if (strncasecmp(token, fileKeys[f], 2) == 0 && next)
                boundedCopy(s.textureNames[f], sizeof s.textureNames[f], typedTokens[i + 1]);
        const int belowY = s.screenHeight - s.requestedHeight - 35;
        const int rightX = s.screenWidth - s.requestedWidth;
        if (strncasecmp(token, "P1", 2) == 0) {
            s.windowX = 0;
            s.windowY = 0;
        } else if (strncasecmp(token, "P2", 2) == 0) {
            s.windowX = 0;
            s.windowY = belowY < 0 ? 0 : belowY;
        } else if (strncasecmp(token, "P3", 2) == 0) {
            s.windowX = rightX < 0 ? 0 : rightX;
            s.windowY = 0;
        } else if (strncasecmp(token, "P4", 2) == 0) {
            s.windowX = rightX < 0 ? 0 : rightX;
            s.windowY = belowY < 0 ? 0 : belowY;
        }
        if (strncasecmp(token, "NOH", 3) == 0) s.headerWanted = 0;
        if (strncasecmp(token, "NOC", 3) == 0) s.detailsWanted = 0;
    }
}

void applyWindowRequest(D3DTestState& s) {
    if (s.windowed) {
        s.windowWidth = s.requestedWidth;
        s.windowHeight = s.requestedHeight;
    } else {
        s.windowWidth = s.screenWidth;
        s.windowHeight = s.screenHeight;
        s.windowX = 0;
        s.windowY = 0;
    }
}

void copyTestNames(D3DTestState& s) {
    for (int i = 1; i <= 9; ++i) boundedCopy(s.testNames[i], 60, kTestTable[i]);
}

void confirmationText(const D3DTestState& s, char* out, size_t size) {
    if (s.windowed)
        boundedFormat(out, size,
                      "Command: %s\n\nAt end, results should be in file %s  \n\nTest at screen window size %d x %d x "
                      "%d bits  \n\n%d Seconds per test, Tests %d to %d  \n\nPress OK to run or CANCEL to exit.  \n\n",
                      s.commandText, s.logPath, s.windowWidth, s.windowHeight, s.colourBits,
                      static_cast<int>(s.testSecs), s.currentTest, s.lastTest);
    else
        boundedFormat(out, size,
                      "Commands: %s\n\nAt end, results should be in file %s  \n\nTest at full screen window size %d x "
                      "%d x %d bits  \n%d Seconds per test, Tests %d to %d  \n\nPress OK to run or CANCEL to exit. "
                      "For run time  \ncommand line options see (Edit) runTrellisor.sh  \n\n",
                      s.commandText, s.logPath, s.windowWidth, s.windowHeight, s.colourBits,
                      static_cast<int>(s.testSecs), s.currentTest, s.lastTest);
}

}  // namespace trellisor
