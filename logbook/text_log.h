// Reads the text logs of the four programs, VideoLog.txt and BMPTime.txt, in
// every form they are written: full blocks, header and row only, rows that
// follow an earlier header of the file, row and system lines without a
// header, Trellisor's table and single-test forms with and without header
// and ending, Flitterdeck's error block, Rasterhold's entries with phase
// lines and minimum-time rows, and blocks ended by Escape, an error, a
// closed window or a signal.
//
// Pure functions of the text: nothing is read but the argument. A block
// that cannot be read is reported with its file and line and skipped; the
// blocks around it are read as usual.
#pragma once
#include <string>
#include <string_view>

#include "logbook/model.h"

namespace logbook {

// fileName only names the source in problems and in each run's sourceFile;
// it takes no part in the runs' identities.
ParseResult parseTextLog(std::string_view text, const std::string& fileName);
// The same, handing each run to sink as soon as its block has ended.
void parseTextLog(std::string_view text, const std::string& fileName, const RunSink& sink,
                  std::vector<Problem>& problems);

// The ISO local time of a log's time texts: "22/12/2026 10:26:8" (day,
// month, year, no leading zeros) and ctime's "Tue Dec 22 10:27:55 2026";
// "" when the text is neither.
std::string isoFromDayMonthYear(std::string_view text);
std::string isoFromCtime(std::string_view text);

}  // namespace logbook
