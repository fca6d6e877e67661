/*
 * Finds the group of a process in its cgroup text, then climbs from that group to the root,
 * keeping the lowest limit and the usage file beside it. cgroupMemory makes this climb for v2
 * under two mount points and then for the v1 memory controller, all into one result, so a limit
 * found later replaces an earlier one only when it is lower.
 */
#include "support/cgroup_memory.h"

#include "support/text_lines.h"

namespace support {

std::optional<std::string> cgroupPathFrom(std::string_view text, int version) {
    std::optional<std::string> found;
    forEachLine(text, [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // hierarchy-id:controller-list:path
        const size_t first = line.find(':');
        if (first == std::string_view::npos) return true;
        // Only the first two colons split the line, so the path may contain colons itself.
        const size_t second = line.find(':', first + 1);
        if (second == std::string_view::npos) return true;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (version == 2) {
            // In version 2 the line "0::/a/b" gives "/a/b"; lines with another id or with named
            // controllers are passed over.
            if (id == "0" && controllers.empty()) found = std::string(path);
            return !found;
        }
        size_t pos = 0;
        while (pos <= controllers.size()) {
            size_t comma = controllers.find(',', pos);
            if (comma == std::string_view::npos) comma = controllers.size();
            // Compares whole list entries: "cpu,memory" is tried as "cpu", then "memory", and a
            // longer name that merely contains the word does not match.
            if (controllers.substr(pos, comma - pos) == "memory") {
                found = std::string(path);
                return false;
            }
            pos = comma + 1;
        }
        return true;
    });
    return found;
}

std::optional<uint64_t> cgroupLimitFrom(std::string_view text, bool& ok) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
    // ok separates the two kinds of nullopt: it stays true for a readable "no limit" and turns
    // false for text that is not a number.
    ok = true;
    if (text == "max") return std::nullopt;
    uint64_t value = 0;
    if (text.empty()) ok = false;
    for (char c : text) {
        // The bound is tested before multiplying, so value * 10 + 9 still fits in 64 bits.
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

// Looks at the limit files of the group at path and the groups above it
// under base; found tells whether any of them could be read.
void lowestLimit(const std::string& base, std::string path, const char* limitName, const char* usageName,
                 int version, CgroupMemory& out, bool& found) {
    for (;;) {
        // The root's path is dropped, so its files are looked up directly under base.
        const std::string dir = base + (path == "/" ? "" : path);
        bool ok = false;
        if (const std::optional<std::string> text = readSmallFile(dir + "/" + limitName, 4096)) {
            const auto limit = cgroupLimitFrom(*text, ok);
            if (ok) {
                // Set even when the group has no limit, so the caller can still tell which
                // controller is present.
                found = true;
                // The climb starts at the process's own group, so on equal limits the strict
                // comparison keeps the group nearest to it.
                if (limit && (!out.limit || *limit < *out.limit)) {
                    out.limit = limit;
                    out.usagePath = dir + "/" + usageName;
                    out.version = version;
                }
            }
        }
        if (path.empty() || path == "/") break;
        const size_t slash = path.rfind('/');
        // "/a/b" goes to "/a" and then to "/", where the check above ends the loop after the root
        // has been read.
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
    // With a limit, version already belongs to the group that set it; without one, v2 is preferred
    // if any of its files were readable.
    if (!out.limit) out.version = v2 ? 2 : v1 ? 1 : 0;
    return out;
}

}  // namespace support
