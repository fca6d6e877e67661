// The memory cgroup the running process lives in: which controller (v2 or
// the v1 memory controller) it is under, the lowest memory limit of its
// group and the groups above it, and the usage file of the group that sets
// that limit. Read once by the run records and by Rasterhold's memory
// figures, which then read the usage as it changes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace support {

// The cgroup path of /proc/self/cgroup for the v2 hierarchy ("0::/a/b") or,
// with version 1, of the line naming the memory controller; nullopt when
// there is no such line.
std::optional<std::string> cgroupPathFrom(std::string_view procSelfCgroup, int version);

// A limit file's value: a byte count, or nullopt for "max" (v2) and for the
// v1 "no limit" value (a page-rounded 2^63 - 1, or anything at least 2^62);
// unreadable text is nullopt as well, with ok set false.
std::optional<uint64_t> cgroupLimitFrom(std::string_view text, bool& ok);

struct CgroupMemory {
    int version = 0;                // the controller whose files were found: 2, 1, or 0 when none
    std::optional<uint64_t> limit;  // the lowest limit of the group and its ancestors
    std::string usagePath;          // the usage file of the group that sets it
};

// The memory cgroup of a process whose /proc/self/cgroup text is given, with
// the cgroup file systems mounted at mount (normally /sys/fs/cgroup: v2 there
// or in its "unified" folder, the v1 memory controller in "memory"). Inside a
// container the group's path may not be visible under the mount; the groups
// above it, up to the mount's root, count as well.
CgroupMemory cgroupMemory(const std::string& mount, std::string_view procSelfCgroup);

}  // namespace support
