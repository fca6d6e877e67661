#include "flitterdeck/command_line.h"

#include <strings.h>

#include <cctype>
#include <memory>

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

namespace {

// "T" and digits: the form of a test's keyword, also when no test has that number.
bool looksLikeTestWord(const std::string& word) {
    if (word.size() < 2 || word[0] != 'T') return false;
    for (size_t i = 1; i < word.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    return true;
}

}  // namespace

std::vector<std::string> readCommandLine(FlitterdeckState& s, const char* commandLine) {
    const size_t length = support::copyUpperCase(s.commandText, sizeof s.commandText, commandLine);
    const char* text = s.commandText;
    support::WordUse words(text);
    std::vector<std::string> notes;
    for (size_t i = 0; i < length; ++i) {
        const char* at = text + i;
        bool found = false;
        if (strncasecmp(at, "secs ", 5) == 0) {
            int32_t seconds = s.testSeconds;
            support::readInteger(at + 5, seconds);
            s.testSeconds = seconds < 1 ? 1 : (seconds > 900 ? 900 : seconds);
            found = true;
            // The number is read from the word after the keyword.
            const std::string problem = words.valueAt(i + 5, "SECS", 1, 900);
            if (!problem.empty()) notes.push_back(problem + "; using " + std::to_string(s.testSeconds));
        }
        if (strncasecmp(at, "RUN", 3) == 0) s.unattended = found = true;
        if (strncasecmp(at, "G2", 2) == 0) {
            if (s.driverCount >= 2) s.driverIndex = 1;
            found = true;
        }
        if (at[0] == 'T' && at[1] >= '1' && at[1] <= '5') {
            s.firstTest = s.lastTest = at[1] - '1';
            found = true;
        }
        if (const support::LogSwitches* k = support::saveKeywordAt(at)) {
            setLogSwitches(s, *k);
            found = true;
        }
        if (found) words.keywordAt(i);
    }
    // What runs after the whole line is read, since a later T keyword wins.
    const std::string running = s.firstTest == 0 && s.lastTest == kTestCount - 1
                                    ? std::string("running all five")
                                    : "running T" + std::to_string(s.firstTest + 1);
    // A T word that names no test has its own note, also when its first
    // digit was read as a test (T12 runs T1).
    for (size_t w = 0; w < words.count(); ++w) {
        const std::string word = words.word(w);
        if (looksLikeTestWord(word) && !(word.size() == 2 && word[1] >= '1' && word[1] <= '5')) {
            notes.push_back(word + " names no test (T1 to T5); " + running);
            words.markRead(w);
        }
    }
    words.noteUnread("flitterdeck", {"SECS"}, notes);
    return notes;
}

std::vector<std::string> readCommandLine(FlitterdeckState& s, int argc, const char* const* argv) {
    const std::string line = support::joinCommandLine(argc, argv, kCommandTextMax);
    return readCommandLine(s, line.c_str());
}

std::vector<std::string> commandLineWarnings(int argc, const char* const* argv) {
    auto probe = std::make_unique<FlitterdeckState>();
    return support::commandLineNotes(argc, argv, kCommandTextMax, readCommandLine(*probe, argc, argv));
}

}  // namespace flitterdeck
