/*
 * Formats printf-style arguments into a std::string through a stack buffer, or directly in the
 * string when the text is too long for it.
 */
#include "support/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace support {

namespace {

void appendV(std::string& out, const char* fmt, va_list args) {
    char buffer[512];
    va_list copy;
    // vsnprintf uses up its list, so the first pass takes a copy and args stays fresh for a
    // second.
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    if (length < 0) return;
    if (static_cast<size_t>(length) < sizeof buffer) {
        out.append(buffer, static_cast<size_t>(length));
        return;
    }
    const size_t start = out.size();
    // The extra byte holds the terminating NUL: appending 600 characters to 10 grows out to 611,
    // then trims to 610.
    out.resize(start + static_cast<size_t>(length) + 1);
    std::vsnprintf(out.data() + start, static_cast<size_t>(length) + 1, fmt, args);
    out.resize(start + static_cast<size_t>(length));
}

}  // namespace

std::string formatText(const char* fmt, ...) {
    std::string out;
    va_list args;
    va_start(args, fmt);
    appendV(out, fmt, args);
    va_end(args);
    return out;
}

void appendFormatted(std::string& out, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    appendV(out, fmt, args);
    va_end(args);
}

}  // namespace support
