#include "support/results_log.h"

#include <cerrno>
#include <cstring>

#include "support/file_names.h"
#include "support/text_format.h"

namespace support {

ResultsLog::ResultsLog(const char* program) : program_(program) {}

ResultsLog::~ResultsLog() {
    if (file_) close();
}

void ResultsLog::fail(const char* what, int error) {
    if (error_ != 0) return;
    error_ = error != 0 ? error : EIO;
    failureText_ = formatText("%s results file %s failed: %s", what, path_.c_str(), std::strerror(error_));
    std::fprintf(stderr, "%s: %s\n", program_, failureText_.c_str());
}

bool ResultsLog::open(const char* name) {
    if (file_) close();
    error_ = 0;
    failureText_.clear();
    path_ = resolveFileName(name);
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_) {
        fail("opening", errno);
        return false;
    }
    return true;
}

bool ResultsLog::write(const char* text) {
    if (!file_ || error_ != 0) return false;
    const size_t length = std::strlen(text);
    if (std::fwrite(text, 1, length, file_) != length) {
        fail("writing to", errno);
        return false;
    }
    if (std::fflush(file_) != 0) {
        fail("writing to", errno);
        return false;
    }
    return true;
}

bool ResultsLog::write(const std::string& text) { return write(text.c_str()); }

bool ResultsLog::close() {
    if (file_) {
        if (std::fflush(file_) != 0) fail("writing to", errno);
        if (std::fclose(file_) != 0) fail("closing", errno);
        file_ = nullptr;
    }
    return error_ == 0;
}

}  // namespace support
