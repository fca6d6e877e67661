// The system-information report every program prints with its results: the
// processor as CPUID reports it, its measured clock, the operating-system
// version, architecture and processor count, physical memory and user
// address space, as nine text lines and the numbers behind them.
//
// The lines are built by buildDetails from a PlatformFacts record, which
// holds what the platform reports; readPlatformFacts fills that record on
// Linux, and getDetails joins the two with a clock measurement.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "support/timer.h"

namespace support {

// Indexes of SystemInfo::lines, in print order.
enum SystemInfoLine : int {
    cpuSourceLine,
    cpuLine,
    brandLine,
    featuresLine,
    osSourceLine,
    archLine,
    versionLine,
    memoryLine,
    virtualLine,
};
constexpr int kSystemInfoLines = 9;
constexpr size_t kSystemInfoLineSize = 200;

struct SystemInfo {
    char lines[kSystemInfoLines][kSystemInfoLineSize] = {};  // zero-terminated texts
    char vendorId[16] = " ";      // CPUID leaf 0: 12 characters and a zero word
    char brandString[52] = " ";   // CPUID brand string: 48 characters and a zero word
    int32_t vendorCode = 0;       // 1 GenuineIntel, 2 AuthenticAMD, else unchanged
    uint32_t modelCode = 0;       // leaf 1 EAX
    uint32_t featuresCodeEcx = 0; // leaf 1 ECX
    uint32_t featuresCode = 0;    // leaf 1 EDX
    uint32_t extFeaturesCode = 0; // leaf 0x80000001 EDX (AMD only)
    int32_t processorCount = 0;
    int32_t ramMB = 0;
    int32_t ramFreeMB = 0;
    int32_t virtualMB = 0;
    int32_t virtualFreeMB = 0;
};

struct CpuidRegs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Platform identifiers. The first three are the Windows version record's;
// kPlatformLinux marks facts read from a Linux kernel and distribution.
constexpr uint32_t kPlatformWin32s = 0;
constexpr uint32_t kPlatformWin32Windows = 1;
constexpr uint32_t kPlatformWin32NT = 2;
constexpr uint32_t kPlatformLinux = 100;

// Processor architecture values as reported by the system information record.
constexpr uint16_t kArchitectureIntel = 0;
constexpr uint16_t kArchitectureIA64 = 6;
constexpr uint16_t kArchitectureAMD64 = 9;
constexpr uint16_t kArchitectureUnknown = 0xFFFF;

// What the platform reports about itself: version, processor and memory.
struct PlatformFacts {
    uint32_t platformId = 0;
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;        // on Linux: the kernel's patch level
    char servicePack[128] = {};      // on Linux: the distribution's PRETTY_NAME
    uint32_t processorType = 0;      // 386, 486, 586, 8664, ...
    uint16_t architecture = 0;       // kArchitecture... values
    uint32_t processorCount = 0;
    std::function<CpuidRegs(uint32_t leaf)> cpuid;  // the CPUID instruction
    uint64_t totalPhysical = 0;      // bytes
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;       // user-mode address space, bytes
    uint64_t availableVirtual = 0;
    bool byteCounts32 = false;       // counts come from a 32-bit record
};

// Whole megabytes of a byte count: bytes / 2^20 + 0.9, truncated, so a
// machine a few hundred kilobytes short of 512 MB reports 512.
int32_t toMegabytes(uint64_t bytes);
// The same for the 32-bit build's 32-bit byte counts.
int32_t toMegabytes32(uint32_t bytes);

// Fills every line and number of info from facts. measureMHz is called once,
// unless the processor is an 80386 or 80486, which are not measured.
void buildDetails(SystemInfo& info, const PlatformFacts& facts,
                  const std::function<int32_t()>& measureMHz);

// Reads the running machine's facts: uname, /etc/os-release, sysconf,
// /proc/meminfo, /proc/self/status and the CPUID instruction.
PlatformFacts readPlatformFacts();

// Rebuilds info for this machine, measuring the clock with timer. Must run
// outside any timed section, since the measurement restarts the timer.
void getDetails(SystemInfo& info, TimerState& timer);

// Parsers for the Linux sources, apart from the file reading so that odd
// contents can be checked directly. None of them fails: what cannot be read
// gives zeros or an empty text.

// The user address space a process of this build can have: 47 bits on
// x86-64 (48 on other 64-bit machines), 4 GB for a 32-bit process, or less
// where an address-space limit (RLIMIT_AS) is set.
uint64_t userAddressSpace();
// The same from its parts: the architecture's space and the soft limit
// (RLIM_INFINITY for none).
uint64_t userAddressSpace(uint64_t architectureSpace, uint64_t softLimit);

// "6.1.0-18-amd64" -> 6, 1, 0. Missing parts are 0.
void parseKernelRelease(const char* release, uint32_t& major, uint32_t& minor, uint32_t& patch);
// The PRETTY_NAME value of an os-release text, quotes and escapes removed,
// truncated to size - 1 characters; empty when absent.
void parsePrettyName(std::string_view osRelease, char* out, size_t size);
// The value of a "Key:   123 kB" line of /proc/meminfo or /proc/self/status
// in bytes; found is false when the key is missing or has no number.
uint64_t parseKilobyteField(std::string_view text, std::string_view key, bool& found);

}  // namespace support
