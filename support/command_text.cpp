#include "support/command_text.h"

#include <cctype>
#include <cstring>

namespace support {

std::string joinCommandLine(int argc, const char* const* argv, size_t maxLength) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
        if (line.size() >= maxLength) break;
    }
    if (line.size() > maxLength) line.resize(maxLength);
    // The text goes into the logs' "Commands" lines: a control character
    // (a tab, a line feed, an escape sequence) would break their layout.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return line;
}

size_t copyUpperCase(char* out, size_t capacity, const char* text) {
    if (capacity == 0) return 0;
    size_t length = std::strlen(text);
    if (length > capacity - 1) length = capacity - 1;
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    out[length] = '\0';
    return length;
}

bool readInteger(const char* text, int32_t& value) {
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    int64_t magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*p - '0');
    }
    if (negative) magnitude = -magnitude;
    if (magnitude > INT32_MAX) magnitude = INT32_MAX;
    if (magnitude < INT32_MIN) magnitude = INT32_MIN;
    value = static_cast<int32_t>(magnitude);
    return true;
}

}  // namespace support
