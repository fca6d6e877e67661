#include "support/cgroup_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace support {

std::optional<std::string> cgroupPathFrom(std::string_view text, int version) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // hierarchy-id:controller-list:path
        const size_t first = line.find(':');
        if (first == std::string_view::npos) continue;
        const size_t second = line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (version == 2) {
            if (id == "0" && controllers.empty()) return std::string(path);
            continue;
        }
        size_t pos = 0;
        while (pos <= controllers.size()) {
            size_t comma = controllers.find(',', pos);
            if (comma == std::string_view::npos) comma = controllers.size();
            if (controllers.substr(pos, comma - pos) == "memory") return std::string(path);
            pos = comma + 1;
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> cgroupLimitFrom(std::string_view text, bool& ok) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    ok = true;
    if (text == "max") return std::nullopt;
    uint64_t value = 0;
    if (text.empty()) ok = false;
    for (char c : text) {
        if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) {
            ok = false;
            break;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!ok) return std::nullopt;
    // cgroup v1 reports "no limit" as the largest page-aligned signed value.
    if (value >= (uint64_t{1} << 62)) return std::nullopt;
    return value;
}

namespace {

// A small file's text; false when it cannot be opened.
bool readSmallFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[256];
    text.clear();
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;  // a signal; the file is read on
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > 4096) break;
    }
    ::close(fd);
    return true;
}

// Looks at the limit files of the group at path and the groups above it
// under base; found tells whether any of them could be read.
void lowestLimit(const std::string& base, std::string path, const char* limitName, const char* usageName,
                 int version, CgroupMemory& out, bool& found) {
    std::string text;
    for (;;) {
        const std::string dir = base + (path == "/" ? "" : path);
        bool ok = false;
        if (readSmallFile(dir + "/" + limitName, text)) {
            const auto limit = cgroupLimitFrom(text, ok);
            if (ok) {
                found = true;
                if (limit && (!out.limit || *limit < *out.limit)) {
                    out.limit = limit;
                    out.usagePath = dir + "/" + usageName;
                    out.version = version;
                }
            }
        }
        if (path.empty() || path == "/") break;
        const size_t slash = path.rfind('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

}  // namespace

CgroupMemory cgroupMemory(const std::string& mount, std::string_view procSelfCgroup) {
    CgroupMemory out;
    bool v2 = false, v1 = false;
    if (auto path = cgroupPathFrom(procSelfCgroup, 2))
        for (const std::string& base : {mount, mount + "/unified"})
            lowestLimit(base, *path, "memory.max", "memory.current", 2, out, v2);
    if (auto path = cgroupPathFrom(procSelfCgroup, 1))
        lowestLimit(mount + "/memory", *path, "memory.limit_in_bytes", "memory.usage_in_bytes", 1, out, v1);
    if (!out.limit) out.version = v2 ? 2 : v1 ? 1 : 0;
    return out;
}

}  // namespace support
