// Reading BMPTime.txt back for the results viewer: the entries this program
// appended (each starts with the header line that carries its version title
// and start time) and their result lines, and the viewer's text lines.
#pragma once
#include <string>
#include <vector>

namespace rasterhold {

struct LogResultRow {
    double mbytes = 0, enlarge = 0, save = 0, load = 0, scrollMsecs = 0, scrollRate = 0, rotate = 0;
    int bitblt = 0;
};

struct LogEntry {
    std::string started;  // the start time text of the header line
    std::vector<LogResultRow> rows;
    bool failed = false;  // the entry holds an error line
};

// The entries of a log's text, oldest first. Text that is not part of an
// entry of this program is skipped.
std::vector<LogEntry> findLogEntries(const std::string& text);
// The entries of the log file; false when it cannot be read.
bool readLogEntries(const char* path, std::vector<LogEntry>& entries);

// One line of the entry list: the start time and the number of sizes.
std::string entryLabel(const LogEntry& entry);
// The three tab-separated heading lines, and a row under them.
std::vector<std::string> resultHeadingLines();
std::string resultRowLine(const LogResultRow& row);

}  // namespace rasterhold
