#include "support/text_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace support {

namespace {

// Reads from fd into buffer until it is full, the file ends or a read fails
// (a signal is no failure); returns the bytes read.
size_t readInto(int fd, char* buffer, size_t size) {
    size_t used = 0;
    while (used < size) {
        const ssize_t n = ::read(fd, buffer + used, size - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += static_cast<size_t>(n);
    }
    return used;
}

}  // namespace

std::optional<std::string> readSmallFile(const std::string& path, size_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    // Grown a piece at a time: /proc files give no size to allocate by.
    constexpr size_t kPiece = 4096;
    while (text.size() < limit) {
        const size_t before = text.size();
        const size_t want = std::min(kPiece, limit - before);
        text.resize(before + want);
        const size_t got = readInto(fd, text.data() + before, want);
        text.resize(before + got);
        if (got < want) break;
    }
    ::close(fd);
    return text;
}

std::string_view readSmallFile(const char* path, char* buffer, size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const size_t used = readInto(fd, buffer, size);
    ::close(fd);
    return std::string_view(buffer, used);
}

}  // namespace support
