// Copying and formatting into fixed-size text buffers: at most n - 1
// characters are kept and the text is always terminated.
#pragma once
#include <cstddef>

namespace trellisor {

void boundedCopy(char* dest, size_t n, const char* src);
void boundedFormat(char* dest, size_t n, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace trellisor
