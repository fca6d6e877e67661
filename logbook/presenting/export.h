// Export of stored runs, one row per test result with the run's fields and
// every setup and settings field (nested objects flattened to dotted
// names: "setup.display.server"), as CSV (RFC 4180) or as a JSON array of
// objects with the same keys. A CSV text cell that a spreadsheet would run
// as a formula (=, +, - or @ first) is quoted with an apostrophe in front;
// a cell that reads wholly as a number, also a negative one, stays as it is.
#pragma once
#include <string>
#include <vector>

#include "logbook/storing/store.h"

namespace logbook {

std::vector<std::string> exportColumns(const std::vector<StoredRun>& runs);
std::string exportCsv(const std::vector<StoredRun>& runs);
std::string exportJson(const std::vector<StoredRun>& runs);

}  // namespace logbook
