#include "platform/io/memory_status.h"

#include <fcntl.h>
#include <sys/resource.h>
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

namespace {

// A limit file's value; "max", a missing file and values no machine has
// (v1 writes "unlimited" as about 2^63) mean no limit.
bool readLimitFile(const std::string& path, uint64_t& value) {
    char buf[64];
    const std::string_view text = readProcFile(path.c_str(), buf, sizeof buf - 1);
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (v > (UINT64_MAX - 9) / 10) return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v >= (uint64_t{1} << 60)) return false;
    value = v;
    return true;
}

// The lowest limit of the group at path and its ancestors under mount,
// with the usage file of the group that has it.
bool lowestLimit(const std::string& mount, std::string path, const char* limitName, const char* usageName,
                 uint64_t& limit, std::string& usagePath) {
    bool found = false;
    for (;;) {
        uint64_t v = 0;
        const std::string dir = mount + path;
        if (readLimitFile(dir + "/" + limitName, v) && (!found || v < limit)) {
            limit = v;
            usagePath = dir + "/" + usageName;
            found = true;
        }
        if (path.empty() || path == "/") break;
        const size_t slash = path.find_last_of('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    return found;
}

}  // namespace

bool cgroupMemoryLimit(const std::string& root, std::string_view selfCgroup, uint64_t& limit, std::string& usagePath) {
    bool found = false;
    uint64_t bestLimit = 0;
    std::string bestUsage;
    uint64_t l = 0;
    std::string u;
    auto consider = [&](bool ok) {
        if (ok && (!found || l < bestLimit)) {
            bestLimit = l;
            bestUsage = u;
            found = true;
        }
    };
    while (!selfCgroup.empty()) {
        const size_t end = selfCgroup.find('\n');
        const std::string_view line = selfCgroup.substr(0, end);
        selfCgroup = end == std::string_view::npos ? std::string_view() : selfCgroup.substr(end + 1);
        // "hierarchy-id:controllers:path"
        const size_t first = line.find(':');
        const size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        std::string path(line.substr(second + 1));
        if (!path.empty() && path.back() == '\r') path.pop_back();
        if (controllers.empty()) {
            // cgroup v2, mounted on its own or beside v1 as "unified". Inside a
            // container the group's path may not be visible: the mount's root
            // is then the group.
            for (const char* mount : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
                consider(lowestLimit(root + mount, path, "memory.max", "memory.current", l, u));
                consider(lowestLimit(root + mount, "", "memory.max", "memory.current", l, u));
            }
        } else if (("," + std::string(controllers) + ",").find(",memory,") != std::string::npos) {
            const std::string mount = root + "/sys/fs/cgroup/memory";
            consider(lowestLimit(mount, path, "memory.limit_in_bytes", "memory.usage_in_bytes", l, u));
            consider(lowestLimit(mount, "", "memory.limit_in_bytes", "memory.usage_in_bytes", l, u));
        }
    }
    if (found) {
        limit = bestLimit;
        usagePath = bestUsage;
    }
    return found;
}

uint64_t cgroupUsage(const std::string& usagePath) {
    uint64_t usage = 0;
    readLimitFile(usagePath, usage);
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
    static const CgroupLimit cached = [] {
        CgroupLimit c;
        char text[4096];
        const std::string_view self = readProcFile("/proc/self/cgroup", text, sizeof text);
        c.found = cgroupMemoryLimit("", self, c.limit, c.usagePath);
        return c;
    }();
    return cached;
}

uint64_t softLimit(int resource) {
    struct rlimit r;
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
    const std::string_view s = readProcFile("/proc/self/status", status, sizeof status);
    m.addressLimit = softLimit(RLIMIT_AS);
    m.addressUsed = field(s, "VmSize");
    m.dataLimit = softLimit(RLIMIT_DATA);
    m.dataUsed = field(s, "VmData");
    return m;
}

MemoryFigures readMemoryFigures() {
    char meminfo[8192];
    char status[4096];
    const std::string_view m = readProcFile("/proc/meminfo", meminfo, sizeof meminfo);
    const std::string_view s = readProcFile("/proc/self/status", status, sizeof status);
    MemoryFigures f = memoryFiguresFrom(m, s, support::userAddressSpace());
    const CgroupLimit& cg = processCgroupLimit();
    if (cg.found && cg.limit < f.totalPhysical) {
        const uint64_t usage = cgroupUsage(cg.usagePath);
        f.totalPhysical = cg.limit;
        const uint64_t left = cg.limit > usage ? cg.limit - usage : 0;
        if (left < f.availablePhysical) f.availablePhysical = left;
    }
    return f;
}

}  // namespace platform
