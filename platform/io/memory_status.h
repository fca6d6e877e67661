// The machine's memory figures in bytes: physical memory from MemTotal and
// MemAvailable of /proc/meminfo, the paging-file figures from the commit
// limit (CommitLimit, less Committed_AS for what is still free), and the
// user address space less what the process has mapped (VmSize).
#pragma once
#include <cstdint>
#include <string>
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

// Limits below the machine's memory that this process lives under, in
// bytes (0 where none is set), with what each already holds: the memory
// cgroup's limit (cgroup v2 memory.max, v1 memory.limit_in_bytes, the
// lowest of the process's group and its ancestors) and its usage, the
// address-space limit (RLIMIT_AS) against the mapped size (VmSize), and the
// data limit (RLIMIT_DATA) against the private writable mappings (VmData).
struct MemoryLimits {
    uint64_t cgroupLimit = 0, cgroupUsage = 0;
    uint64_t addressLimit = 0, addressUsed = 0;
    uint64_t dataLimit = 0, dataUsed = 0;
};

// The memory cgroup limit of the process whose /proc/self/cgroup text is
// given, read below root (the file system root, "" for "/"; a test passes a
// tree of its own), and the usage file of the group that sets it. False
// when no limit applies.
bool cgroupMemoryLimit(const std::string& root, std::string_view selfCgroup, uint64_t& limit, std::string& usagePath);
// The usage in bytes a usage file holds (0 when it cannot be read).
uint64_t cgroupUsage(const std::string& usagePath);

// The running process's limits.
MemoryLimits readMemoryLimits();

// The figures from the texts of /proc/meminfo and /proc/self/status, for an
// address space of totalVirtual bytes. Missing fields give zeros.
MemoryFigures memoryFiguresFrom(std::string_view meminfo, std::string_view selfStatus, uint64_t totalVirtual);

// Reads the running machine's figures; a memory cgroup limit below the
// installed memory counts as the physical memory (and what the group has not
// used of it as the free memory), since it is all this process may use.
MemoryFigures readMemoryFigures();

}  // namespace platform
