// The date and time stamps the programs write into their logs: either
// "day/month/year hour:minute:second \n", numbers without leading zeros, or
// the C library's ctime text "Tue Dec 22 10:11:52 2026\n".
#pragma once
#include <cstddef>
#include <ctime>
#include <string>

namespace support {

// Formats the given broken-down time into out (at most size bytes, always
// zero-terminated when size > 0).
void formatLocalTime(char* out, size_t size, const struct tm& when);
// Formats the current local time.
void formatLocalTime(char* out, size_t size);

// The ctime text of the given time, and of now (local time, ending in a
// newline; "\n" alone should the time not be representable).
std::string ctimeText(time_t when);
std::string ctimeNow();

}  // namespace support
