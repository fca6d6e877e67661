/*
 * Builds memory figures and limits from the texts of /proc, the process's resource limits and its
 * memory cgroup. The parsing works on texts handed in, so it can run on made-up input; the read
 * functions fetch the live files into stack buffers and pass them on. The cgroup's limit and usage
 * path are looked up once and shared by both read functions, while usage is read afresh each time.
 * Missing values become 0.
 */
#include "platform/io/memory_status.h"

#include <sys/resource.h>

#include "support/cgroup_memory.h"
#include "support/sysinfo.h"
#include "support/text_lines.h"

namespace platform {

namespace {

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
    // The kernel can commit more than CommitLimit, and an unsigned difference would wrap: with a
    // limit of 8 GiB and 10 GiB committed the result is 0.
    f.availablePaging = f.totalPaging > committed ? f.totalPaging - committed : 0;
    f.totalVirtual = totalVirtual;
    const uint64_t mapped = field(selfStatus, "VmSize");
    f.availableVirtual = totalVirtual > mapped ? totalVirtual - mapped : 0;
    return f;
}

namespace {

// A usage file's byte count, read without allocating.
bool readCountFile(const std::string& path, uint64_t& value) {
    char buf[64];
    const std::string_view text = support::readSmallFile(path.c_str(), buf, sizeof buf - 1);
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    uint64_t v = 0;
    // Stops at the first character that is no digit, normally the newline: "4096\n" gives 4096.
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Checked before multiplying, so v * 10 + 9 always fits. The last few values below 2^64
        // are refused as well, and value is left unchanged.
        if (v > (UINT64_MAX - 9) / 10) return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    value = v;
    return true;
}

}  // namespace

// On false neither limit nor usagePath is written.
bool cgroupMemoryLimit(const std::string& root, std::string_view selfCgroup, uint64_t& limit, std::string& usagePath) {
    const support::CgroupMemory cgroup = support::cgroupMemory(root + "/sys/fs/cgroup", selfCgroup);
    if (!cgroup.limit) return false;
    limit = *cgroup.limit;
    usagePath = cgroup.usagePath;
    return true;
}

uint64_t cgroupUsage(const std::string& usagePath) {
    uint64_t usage = 0;
    readCountFile(usagePath, usage);
    return usage;
}

namespace {

struct CgroupLimit {
    bool found = false;
    uint64_t limit = 0;
    std::string usagePath;
};

// The group and its limit are found once; the usage is read at every sample.
const CgroupLimit& processCgroupLimit() {
    // A function's static is initialised once, even with several threads calling. A later change
    // of the group or its limit is therefore not noticed.
    static const CgroupLimit cached = [] {
        CgroupLimit c;
        char text[4096];
        const std::string_view self = support::readSmallFile("/proc/self/cgroup", text, sizeof text);
        c.found = cgroupMemoryLimit("", self, c.limit, c.usagePath);
        return c;
    }();
    return cached;
}

uint64_t softLimit(int resource) {
    struct rlimit r;
    // A failed query and an unlimited resource both give 0, which MemoryLimits takes as no limit.
    if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<uint64_t>(r.rlim_cur);
}

}  // namespace

MemoryLimits readMemoryLimits() {
    MemoryLimits m;
    const CgroupLimit& cg = processCgroupLimit();
    if (cg.found) {
        m.cgroupLimit = cg.limit;
        m.cgroupUsage = cgroupUsage(cg.usagePath);
    }
    char status[4096];
    const std::string_view s = support::readSmallFile("/proc/self/status", status, sizeof status);
    m.addressLimit = softLimit(RLIMIT_AS);
    m.addressUsed = field(s, "VmSize");
    m.dataLimit = softLimit(RLIMIT_DATA);
    m.dataUsed = field(s, "VmData");
    return m;
}

MemoryFigures readMemoryFigures() {
    char meminfo[8192];
    char status[4096];
    const std::string_view m = support::readSmallFile("/proc/meminfo", meminfo, sizeof meminfo);
    const std::string_view s = support::readSmallFile("/proc/self/status", status, sizeof status);
    MemoryFigures f = memoryFiguresFrom(m, s, support::userAddressSpace());
    const CgroupLimit& cg = processCgroupLimit();
    // Only a limit below the machine's memory replaces the total. Paging and address-space figures
    // stay the machine's.
    if (cg.found && cg.limit < f.totalPhysical) {
        const uint64_t usage = cgroupUsage(cg.usagePath);
        f.totalPhysical = cg.limit;
        const uint64_t left = cg.limit > usage ? cg.limit - usage : 0;
        // Takes the smaller of the two: with a 4 GiB limit and 1 GiB used, 3 GiB is left; if the
        // machine has 6 GiB available the result is 3, if it has 2 the result stays 2.
        if (left < f.availablePhysical) f.availablePhysical = left;
    }
    return f;
}

}  // namespace platform
