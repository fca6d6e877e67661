#include "rasterhold/command_line.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rasterhold {

std::string joinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
        if (line.size() > kCommandLineMax) break;
    }
    return line.substr(0, kCommandLineMax);
}

void storeCommandLine(RunSettings& settings, const char* commandLine) {
    size_t n = 0;
    for (; commandLine[n] && n < kCommandLineMax; ++n)
        settings.commandLine[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(commandLine[n])));
    settings.commandLine[n] = '\0';
    if (n < 2)
        settings.commandsLine[0] = '\0';
    else
        std::snprintf(settings.commandsLine, sizeof settings.commandsLine, " Commands %s", settings.commandLine);
}

namespace {

// A decimal integer at text (after optional blanks and a sign), as sscanf's
// "%d" reads one; false when there is none. Values beyond int are held at
// its limits.
bool readNumber(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text) return false;
    value = v;
    return true;
}

int clampToInt(long v, int low, int high) { return v < low ? low : v > high ? high : static_cast<int>(v); }

}  // namespace

void parseKeywords(RunSettings& settings) {
    const char* line = settings.commandLine;
    const size_t length = std::strlen(line);
    for (size_t i = 0; i < length; ++i) {
        const char* at = line + i;
        if (strncasecmp(at, "RUNSECS ", 8) == 0) {
            long v = settings.runSecs;
            readNumber(at + 8, v);
            settings.runSecs = clampToInt(v, 1, 900);
        }
        if (strncasecmp(at, "MAXSIZE ", 8) == 0) {
            long v = 0;
            if (readNumber(at + 8, v)) settings.ladderEnd = ladderEndFromMaxSize(clampToInt(v, 1, 512));
        }
        if (strncasecmp(at, "AUT", 3) == 0) settings.autoRun = true;
        if (strncasecmp(at, "NOV", 3) == 0) settings.runVesa = false;
        if (strncasecmp(at, "DEB", 3) == 0) settings.debugLog = true;
        if (strncasecmp(at, "MINT", 4) == 0) settings.minTime = true;
        if (strncasecmp(at, "WRIT", 4) == 0) settings.writeThrough = true;
    }
}

}  // namespace rasterhold
