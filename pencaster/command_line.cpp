#include "pencaster/command_line.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace pencaster {

namespace {

// Reads a decimal integer as sscanf's "%d" would: leading white space, an
// optional sign, then digits. Returns false and leaves value alone when no
// digit follows. Values beyond the 32-bit range saturate instead of wrapping.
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

void applySeconds(PencasterState& s, const char* afterKeyword) {
    readInteger(afterKeyword, s.testSeconds);
    if (s.testSeconds < 1) {
        s.testSeconds = 1;
        s.passSeconds = 1.0;
    } else if (s.testSeconds < 5) {
        s.passSeconds = s.testSeconds;
    }
    s.skipConfirm = true;
    if (s.testSeconds > 900) s.testSeconds = 900;
}

void setLogSwitches(PencasterState& s, bool header, bool resultLine, bool systemInfo) {
    s.writeHeader = header;
    s.writeResultLine = resultLine;
    s.writeSystemInfo = systemInfo;
    s.skipConfirm = true;
}

}  // namespace

std::string joinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
        if (line.size() >= kCommandTextMax) break;
    }
    if (line.size() > kCommandTextMax) line.resize(kCommandTextMax);
    return line;
}

void readCommandLine(PencasterState& s, const char* commandLine) {
    size_t length = std::strlen(commandLine);
    if (length > kCommandTextMax) length = kCommandTextMax;
    for (size_t i = 0; i < length; ++i) {
        s.commandText[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(commandLine[i])));
    }
    s.commandText[length] = '\0';

    const char* text = s.commandText;
    for (size_t i = 0; i < length; ++i) {
        const char* at = text + i;
        if (strncasecmp(at, "RUN", 3) == 0) s.skipConfirm = true;
        if (strncasecmp(at, "secs ", 5) == 0) applySeconds(s, at + 5);
        if (strncasecmp(at, "SAVEHR", 6) == 0) setLogSwitches(s, true, true, false);
        if (strncasecmp(at, "SAVER", 5) == 0) setLogSwitches(s, false, true, false);
        if (strncasecmp(at, "SAVERE", 6) == 0) setLogSwitches(s, false, true, true);
    }
}

void readCommandLine(PencasterState& s, int argc, const char* const* argv) {
    const std::string line = joinCommandLine(argc, argv);
    readCommandLine(s, line.c_str());
}

}  // namespace pencaster
