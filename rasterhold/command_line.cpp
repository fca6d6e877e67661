#include "rasterhold/command_line.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/command_text.h"

namespace rasterhold {

void storeCommandLine(RunSettings& settings, const char* commandLine) {
    const size_t n = support::copyUpperCase(settings.commandLine, sizeof settings.commandLine, commandLine);
    if (n < 2)
        settings.commandsLine[0] = '\0';
    else
        std::snprintf(settings.commandsLine, sizeof settings.commandsLine, " Commands %s", settings.commandLine);
}

namespace {

// The switches: the letters compared and the flag each sets (NOV clears
// runVesa).
struct Switch {
    const char* text;
    size_t length;
    bool RunSettings::*flag;
    bool value;
};
constexpr Switch kSwitches[] = {{"AUT", 3, &RunSettings::autoRun, true},
                                {"NOV", 3, &RunSettings::runVesa, false},
                                {"DEB", 3, &RunSettings::debugLog, true},
                                {"MINT", 4, &RunSettings::minTime, true},
                                {"WRIT", 4, &RunSettings::writeThrough, true}};

}  // namespace

std::vector<std::string> parseKeywords(RunSettings& settings) {
    const char* line = settings.commandLine;
    const size_t length = std::strlen(line);
    support::WordUse words(line);
    std::vector<std::string> notes;
    // The word after a keyword that takes a number (the number is read from
    // it), and what is wrong with it.
    auto valueOf = [&](size_t i, const char* keyword, int32_t lo, int32_t hi) {
        return words.valueAt(i + 8, keyword, lo, hi);
    };
    for (size_t i = 0; i < length; ++i) {
        const char* at = line + i;
        bool found = false;
        // Numbers beyond the 32-bit range come back at its limits, so a huge
        // value ends at the nearest limit here too.
        if (strncasecmp(at, "RUNSECS ", 8) == 0) {
            int32_t v = settings.runSecs;
            support::readInteger(at + 8, v);
            settings.runSecs = std::clamp<int32_t>(v, 1, 900);
            found = true;
            if (const std::string problem = valueOf(i, "RUNSECS", 1, 900); !problem.empty())
                notes.push_back(problem + "; using " + std::to_string(settings.runSecs));
        }
        if (strncasecmp(at, "MAXSIZE ", 8) == 0) {
            int32_t v = 0;
            const bool number = support::readInteger(at + 8, v);
            if (number) settings.ladderEnd = ladderEndFromMaxSize(std::clamp<int32_t>(v, 1, 512));
            found = true;
            if (const std::string problem = valueOf(i, "MAXSIZE", 1, 512); !problem.empty())
                notes.push_back(problem + (number ? "; using " + std::to_string(std::clamp<int32_t>(v, 1, 512))
                                                  : std::string("; ignored")));
        }
        for (const Switch& k : kSwitches)
            if (strncasecmp(at, k.text, k.length) == 0) {
                settings.*k.flag = k.value;
                found = true;
            }
        if (found) words.keywordAt(i);
    }
    words.noteUnread("rasterhold", {"RUNSECS", "MAXSIZE"}, notes);
    return notes;
}

}  // namespace rasterhold
