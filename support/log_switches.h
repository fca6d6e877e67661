// What a Pencaster or Flitterdeck run writes to its log, and the keywords
// that choose it: one table of the SAVE keywords (what each sets and its
// line in --help) and the names the run record gives the switches.
#pragma once
#include <string>

namespace support {

// The parts of a run's log entry: the header, the result line, the system
// information. A run writes all three unless a keyword says otherwise.
struct LogSwitches {
    bool header = true;
    bool resultLine = true;
    bool systemInfo = true;
};

struct SaveKeyword {
    const char* word;  // upper case; matched ignoring case
    LogSwitches sets;
    const char* help;  // its line in --help, after the word
};

// In the order they are tried: "SAVERE" after the "SAVER" it starts with.
inline constexpr SaveKeyword kSaveKeywords[] = {
    {"SAVEHR", {true, true, false}, "log the header and the result line only; unattended"},
    {"SAVER", {false, true, false}, "log the result line only; unattended"},
    {"SAVERE", {false, true, true}, "log the result line and the system information; unattended"},
};

// The switches that the SAVE keywords starting at `at` set: the last row
// of kSaveKeywords that matches there, ignoring case, as if each match were
// applied in turn ("SAVERE" overrides the "SAVER" it starts with); null
// when none matches. Every keyword also makes the run unattended.
const LogSwitches* saveKeywordAt(const char* at);

// The keywords' lines of --help: two blanks, the word in ten columns, a
// blank and its help, a line feed each.
std::string saveKeywordHelp();

// The switches as the run record names its settings.
inline constexpr const char* kHeaderSetting = "write_header";
inline constexpr const char* kResultLineSetting = "write_result_line";
inline constexpr const char* kSystemInfoSetting = "write_system_info";

}  // namespace support
