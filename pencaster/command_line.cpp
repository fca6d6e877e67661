/*
 * Turns the program's arguments into settings in a PencasterState and a list of warnings. The
 * arguments are joined into one line, copied upper-cased into the state, then scanned once from
 * left to right, with each match changing the state at once. Words without a keyword can be
 * reported only after that scan has ended.
 */
#include "pencaster/command_line.h"

#include <strings.h>

#include <memory>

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
        // timedPasses starts one pass per five seconds begun, so a shorter test has a single pass
        // that must fill it: 3 gives one pass of 3 seconds.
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

std::vector<std::string> readCommandLine(PencasterState& s, const char* commandLine) {
    const size_t length = support::copyUpperCase(s.commandText, sizeof s.commandText, commandLine);

    const char* text = s.commandText;
    support::WordUse words(text);
    std::vector<std::string> notes;
    for (size_t i = 0; i < length; ++i) {
        const char* at = text + i;
        bool found = false;
        if (strncasecmp(at, "RUN", 3) == 0) {
            s.skipConfirm = true;
            found = true;
        }
        if (strncasecmp(at, "secs ", 5) == 0) {
            applySeconds(s, at + 5);
            found = true;
            // The number is read from the word after the keyword.
            const std::string problem = words.valueAt(i + 5, "SECS", 1, 900);
            if (!problem.empty()) notes.push_back(problem + "; using " + std::to_string(s.testSeconds));
        }
        if (const support::LogSwitches* k = support::saveKeywordAt(at)) {
            setLogSwitches(s, *k);
            found = true;
        }
        // Marks the word at this offset as used, so noteUnread leaves it out of the warnings.
        if (found) words.keywordAt(i);
    }
    words.noteUnread("pencaster", {"SECS"}, notes);
    return notes;
}

std::vector<std::string> readCommandLine(PencasterState& s, int argc, const char* const* argv) {
    const std::string line = joinCommandLine(argc, argv);
    return readCommandLine(s, line.c_str());
}

std::vector<std::string> commandLineWarnings(int argc, const char* const* argv) {
    // The scan writes into this throwaway state, so asking for warnings changes no settings of the
    // real run.
    auto probe = std::make_unique<PencasterState>();
    return support::commandLineNotes(argc, argv, kCommandTextMax, readCommandLine(*probe, argc, argv));
}

}  // namespace pencaster
