#include "flitterdeck/command_line.h"

#include <strings.h>

#include "support/command_text.h"
#include "support/log_switches.h"

namespace flitterdeck {

namespace {

void setLogSwitches(FlitterdeckState& s, const support::LogSwitches& switches) {
    s.writeHeader = switches.header;
    s.writeResultLine = switches.resultLine;
    s.writeSystemInfo = switches.systemInfo;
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
        if (const support::LogSwitches* k = support::saveKeywordAt(at)) setLogSwitches(s, *k);
    }
}

void readCommandLine(FlitterdeckState& s, int argc, const char* const* argv) {
    const std::string line = support::joinCommandLine(argc, argv, kCommandTextMax);
    readCommandLine(s, line.c_str());
}

}  // namespace flitterdeck
