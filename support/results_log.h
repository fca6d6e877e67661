// The results log every program appends its block to: opened for appending
// under the name the user gave (or the one file matching it ignoring case),
// each text written and flushed at once, so that a run that ends early still
// leaves what it wrote. Every failure (open, write, flush, close) is kept
// with its reason and reported on standard error once; after a failure
// nothing more is written and close() returns false, so a full disk never
// passes for a completed run.
#pragma once
#include <cstdio>
#include <string>

namespace support {

class ResultsLog {
public:
    // program names the program in the messages ("rasterhold: ...").
    explicit ResultsLog(const char* program);
    ~ResultsLog();
    ResultsLog(const ResultsLog&) = delete;
    ResultsLog& operator=(const ResultsLog&) = delete;

    // Opens name for appending; false (reported) when it cannot be opened.
    bool open(const char* name);
    bool isOpen() const { return file_ != nullptr; }
    // Writes the text and flushes it; false once anything has failed.
    bool write(const std::string& text);
    bool write(const char* text);
    // Flushes and closes; false when this or any earlier call failed. A
    // log that is not open closes as the earlier calls went.
    bool close();

    // The path opened (after the case-insensitive lookup).
    const std::string& path() const { return path_; }
    // The errno of the first failure, 0 when none.
    int error() const { return error_; }
    bool failed() const { return error_ != 0; }
    // The message of the first failure, e.g. "writing to results file
    // VideoLog.txt failed: No space left on device"; empty when none.
    const std::string& failureText() const { return failureText_; }

private:
    void fail(const char* what, int error);

    const char* program_;
    std::FILE* file_ = nullptr;
    std::string path_;
    int error_ = 0;
    std::string failureText_;
};

}  // namespace support
