/*
 * Turns the text of a log back into entries with result rows, and formats those entries for the
 * viewer's lists. readLogEntries loads the whole file and hands it to findLogEntries, which walks
 * it line by line: a header line opens an entry, and later rows or error lines belong to the entry
 * opened last. Parsing therefore depends on line order.
 */
#include "rasterhold/dialogs/log_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "support/log_format/backend.h"
#include "support/text_lines.h"

namespace rasterhold {

namespace {

// The header line's start: " " and the version title up to the system name.
constexpr const char* kHeaderStart = " BMP Benchmark Version 2.2x for ";

// Accepts a line only if it consists of eight numbers and nothing else. The blank before %n skips
// trailing white space, so end equals the line's length only when nothing follows the eighth
// number; it stays -1 if scanning stops early. %n is not counted in n. On failure r may be partly
// filled.
bool parseRow(const std::string& line, LogResultRow& r) {
    int end = -1;
    const int n = std::sscanf(line.c_str(), " %lf %lf %lf %lf %lf %lf %lf %d %n", &r.mbytes, &r.enlarge, &r.save,
                              &r.load, &r.scrollMsecs, &r.scrollRate, &r.rotate, &r.bitblt, &end);
    return n == 8 && end == static_cast<int>(line.size());
}

// What follows "for 64 bit Linux " (and the Wayland mark of an entry timed
// there) on a header line: the ctime text.
std::string startText(const std::string& line) {
    // The line must begin with kHeaderStart, which findLogEntries checks before calling.
    const char* rest = line.c_str() + std::strlen(kHeaderStart);
    const char* afterSystem = std::strstr(rest, "Linux");
    // Steps over the five letters of "Linux"; without that word the whole rest of the line is
    // kept.
    std::string text = afterSystem ? afterSystem + 5 : rest;
    const std::string_view mark = support::log_format::kWaylandTitleMark;
    if (text.compare(0, mark.size(), mark) == 0) text.erase(0, mark.size());
    if (afterSystem && !text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

std::vector<LogEntry> findLogEntries(const std::string& text) {
    std::vector<LogEntry> entries;
    support::forEachLine(text, [&](std::string_view raw) {
        std::string line(raw);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // rfind with position 0 can match only at the start of the line, so it is a prefix test.
        if (line.rfind(kHeaderStart, 0) == 0) {
            entries.push_back(LogEntry{startText(line), {}, false});
            return;
        }
        // Rows and error lines ahead of the first header have no entry to go to.
        if (entries.empty()) return;
        LogResultRow row;
        if (parseRow(line, row))
            entries.back().rows.push_back(row);
        else if (line.rfind("  ERROR MESSAGE ", 0) == 0)
            entries.back().failed = true;
    });
    return entries;
}

bool readLogEntries(const char* path, std::vector<LogEntry>& entries) {
    // Only a regular file is a log: a named pipe opened without O_NONBLOCK
    // would wait for a writer for ever, a device may never end.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The type is checked on the open descriptor, so it is the type of the very file that is read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
        else if (n == 0) break;
        else if (errno != EINTR) {
            ::close(fd);
            return false;  // a read error
        }
    }
    ::close(fd);
    // The caller's entries are replaced only after a complete read; each failure above leaves them
    // untouched.
    entries = findLogEntries(text);
    return true;
}

std::string entryLabel(const LogEntry& e) {
    char text[160];
    std::snprintf(text, sizeof text, " %s   %zu size%s%s", e.started.c_str(), e.rows.size(),
                  e.rows.size() == 1 ? "" : "s", e.failed ? ", ended by an error" : "");
    return text;
}

std::vector<std::string> resultHeadingLines() {
    // Each %c receives 9, the tab character; seven tabs separate eight columns, the same as in
    // resultRowLine.
    const char* formats[] = {
        "    Input %cEnlarge %c  Save %c   Load %c Scroll %c Scroll  %cRotate %c  Use",
        "    Image %cDisplay %c  Only  %cDisplay %c/Repeat %cOverall  %c90 deg %c Fast",
        "   Mbytes %cSeconds %cSeconds %cSeconds %c  msecs %c MB/Sec %cSeconds %c BitBlt",
    };
    std::vector<std::string> out;
    for (const char* f : formats) {
        char text[160];
        std::snprintf(text, sizeof text, f, 9, 9, 9, 9, 9, 9, 9);
        out.emplace_back(text);
    }
    return out;
}

std::string resultRowLine(const LogResultRow& r) {
    char text[200];
    std::snprintf(text, sizeof text, "%8.2f%c%8.2f%c%8.2f%c%8.2f%c%8.2f%c%8.2f%c%8.2f%c%8d", r.mbytes, 9, r.enlarge, 9,
                  r.save, 9, r.load, 9, r.scrollMsecs, 9, r.scrollRate, 9, r.rotate, 9, r.bitblt);
    return text;
}

}  // namespace rasterhold
