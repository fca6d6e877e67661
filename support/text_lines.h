// Lines of small text files: the /proc and /sys files behind the system's
// facts and limits, configuration files, logs read back. The parsers take
// the text (so tests give them texts of their own); the readers fetch it.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace support {

// Calls fn(line) for each line of text, without its line feed (a carriage
// return before it is kept): a last line without a line feed counts, an
// empty text has no lines, and a final line feed makes no empty line after
// it. fn may return bool, false to stop. Returns false when fn stopped.
template <class Fn>
bool forEachLine(std::string_view text, Fn&& fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if constexpr (std::is_void_v<std::invoke_result_t<Fn&, std::string_view>>) {
            fn(line);
        } else if (!fn(line)) {
            return false;
        }
    }
    return true;
}

// Bytes of a small file read at most, unless the caller says otherwise.
constexpr size_t kSmallFileLimit = size_t{16} << 20;

// The text of a small file: up to `limit` bytes of it, the rest left
// unread; a read error ends it with what was read. nullopt when the file
// cannot be opened. A signal during the read does not cut it short.
std::optional<std::string> readSmallFile(const std::string& path, size_t limit = kSmallFileLimit);

// The same without allocating, for figures sampled while a test runs: at
// most `size` bytes into buffer; empty when the file cannot be opened.
std::string_view readSmallFile(const char* path, char* buffer, size_t size);

// readSmallFile, then forEachLine over its text; false when the file cannot
// be opened.
template <class Fn>
bool forEachFileLine(const std::string& path, Fn&& fn, size_t limit = kSmallFileLimit) {
    const std::optional<std::string> text = readSmallFile(path, limit);
    if (!text) return false;
    forEachLine(*text, fn);
    return true;
}

}  // namespace support
