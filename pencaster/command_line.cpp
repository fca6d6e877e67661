#include "pencaster/command_line.h"

#include <strings.h>

#include "support/command_text.h"
#include "support/log_switches.h"

namespace pencaster {

namespace {

void applySeconds(PencasterState& s, const char* afterKeyword) {
    support::readInteger(afterKeyword, s.testSeconds);
    if (s.testSeconds < 1) {
        s.testSeconds = 1;
        s.passSeconds = 1.0;
    } else if (s.testSeconds < 5) {
        s.passSeconds = s.testSeconds;
    }
    s.skipConfirm = true;
    if (s.testSeconds > 900) s.testSeconds = 900;
}

void setLogSwitches(PencasterState& s, const support::LogSwitches& switches) {
    s.writeHeader = switches.header;
    s.writeResultLine = switches.resultLine;
    s.writeSystemInfo = switches.systemInfo;
    s.skipConfirm = true;
}

}  // namespace

std::string joinCommandLine(int argc, const char* const* argv) {
    return support::joinCommandLine(argc, argv, kCommandTextMax);
}

void readCommandLine(PencasterState& s, const char* commandLine) {
    const size_t length = support::copyUpperCase(s.commandText, sizeof s.commandText, commandLine);

    const char* text = s.commandText;
    for (size_t i = 0; i < length; ++i) {
        const char* at = text + i;
        if (strncasecmp(at, "RUN", 3) == 0) s.skipConfirm = true;
        if (strncasecmp(at, "secs ", 5) == 0) applySeconds(s, at + 5);
        if (const support::LogSwitches* k = support::saveKeywordAt(at)) setLogSwitches(s, *k);
    }
}

void readCommandLine(PencasterState& s, int argc, const char* const* argv) {
    const std::string line = joinCommandLine(argc, argv);
    readCommandLine(s, line.c_str());
}

}  // namespace pencaster
