// Helpers for the programs' command lines: the words after the program name
// joined into one text, upper-cased, and numbers read behind keywords.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace support {

// Joins argv[1..argc-1] with single blanks, keeping at most maxLength
// characters; each control character becomes '?'.
std::string joinCommandLine(int argc, const char* const* argv, size_t maxLength);

// Copies at most capacity - 1 characters of text, upper-cased, into out and
// terminates it; returns the length copied.
size_t copyUpperCase(char* out, size_t capacity, const char* text);

// Reads a decimal integer as sscanf's "%d" would: leading white space, an
// optional sign, then digits. Returns false and leaves value alone when no
// digit follows. Values beyond the 32-bit range saturate instead of wrapping.
bool readInteger(const char* text, int32_t& value);

}  // namespace support
