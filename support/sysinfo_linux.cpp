// The machine's facts on Linux: kernel version from uname, the distribution
// name from os-release, processors from sysconf, memory from /proc, and the
// processor itself from the CPUID instruction.
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/sysinfo.h"
#include "support/text_lines.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace support {

namespace {

// Reads one unsigned decimal number at text[pos]; pos moves past it.
uint32_t readNumber(const char* text, size_t& pos, bool& any) {
    // The 64-bit value leaves room for one step past the 32-bit limit: 4294967296 is reached, then
    // returned as 4294967295. Later digits are no longer added but are still skipped, so pos ends
    // after the whole number. any tells a real 0 from no digits.
    uint64_t value = 0;
    any = false;
    while (text[pos] >= '0' && text[pos] <= '9') {
        if (value < 0xFFFFFFFFu) value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        any = true;
        ++pos;
    }
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

CpuidRegs processorCpuid(uint32_t leaf) {
    CpuidRegs regs;
#if defined(__i386__) || defined(__x86_64__)
    // Subleaf 0 is passed explicitly, because some leaves also depend on ECX as an input.
    __cpuid_count(leaf, 0, regs.eax, regs.ebx, regs.ecx, regs.edx);
#else
    (void)leaf;  // no CPUID: every leaf reads as zeros
#endif
    return regs;
}

uint64_t capTo32Bits(uint64_t value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : value; }

}  // namespace

void parseKernelRelease(const char* release, uint32_t& major, uint32_t& minor, uint32_t& patch) {
    major = minor = patch = 0;
    if (release == nullptr) return;
    // The three outputs are filled in order through pointers, and reading stops at the first
    // number not followed by a dot: "6.1-rc2" gives 6, 1, 0.
    uint32_t* parts[3] = {&major, &minor, &patch};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        bool any = false;
        *parts[i] = readNumber(release, pos, any);
        if (!any || release[pos] != '.') return;
        ++pos;
    }
}

void parsePrettyName(std::string_view osRelease, char* out, size_t size) {
    if (size == 0) return;
    // Set first so that a text without the key gives an empty name.
    out[0] = '\0';
    constexpr std::string_view key = "PRETTY_NAME=";
    forEachLine(osRelease, [&](std::string_view line) {
        // The key has to start the line, so a commented-out "#PRETTY_NAME=" is not taken.
        if (line.substr(0, key.size()) != key) return;
        std::string_view value = line.substr(key.size());
        // Trailing blanks and a carriage return go first; in an unquoted value they would
        // otherwise become part of the name.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) {
            value.remove_suffix(1);
        }
        // A later assignment wins, as when the file is sourced by a shell.
        size_t used = 0;
        const char quote = !value.empty() && (value[0] == '"' || value[0] == '\'') ? value[0] : '\0';
        // used + 1 < size keeps one byte for the terminator, so a size of 1 gives an empty text.
        for (size_t i = quote ? 1 : 0; i < value.size() && used + 1 < size; ++i) {
            char c = value[i];
            if (quote && c == quote) break;
            // A backslash yields the character after it, which skips the closing-quote test above:
            // "A \"B\"" gives A "B". Within single quotes a backslash is an ordinary character, as
            // in a shell.
            if (quote != '\'' && c == '\\' && i + 1 < value.size()) c = value[++i];
            out[used++] = c;
        }
        out[used] = '\0';
    });
}

uint64_t parseKilobyteField(std::string_view text, std::string_view key, bool& found) {
    found = false;
    uint64_t result = 0;
    forEachLine(text, [&](std::string_view line) {
        // The length test comes first so that line[key.size()] exists. The colon test keeps a key
        // from matching a longer one that begins with it.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') return true;
        size_t pos = key.size() + 1;
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        uint64_t kilobytes = 0;
        bool any = false;
        for (; pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; ++pos) {
            const uint64_t digit = static_cast<uint64_t>(line[pos] - '0');
            // Caps the number at UINT64_MAX / 1024, testing before it multiplies, so that neither
            // this step nor the * 1024 below can overflow.
            kilobytes = kilobytes > (UINT64_MAX / 1024 - digit) / 10 ? UINT64_MAX / 1024 : kilobytes * 10 + digit;
            any = true;
        }
        // A key without a number counts as not found, and the next line is tried.
        if (!any) return true;
        found = true;
        result = kilobytes * 1024;
        return false;
    });
    return result;
}

PlatformFacts readPlatformFacts() {
    PlatformFacts facts;
    facts.platformId = kPlatformLinux;

    utsname names{};
    // If uname fails, the version numbers stay 0.
    if (uname(&names) == 0) {
        parseKernelRelease(names.release, facts.majorVersion, facts.minorVersion, facts.buildNumber);
    }
    std::string osRelease = readSmallFile("/etc/os-release", 1u << 20).value_or("");
    // The second path is tried when the first file is unreadable and also when it is empty.
    if (osRelease.empty()) osRelease = readSmallFile("/usr/lib/os-release", 1u << 20).value_or("");
    parsePrettyName(osRelease, facts.servicePack, sizeof facts.servicePack);

#if defined(__x86_64__)
    facts.processorType = 8664;
    facts.architecture = kArchitectureAMD64;
#elif defined(__i386__)
    facts.processorType = 586;
    facts.architecture = kArchitectureIntel;
#else
    facts.processorType = 0;
    facts.architecture = kArchitectureUnknown;
#endif
    facts.cpuid = processorCpuid;

    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure; that becomes 0, for which buildDetails prints no count.
    facts.processorCount = online > 0 ? static_cast<uint32_t>(online) : 0;

    const std::string meminfo = readSmallFile("/proc/meminfo").value_or("");
    bool found = false;
    facts.totalPhysical = parseKilobyteField(meminfo, "MemTotal", found);
    // found is overwritten by each call, so the fallback below must directly follow this one.
    facts.availablePhysical = parseKilobyteField(meminfo, "MemAvailable", found);
    // Kernels before 3.14 have no MemAvailable; free memory is the nearest.
    if (!found) facts.availablePhysical = parseKilobyteField(meminfo, "MemFree", found);

    // Free user address space is what this process has not mapped.
    facts.totalVirtual = userAddressSpace();
    const uint64_t mapped = parseKilobyteField(readSmallFile("/proc/self/status").value_or(""), "VmSize", found);
    // A limit lowered after memory was mapped can leave mapped above the total; the test gives 0
    // then instead of a wrapped, huge number. Without a VmSize line mapped is 0 and the whole
    // space counts as free.
    facts.availableVirtual = facts.totalVirtual > mapped ? facts.totalVirtual - mapped : 0;

    // The 32-bit build keeps 32-bit byte counts, capped rather than wrapped.
    facts.byteCounts32 = sizeof(void*) == 4;
    // On a machine with 8 GB, wrapping would leave 0 bytes; the cap gives 2^32 - 1, which
    // toMegabytes32 turns into 4096 MB.
    if (facts.byteCounts32) {
        facts.totalPhysical = capTo32Bits(facts.totalPhysical);
        facts.availablePhysical = capTo32Bits(facts.availablePhysical);
        facts.totalVirtual = capTo32Bits(facts.totalVirtual);
        facts.availableVirtual = capTo32Bits(facts.availableVirtual);
    }
    return facts;
}

uint64_t userAddressSpace(uint64_t architectureSpace, uint64_t softLimit) {
    // A limit counts only when it is set and below the architecture's space: 2^30 on x86-64 gives
    // 1 GB, 2^50 changes nothing.
    return softLimit != static_cast<uint64_t>(RLIM_INFINITY) && softLimit < architectureSpace ? softLimit
                                                                                               : architectureSpace;
}

uint64_t userAddressSpace() {
    // The shift needs the 64-bit operand; 1 << 32 would not fit a 32-bit int.
    uint64_t architectureSpace = uint64_t{1} << 32;
    if constexpr (sizeof(void*) == 8) {
#if defined(__x86_64__)
        architectureSpace = uint64_t{1} << 47;
#else
        architectureSpace = uint64_t{1} << 48;
#endif
    }
    struct rlimit limit {};
    // If the limit cannot be read, the process is treated as having none.
    if (getrlimit(RLIMIT_AS, &limit) != 0) return architectureSpace;
    return userAddressSpace(architectureSpace, static_cast<uint64_t>(limit.rlim_cur));
}

void getDetails(SystemInfo& info, TimerState& timer) {
    // The facts are read before the clock is measured, as they are an argument. Capturing timer by
    // reference is enough because buildDetails calls the function before it returns.
    buildDetails(info, readPlatformFacts(), [&timer] { return measureMHz(timer); });
}

}  // namespace support
