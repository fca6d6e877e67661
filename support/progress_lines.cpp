/*
 * Composes and prints the line that announces a test. The caller asks stdoutIsTerminal first,
 * since printProgressLine itself writes wherever standard output leads.
 */
#include "support/progress_lines.h"

#include <unistd.h>

#include <cstdio>

#include "support/text_format.h"

namespace support {

bool stdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

std::string durationText(long seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds >= 3600) {
        // Whole minutes first, so seconds drop out: 3725 s gives 62 minutes, told as "1 h 2 min".
        const long minutes = seconds / 60;
        if (minutes % 60 == 0) return formatText("%ld h", minutes / 60);
        return formatText("%ld h %ld min", minutes / 60, minutes % 60);
    }
    if (seconds >= 60) {
        if (seconds % 60 == 0) return formatText("%ld min", seconds / 60);
        return formatText("%ld min %ld s", seconds / 60, seconds % 60);
    }
    return formatText("%ld s", seconds);
}

std::string testStartLine(std::string_view program, int k, int n, std::string_view name, long seconds) {
    // The views need not be zero-terminated, hence the explicit lengths.
    return formatText("%.*s: test %d of %d, %.*s, %s\n", static_cast<int>(program.size()), program.data(), k, n,
                      static_cast<int>(name.size()), name.data(), durationText(seconds).c_str());
}

void printProgressLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    // Flushed so that the line shows before the test starts, whatever the buffering.
    std::fflush(stdout);
}

}  // namespace support
