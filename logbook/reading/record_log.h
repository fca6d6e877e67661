// Reads the run records, one JSON object a line, that the programs append
// beside their text logs ("VideoLog.jsonl"). A line that is not such a
// record is reported with its file and line and skipped; the other lines
// are read as usual.
#pragma once
#include <string>
#include <string_view>

#include "logbook/model.h"

namespace logbook {

ParseResult parseRecordLog(std::string_view text, const std::string& fileName);
void parseRecordLog(std::string_view text, const std::string& fileName, const RunSink& sink,
                    std::vector<Problem>& problems);

// One record, already parsed; false with why set when it is not a record.
bool runFromRecord(const nlohmann::json& record, Run& run, std::string& why);

// Whether the text looks like records rather than a text log: its first
// line that is not blank begins with '{'.
bool looksLikeRecords(std::string_view text);
// Whether a log file is read as run records: its name ends in ".jsonl" or
// its text looks like records.
bool isRecordFile(std::string_view path, std::string_view text);

}  // namespace logbook
