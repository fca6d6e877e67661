#include "flitterdeck/command_line.h"

#include <strings.h>

#include "support/command_text.h"

namespace flitterdeck {

namespace {

void setLogSwitches(FlitterdeckState& s, bool header, bool resultLine, bool systemInfo) {
    s.writeHeader = header;
    s.writeResultLine = resultLine;
    s.writeSystemInfo = systemInfo;
    s.unattended = true;
}

}  // namespace

void readCommandLine(FlitterdeckState& s, const char* commandLine) {
    const size_t length = support::copyUpperCase(s.commandText, sizeof s.commandText, commandLine);
    for (size_t i = 0; i < length; ++i) {
        const char* at = s.commandText + i;
        if (strncasecmp(at, "secs ", 5) == 0) {
            int32_t seconds = s.testSeconds;
            support::readInteger(at + 5, seconds);
            s.testSeconds = seconds < 1 ? 1 : (seconds > 900 ? 900 : seconds);
        }
        if (strncasecmp(at, "RUN", 3) == 0) s.unattended = true;
        if (strncasecmp(at, "G2", 2) == 0 && s.driverCount >= 2) s.driverIndex = 1;
        if (at[0] == 'T' && at[1] >= '1' && at[1] <= '5') s.firstTest = s.lastTest = at[1] - '1';
        if (strncasecmp(at, "SAVEHR", 6) == 0) setLogSwitches(s, true, true, false);
        if (strncasecmp(at, "SAVER", 5) == 0) setLogSwitches(s, false, true, false);
        if (strncasecmp(at, "SAVERE", 6) == 0) setLogSwitches(s, false, true, true);
    }
}

void readCommandLine(FlitterdeckState& s, int argc, const char* const* argv) {
    const std::string line = support::joinCommandLine(argc, argv, kCommandTextMax);
    readCommandLine(s, line.c_str());
}

}  // namespace flitterdeck
