// BMPTime.txt while a run has it open. The run's text is gathered here and
// handed to the shared results-log writer at the run's flush points (after
// the entry header, after each result line, and at close with the end
// block), so no file write ever falls inside a timed span; each flush is one
// append. The writer keeps the first failure with its reason and reports it
// on standard error.
#pragma once
#include <string>

#include "support/results_log.h"

namespace rasterhold {

class RunLog {
public:
    // Opens the log for appending (the one file matching the name ignoring
    // case, else a new one); false when it cannot be opened.
    bool open(const char* name);
    bool isOpen() const { return file_.isOpen(); }
    // Gathers text for the next flush; nothing when the log is not open.
    void add(const std::string& text);
    // Writes what was gathered; false once the log could not be written.
    bool flush();
    // Flushes and closes; false when this or any earlier write failed. The
    // file stays locked until release() (support::ResultsLog::close).
    bool close();
    void release() { file_.release(); }

    bool failed() const { return file_.failed(); }
    // The file opened (after the case-insensitive lookup).
    const std::string& path() const { return file_.path(); }
    // The reason of the first failure, e.g. "writing to results file
    // BMPTime.txt failed: No space left on device".
    const std::string& failureText() const { return file_.failureText(); }

private:
    support::ResultsLog file_{"rasterhold"};
    std::string pending_;
};

}  // namespace rasterhold
