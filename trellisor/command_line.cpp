#include "trellisor/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "support/command_text.h"
#include "trellisor/bounded_text.h"
#include "trellisor/usage.h"

namespace trellisor {

namespace {

constexpr int kMinWindowSide = 100, kMaxWindowSide = 5000;
constexpr int kMinTestSeconds = 5;

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Splits line (changed in place) at blanks and commas into at most
// kMaxTokens tokens of at most kTokenSize - 1 characters; returns how many.
int splitTokens(char* line, char (*tokens)[kTokenSize]) {
    int n = 0;
    char* save = nullptr;
    for (char* t = strtok_r(line, " ,", &save); t && n < kMaxTokens; t = strtok_r(nullptr, " ,", &save))
        boundedCopy(tokens[n++], kTokenSize, t);
    return n;
}

// How many tokens the line holds, also past the kMaxTokens kept.
int countTokens(const char* line) {
    int n = 0;
    for (const char* p = line; *p != '\0'; ++p)
        if (*p != ' ' && *p != ',' && (p == line || p[-1] == ' ' || p[-1] == ',')) ++n;
    return n;
}

// The tokens of the upper-cased line into commandTokens, the same tokens as
// typed into typedTokens (file names are taken as the user wrote them, since
// Linux file names differ by case), and commandText.
void readTokens(D3DTestState& s, const char* commandLine, char (*typedTokens)[kTokenSize]) {
    char asTyped[kCommandSize];
    boundedCopy(asTyped, sizeof asTyped, commandLine);
    char upper[kCommandSize];
    support::copyUpperCase(upper, sizeof upper, asTyped);
    s.tokenCount = splitTokens(upper, s.commandTokens);
    splitTokens(asTyped, typedTokens);
    boundedCopy(s.commandText, sizeof s.commandText, s.tokenCount > 0 ? commandLine : "None");
}

// Reads the token as an integer into value when it is one (value is left
// alone otherwise), then holds value within lo..hi. A number beyond the
// integer range counts as the nearest end of it.
void readBounded(const char* token, int& value, int lo, int hi) {
    support::readInteger(token, value);
    value = clamp(value, lo, hi);
}

// The word at the start of token, up to the first white space.
void copyWord(char* out, size_t size, const char* token) {
    size_t n = 0;
    for (; n + 1 < size && token[n] != '\0' && !std::isspace(static_cast<unsigned char>(token[n])); ++n)
        out[n] = token[n];
    out[n] = '\0';
}

// What the keyword passes found in the tokens, for the warnings: the tokens
// read (as keywords or as their values), the keywords with no token after
// them, and what each value out of range became. A value is read as a
// keyword too ("F1 tile1.png" also gives T a value): what that changes is
// the passes' rule, not the user's word, so it goes unsaid.
struct TokenUse {
    explicit TokenUse(const D3DTestState& s) : read(s.tokenCount), lacksValue(s.tokenCount), value(s.tokenCount) {
        for (int i = 0; i + 1 < s.tokenCount; ++i) {
            const char* token = s.commandTokens[i];
            const bool fileKeyword = token[0] == 'F' && token[1] >= '1' && token[1] <= '5';
            if (!value[i] && (std::strchr("HLSTW", token[0]) != nullptr || fileKeyword)) value[i + 1] = true;
        }
    }
    std::vector<bool> read, lacksValue;
    std::vector<bool> value;  // the value of a keyword the user gave
    std::vector<std::string> notes;
};

// The first pass: keywords known by their first character, most of which
// take the next token as their value (a keyword without one is ignored).
// Every token is looked at, also one that was a value.
void readLetterKeywords(D3DTestState& s, char (*typedTokens)[kTokenSize], TokenUse& use) {
    int seconds = 5, test = 1;
    for (int i = 0; i < s.tokenCount; ++i) {
        const char* token = s.commandTokens[i];
        const char first = token[0];
        if (first == 'A') {
            s.autoRun = 1;
            use.read[i] = true;
            continue;
        }
        if (std::strchr("HLSTW", first) == nullptr) continue;
        if (i + 1 >= s.tokenCount) {
            use.lacksValue[i] = true;
            continue;
        }
        use.read[i] = use.read[i + 1] = true;
        const char* next = s.commandTokens[i + 1];
        std::string problem;
        switch (first) {
            case 'H':
                problem = support::valueProblem(token, next, kMinWindowSide, kMaxWindowSide);
                readBounded(next, s.requestedHeight, kMinWindowSide, kMaxWindowSide);
                s.windowed = true;
                if (!problem.empty()) problem += "; using " + std::to_string(s.requestedHeight);
                break;
            case 'L': copyWord(s.logPath, sizeof s.logPath, typedTokens[i + 1]); break;
            case 'S':
                problem = support::valueProblem(token, next, kMinTestSeconds, INT32_MAX);
                readBounded(next, seconds, kMinTestSeconds, INT32_MAX);
                s.testSecs = seconds;
                if (!problem.empty()) problem += "; using " + std::to_string(seconds);
                break;
            case 'T':
                problem = support::valueProblem(token, next, 1, kSceneCount);
                readBounded(next, test, 1, kSceneCount);
                s.currentTest = s.lastTest = test;
                if (!problem.empty()) problem += "; running test " + std::to_string(test);
                break;
            case 'W':
                problem = support::valueProblem(token, next, kMinWindowSide, kMaxWindowSide);
                readBounded(next, s.requestedWidth, kMinWindowSide, kMaxWindowSide);
                s.windowed = true;
                if (!problem.empty()) problem += "; using " + std::to_string(s.requestedWidth);
                break;
            default: break;
        }
        if (!problem.empty() && !use.value[i]) use.notes.push_back(problem);
    }
}

// P1 to P4: the window in a corner of the screen, for the requested size.
void placeWindow(D3DTestState& s, int corner) {
    const int belowY = s.screenHeight - s.requestedHeight - 35;
    const int rightX = s.screenWidth - s.requestedWidth;
    const bool right = corner == 3 || corner == 4;
    const bool bottom = corner == 2 || corner == 4;
    s.windowX = right && rightX > 0 ? rightX : 0;
    s.windowY = bottom && belowY > 0 ? belowY : 0;
}

// The second pass: keywords known by their first two or three characters,
// in any case.
void readWordKeywords(D3DTestState& s, char (*typedTokens)[kTokenSize], TokenUse& use) {
    static const char* const fileKeys[5] = {"F1", "F2", "F3", "F4", "F5"};
    static const char* const cornerKeys[4] = {"P1", "P2", "P3", "P4"};
    for (int i = 0; i < s.tokenCount; ++i) {
        const char* token = s.commandTokens[i];
        const bool hasNext = i + 1 < s.tokenCount;
        for (int f = 0; f < 5; ++f) {
            if (strncasecmp(token, fileKeys[f], 2) != 0) continue;
            if (!hasNext) {
                use.lacksValue[i] = true;
                continue;
            }
            boundedCopy(s.textureNames[f], sizeof s.textureNames[f], typedTokens[i + 1]);
            use.read[i] = use.read[i + 1] = true;
        }
        for (int p = 0; p < 4; ++p)
            if (strncasecmp(token, cornerKeys[p], 2) == 0) {
                placeWindow(s, p + 1);
                use.read[i] = true;
            }
        if (strncasecmp(token, "NOH", 3) == 0) {
            s.headerWanted = 0;
            use.read[i] = true;
        }
        if (strncasecmp(token, "NOC", 3) == 0) {
            s.detailsWanted = 0;
            use.read[i] = true;
        }
    }
}

}  // namespace

std::string commandLineText(int argc, const char* const* argv) {
    return support::joinCommandLine(argc, argv, kCommandSize - 1);
}

std::vector<std::string> commandLineWarnings(int argc, const char* const* argv) {
    auto probe = std::make_unique<D3DTestState>();
    return support::commandLineNotes(argc, argv, kCommandSize - 1,
                                     parseCommandLine(*probe, commandLineText(argc, argv).c_str(),
                                                      kProgramDescription.name));
}

std::vector<std::string> parseCommandLine(D3DTestState& s, const char* commandLine, const char* program) {
    char typedTokens[kMaxTokens][kTokenSize] = {};
    readTokens(s, commandLine, typedTokens);
    s.autoRun = 0;
    TokenUse use(s);
    readLetterKeywords(s, typedTokens, use);
    readWordKeywords(s, typedTokens, use);

    std::vector<std::string> ignored;
    for (int i = 0; i < s.tokenCount; ++i) {
        if (use.read[i] || use.value[i]) continue;
        if (use.lacksValue[i])
            use.notes.push_back(std::string(s.commandTokens[i]) + " has no value after it; ignored");
        else
            ignored.push_back(s.commandTokens[i]);
    }
    if (!ignored.empty()) use.notes.push_back(support::ignoredWordsNote(program, ignored));
    if (countTokens(commandLine) > kMaxTokens)
        use.notes.push_back("the words after the " + std::to_string(kMaxTokens) + "th are ignored");
    return use.notes;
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

void keepWindowOnMonitor(D3DTestState& s, int originX, int originY) {
    s.windowWidth = std::min(s.windowWidth, s.screenWidth);
    s.windowHeight = std::min(s.windowHeight, s.screenHeight);
    s.windowX = originX + std::clamp(s.windowX, 0, s.screenWidth - s.windowWidth);
    s.windowY = originY + std::clamp(s.windowY, 0, s.screenHeight - s.windowHeight);
}

void keepWindowInArea(D3DTestState& s, int x, int y, int width, int height) {
    if (!s.windowed || width <= 0 || height <= 0) return;
    if (s.windowWidth <= width) s.windowX = std::clamp(s.windowX, x, x + width - s.windowWidth);
    if (s.windowHeight <= height) s.windowY = std::clamp(s.windowY, y, y + height - s.windowHeight);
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
