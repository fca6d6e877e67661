// The calls a null back end received, in order, for the logic tests to
// check. A call repeated back to back (an Escape poll inside a timed loop,
// a line of a frame) is kept once with its count, so a whole run's log
// stays short enough to read and compare.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace platform::null {

class CallLog {
public:
    struct Entry {
        std::string call;
        std::size_t count = 1;
    };

    void add(std::string call);
    const std::vector<Entry>& entries() const { return entries_; }
    // One line a call, "call" or "call x N" for a repeated one.
    std::string text() const;
    // How many calls were exactly `call` (repeats counted).
    std::size_t count(const std::string& call) const;
    // How many calls start with `prefix` (repeats counted).
    std::size_t countStartingWith(const std::string& prefix) const;
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace platform::null
