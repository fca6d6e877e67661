// printf-style formatting into std::string, for the texts the programs
// show and log.
#pragma once
#include <string>

namespace support {

// The formatted text, however long.
std::string formatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Appends the formatted text to out.
void appendFormatted(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace support
