// Date and time stamps for the logs.
#include "support/local_time.h"

#include <cstdio>

namespace support {

// The month counts from 0 and the year from 1900, so tm_mon 11 and tm_year 126 print as 12 and
// 2026. Text too long for size is cut.
void formatLocalTime(char* out, size_t size, const struct tm& when) {
    if (size == 0) return;
    std::snprintf(out, size, "%d/%d/%d %d:%d:%d \n", when.tm_mday, when.tm_mon + 1, when.tm_year + 1900,
                  when.tm_hour, when.tm_min, when.tm_sec);
}

void formatLocalTime(char* out, size_t size) {
    const time_t now = std::time(nullptr);
    struct tm when{};
    localtime_r(&now, &when);
    formatLocalTime(out, size, when);
}

std::string ctimeText(time_t when) {
    // ctime_r asks for room for at least 26 characters.
    char text[64];
    if (!ctime_r(&when, text)) return "\n";
    return text;
}

std::string ctimeNow() { return ctimeText(std::time(nullptr)); }

}  // namespace support
