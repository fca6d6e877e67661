// The date and time stamp the programs write into their logs:
// "day/month/year hour:minute:second \n", numbers without leading zeros.
#pragma once
#include <cstddef>
#include <ctime>

namespace support {

// Formats the given broken-down time into out (at most size bytes, always
// zero-terminated when size > 0).
void formatLocalTime(char* out, size_t size, const struct tm& when);
// Formats the current local time.
void formatLocalTime(char* out, size_t size);

}  // namespace support
