/*
 * Both functions leave dest untouched when n is zero, as not even the terminator would fit.
 */
#include "trellisor/bounded_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace trellisor {

void boundedCopy(char* dest, size_t n, const char* src) {
    if (n == 0) return;
    const size_t len = strnlen(src, n - 1);
    std::memmove(dest, src, len);
    dest[len] = '\0';
}

void boundedFormat(char* dest, size_t n, const char* format, ...) {
    if (n == 0) return;
    va_list args;
    va_start(args, format);
    // A negative result means formatting failed, so the text is made empty instead of being left
    // half written.
    if (std::vsnprintf(dest, n, format, args) < 0) dest[0] = '\0';
    va_end(args);
}

}  // namespace trellisor
