/*
 * Folds a call into the last entry when the text is the same, so text and the counting methods
 * work from entries weighted by their counts.
 */
#include "platform/null/call_log.h"

namespace platform::null {

void CallLog::add(std::string call) {
    // Only the last entry is compared, so A, A, B, A is kept as A x 2, B, A and the order
    // survives.
    if (!entries_.empty() && entries_.back().call == call) {
        ++entries_.back().count;
        return;
    }
    entries_.push_back(Entry{std::move(call), 1});
}

std::string CallLog::text() const {
    std::string out;
    for (const Entry& e : entries_) {
        out += e.call;
        if (e.count > 1) out += " x " + std::to_string(e.count);
        out += '\n';
    }
    return out;
}

std::size_t CallLog::count(const std::string& call) const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
        if (e.call == call) n += e.count;
    return n;
}

// A call shorter than the prefix doesn't match; an empty prefix matches every call.
std::size_t CallLog::countStartingWith(const std::string& prefix) const {
    std::size_t n = 0;
    for (const Entry& e : entries_)
        if (e.call.compare(0, prefix.size(), prefix) == 0) n += e.count;
    return n;
}

}  // namespace platform::null
