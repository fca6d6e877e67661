#include "platform/io/memory_status.h"

#include <fcntl.h>
#include <unistd.h>

#include "support/sysinfo.h"

namespace platform {

namespace {

// Reads a small /proc file into buf without allocating; returns its text.
std::string_view readProcFile(const char* path, char* buf, size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    size_t used = 0;
    while (used < size) {
        const ssize_t n = ::read(fd, buf + used, size - used);
        if (n <= 0) break;
        used += static_cast<size_t>(n);
    }
    ::close(fd);
    return std::string_view(buf, used);
}

uint64_t field(std::string_view text, std::string_view key) {
    bool found = false;
    const uint64_t v = support::parseKilobyteField(text, key, found);
    return found ? v : 0;
}

}  // namespace

MemoryFigures memoryFiguresFrom(std::string_view meminfo, std::string_view selfStatus, uint64_t totalVirtual) {
    MemoryFigures f;
    f.totalPhysical = field(meminfo, "MemTotal");
    f.availablePhysical = field(meminfo, "MemAvailable");
    f.totalPaging = field(meminfo, "CommitLimit");
    const uint64_t committed = field(meminfo, "Committed_AS");
    f.availablePaging = f.totalPaging > committed ? f.totalPaging - committed : 0;
    f.totalVirtual = totalVirtual;
    const uint64_t mapped = field(selfStatus, "VmSize");
    f.availableVirtual = totalVirtual > mapped ? totalVirtual - mapped : 0;
    return f;
}

MemoryFigures readMemoryFigures() {
    char meminfo[8192];
    char status[4096];
    const std::string_view m = readProcFile("/proc/meminfo", meminfo, sizeof meminfo);
    const std::string_view s = readProcFile("/proc/self/status", status, sizeof status);
    return memoryFiguresFrom(m, s, support::userAddressSpace());
}

}  // namespace platform
