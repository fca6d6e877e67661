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

void parseKeywords(RunSettings& settings) {
    const char* line = settings.commandLine;
    const size_t length = std::strlen(line);
    for (size_t i = 0; i < length; ++i) {
        const char* at = line + i;
        // Numbers beyond the 32-bit range come back at its limits, so a huge
        // value ends at the nearest limit here too.
        if (strncasecmp(at, "RUNSECS ", 8) == 0) {
            int32_t v = settings.runSecs;
            support::readInteger(at + 8, v);
            settings.runSecs = std::clamp<int32_t>(v, 1, 900);
        }
        if (strncasecmp(at, "MAXSIZE ", 8) == 0) {
            int32_t v = 0;
            if (support::readInteger(at + 8, v))
                settings.ladderEnd = ladderEndFromMaxSize(std::clamp<int32_t>(v, 1, 512));
        }
        if (strncasecmp(at, "AUT", 3) == 0) settings.autoRun = true;
        if (strncasecmp(at, "NOV", 3) == 0) settings.runVesa = false;
        if (strncasecmp(at, "DEB", 3) == 0) settings.debugLog = true;
        if (strncasecmp(at, "MINT", 4) == 0) settings.minTime = true;
        if (strncasecmp(at, "WRIT", 4) == 0) settings.writeThrough = true;
    }
}

}  // namespace rasterhold
