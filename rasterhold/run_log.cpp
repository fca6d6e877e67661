#include "rasterhold/run_log.h"

namespace rasterhold {

namespace {

// Room for the lines of a DEBUG entry between two flushes, so gathering
// them does not allocate inside a timed span.
constexpr size_t kPendingRoom = 4096;

}  // namespace

bool RunLog::open(const char* name) {
    pending_.clear();
    pending_.reserve(kPendingRoom);
    return support::openRunLog(file_, name);
}

void RunLog::add(const std::string& text) {
    if (file_.isOpen()) pending_ += text;
}

bool RunLog::flush() {
    if (pending_.empty()) return !file_.failed();
    const bool written = file_.write(pending_);
    pending_.clear();
    return written;
}

bool RunLog::close() {
    const bool flushed = flush();
    return file_.close() && flushed;
}

}  // namespace rasterhold
