// The machine's memory figures in bytes: physical memory from MemTotal and
// MemAvailable of /proc/meminfo, the paging-file figures from the commit
// limit (CommitLimit, less Committed_AS for what is still free), and the
// user address space less what the process has mapped (VmSize).
#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

struct MemoryFigures {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalPaging = 0;
    uint64_t availablePaging = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
};

// The figures from the texts of /proc/meminfo and /proc/self/status, for an
// address space of totalVirtual bytes. Missing fields give zeros.
MemoryFigures memoryFiguresFrom(std::string_view meminfo, std::string_view selfStatus, uint64_t totalVirtual);

// Reads the running machine's figures.
MemoryFigures readMemoryFigures();

}  // namespace platform
