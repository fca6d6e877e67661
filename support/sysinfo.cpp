// Building the nine system-information lines from what the platform reports.
#include "support/sysinfo.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace support {

namespace {

// These three texts are print lines in their own right; buildDetails picks between the last two by
// platform.
constexpr char kCpuSourceText[] = "  CPUID and RDTSC Assembly Code";
constexpr char kWindowsSourceText[] = "  Windows GetSystemInfo, GetVersionEx, GlobalMemoryStatus";
constexpr char kLinuxSourceText[] = "  Linux uname, sysconf, /proc/meminfo";

void setLine(SystemInfo& info, SystemInfoLine line, const char* text) {
    // Replaces the whole line, cut to 199 characters and a terminator. The text goes through "%s"
    // so that a percent sign in it is printed as it stands.
    std::snprintf(info.lines[line], kSystemInfoLineSize, "%s", text);
}

// Appends text to a line, cutting it at the line's size.
void appendLine(SystemInfo& info, SystemInfoLine line, const char* text) {
    char* target = info.lines[line];
    // A line is kept zero-terminated, so used is at most 199 and at least one byte is left for the
    // terminator.
    const size_t used = std::strlen(target);
    std::snprintf(target + used, kSystemInfoLineSize - used, "%s", text);
}

// The registers' bytes in memory order, as the processor stores them.
void copyRegisters(char* out, const uint32_t* regs, int count) {
    std::memcpy(out, regs, sizeof(uint32_t) * static_cast<size_t>(count));
}

// OS name text and build text by platform identifier and version.
void versionTexts(const PlatformFacts& facts, char* nameText, size_t nameSize, char* buildText,
                  size_t buildSize) {
    // Both texts start empty because several branches below fill only one of them, or neither.
    nameText[0] = '\0';
    buildText[0] = '\0';
    // The mark is the second character of the service pack text, so " A" with version 4.10 gives "
    // Windows 98 SE ". An empty text gives no mark.
    const char servicePackMark = facts.servicePack[0] != '\0' ? facts.servicePack[1] : '\0';
    switch (facts.platformId) {
        case kPlatformWin32s:
            std::snprintf(nameText, nameSize, " Windows 32s ");
            break;
        case kPlatformWin32Windows:
            // Versions of this family other than 95, 98 and ME get an empty name.
            if (facts.majorVersion == 4 && facts.minorVersion == 0) {
                std::snprintf(nameText, nameSize, " Windows 95 %s",
                              servicePackMark == 'C' || servicePackMark == 'B' ? "OSR2 " : "");
                // Only the low 16 bits are the build on this family; the high half repeats the
                // version. For example 0x040A08AE & 0xFFFF = 0x08AE, printed as 2222. The NT and
                // Linux branches use the whole number.
                std::snprintf(buildText, buildSize, "build %d,",
                              static_cast<int>(facts.buildNumber & 0xFFFF));
            } else if (facts.majorVersion == 4 && facts.minorVersion == 10) {
                std::snprintf(nameText, nameSize, " Windows 98 %s", servicePackMark == 'A' ? "SE " : "");
                std::snprintf(buildText, buildSize, "build %d,",
                              static_cast<int>(facts.buildNumber & 0xFFFF));
            } else if (facts.majorVersion == 4 && facts.minorVersion == 90) {
                std::snprintf(nameText, nameSize, " Windows ME ");
                std::snprintf(buildText, buildSize, " ");
            }
            break;
        case kPlatformWin32NT:
            std::snprintf(nameText, nameSize, " Windows NT ");
            std::snprintf(buildText, buildSize, "build %d,", static_cast<int>(facts.buildNumber));
            break;
        case kPlatformLinux:
            std::snprintf(nameText, nameSize, " Linux ");
            std::snprintf(buildText, buildSize, "build %d,", static_cast<int>(facts.buildNumber));
            break;
        default:
            std::snprintf(nameText, nameSize, " OS? ");
            break;
    }
}

CpuidRegs readCpuid(const PlatformFacts& facts, uint32_t leaf) {
    // Calling an empty std::function would throw, so facts without a cpuid function read as zeros.
    // readProcessor then stops at its first test of leaf 0x80000000.
    return facts.cpuid ? facts.cpuid(leaf) : CpuidRegs{};
}

// Processor vendor, features and brand string from CPUID.
void readProcessor(SystemInfo& info, const PlatformFacts& facts) {
    const CpuidRegs vendor = readCpuid(facts, 0);
    // The vendor text is spread over EBX, EDX, ECX in that order: "Genu", "ineI", "ntel". The
    // fourth word is the zero that terminates vendorId.
    const uint32_t vendorRegs[4] = {vendor.ebx, vendor.edx, vendor.ecx, 0};
    copyRegisters(info.vendorId, vendorRegs, 4);
    if (strncasecmp(info.vendorId, "GenuineIntel", 12) == 0) info.vendorCode = 1;
    if (strncasecmp(info.vendorId, "AuthenticAMD", 12) == 0) info.vendorCode = 2;

    const CpuidRegs model = readCpuid(facts, 1);
    info.modelCode = model.eax;
    info.featuresCodeEcx = model.ecx;
    info.featuresCode = model.edx;

    // Leaf 0x80000000 returns the highest extended leaf in EAX. A smaller value means there are
    // none, and brandString and extFeaturesCode keep what they held.
    if (readCpuid(facts, 0x80000000).eax < 0x80000000) return;
    if (info.vendorCode == 2) info.extFeaturesCode = readCpuid(facts, 0x80000001).edx;
    if (info.vendorCode != 1 && info.vendorCode != 2) return;
    // The brand string takes leaves 0x80000002 to 0x80000004, so the last of them must exist
    // before any is read.
    if (readCpuid(facts, 0x80000000).eax < 0x80000004) return;
    // Three leaves of four registers fill 12 words, 48 characters. The 13th word stays zero and
    // terminates the string, and the 52 bytes fill brandString exactly.
    uint32_t brandRegs[13] = {};
    for (uint32_t leaf = 0; leaf < 3; ++leaf) {
        const CpuidRegs part = readCpuid(facts, 0x80000002 + leaf);
        brandRegs[leaf * 4 + 0] = part.eax;
        brandRegs[leaf * 4 + 1] = part.ebx;
        brandRegs[leaf * 4 + 2] = part.ecx;
        brandRegs[leaf * 4 + 3] = part.edx;
    }
    copyRegisters(info.brandString, brandRegs, 13);
}

const char* architectureText(uint16_t architecture) {
    // The named texts end in a comma and a blank because buildDetails appends the processor count
    // to them.
    switch (architecture) {
        case kArchitectureUnknown: return "  Unknown processor architecture, ";
        case kArchitectureIntel: return "  Intel processor architecture, ";
        case kArchitectureIA64: return "  IA64 processor architecture, ";
        case kArchitectureAMD64: return "  AMD64 processor architecture, ";
        default: return "  ";
    }
}

}  // namespace

int32_t toMegabytes(uint64_t bytes) {
    // Truncated to 64 bits first; anything beyond 2^31 MB wraps in 32 bits.
    return static_cast<int32_t>(static_cast<int64_t>(static_cast<double>(bytes) / 1048576.0 + 0.9));
}

int32_t toMegabytes32(uint32_t bytes) {
    // The largest input, 2^32 - 1 bytes, gives 4096, so the result always fits.
    return static_cast<int32_t>(static_cast<double>(bytes) / 1048576.0 + 0.9);
}

// The version, memory and source lines are written for any processor; the CPUID fields, clock and
// processor count only in the last branch below. On an 80386 or 80486 those numbers keep their
// earlier values, so a reused info still holds the previous ones.
void buildDetails(SystemInfo& info, const PlatformFacts& facts,
                  const std::function<int32_t()>& measureMHz) {
    char nameText[64];
    char buildText[32];
    versionTexts(facts, nameText, sizeof nameText, buildText, sizeof buildText);
    // Version 6.1.0 on Linux with the service pack text "NAME" gives "  Linux  Version 6.1, build
    // 0, NAME". The precision stops reading at 127 characters, even if the array has no
    // terminator.
    std::snprintf(info.lines[versionLine], kSystemInfoLineSize, " %s Version %d.%d, %s %.*s", nameText,
                  static_cast<int>(facts.majorVersion), static_cast<int>(facts.minorVersion), buildText,
                  static_cast<int>(sizeof facts.servicePack - 1), facts.servicePack);

    // Both lines are reset here because appendLine adds to what is there; without this a second
    // call on the same info would lengthen the features line.
    setLine(info, archLine, "  ");
    setLine(info, featuresLine, "  ");

    // An 80386 or 80486 has no CPUID and time-stamp counter worth asking:
    // only its type is reported, and brandLine keeps what it held.
    if (facts.processorType == 386) {
        setLine(info, cpuLine, "  CPU Type 80386");
    } else if (facts.processorType == 486) {
        setLine(info, cpuLine, "  CPU Type 80486");
    } else {
        readProcessor(info, facts);

        info.processorCount = static_cast<int32_t>(facts.processorCount);
        char clockText[32];
        // Without a measuring function the clock is reported as 0 MHz.
        const int32_t mhz = measureMHz ? measureMHz() : 0;
        std::snprintf(clockText, sizeof clockText, " %d MHz", static_cast<int>(mhz));

        // Has to come before the count is appended, since setLine replaces the line. The two
        // together read, for example, "  AMD64 processor architecture, 8 CPUs ".
        setLine(info, archLine, architectureText(facts.architecture));

        // The brand string from its first non-blank character; at most 49
        // characters are skipped (the 49th is the terminating zero word).
        size_t start = 0;
        while (start < 49 && info.brandString[start] == ' ') ++start;
        std::snprintf(info.lines[brandLine], kSystemInfoLineSize, "  %s Measured%s",
                      info.brandString + start, clockText);

        // A count of 0, meaning unknown, adds nothing to the line.
        if (info.processorCount == 1) {
            appendLine(info, archLine, "1 CPU ");
        } else if (info.processorCount > 1) {
            char countText[24];
            std::snprintf(countText, sizeof countText, "%d CPUs ", static_cast<int>(info.processorCount));
            appendLine(info, archLine, countText);
        }

        // MMX, SSE and SSE2 are bits of leaf 1 EDX, SSE3 is bit 0 of leaf 1 ECX. readProcessor
        // must have run first.
        appendLine(info, featuresLine, (info.featuresCode & (1u << 23)) ? "Has MMX, " : "No MMX, ");
        appendLine(info, featuresLine, (info.featuresCode & (1u << 25)) ? "Has SSE, " : "No SSE, ");
        appendLine(info, featuresLine, (info.featuresCode & (1u << 26)) ? "Has SSE2, " : "No SSE2, ");
        appendLine(info, featuresLine, (info.featuresCodeEcx & 1u) ? "Has SSE3, " : "No SSE3, ");
        appendLine(info, featuresLine,
                   info.vendorCode == 2 && (info.extFeaturesCode & (1u << 31)) ? "Has 3DNow, " : "No 3DNow,");
        // "%8.8X" prints eight digits with leading zeros, so 0x306A9 shows as 000306A9.
        std::snprintf(info.lines[cpuLine], kSystemInfoLineSize, "  CPU %s, Features Code %8.8X, Model Code %8.8X",
                      info.vendorId, info.featuresCode, info.modelCode);
    }

    if (facts.byteCounts32) {
        // The casts keep the low 32 bits. readPlatformFacts has already capped its counts, so they
        // lose nothing there; larger counts from another source would wrap.
        info.ramMB = toMegabytes32(static_cast<uint32_t>(facts.totalPhysical));
        info.ramFreeMB = toMegabytes32(static_cast<uint32_t>(facts.availablePhysical));
        info.virtualMB = toMegabytes32(static_cast<uint32_t>(facts.totalVirtual));
        info.virtualFreeMB = toMegabytes32(static_cast<uint32_t>(facts.availableVirtual));
    } else {
        info.ramMB = toMegabytes(facts.totalPhysical);
        info.ramFreeMB = toMegabytes(facts.availablePhysical);
        info.virtualMB = toMegabytes(facts.totalVirtual);
        info.virtualFreeMB = toMegabytes(facts.availableVirtual);
    }
    std::snprintf(info.lines[memoryLine], kSystemInfoLineSize, "  Memory %d MB, Free %d MB",
                  static_cast<int>(info.ramMB), static_cast<int>(info.ramFreeMB));
    std::snprintf(info.lines[virtualLine], kSystemInfoLineSize, "  User Virtual Space %d MB, Free %d MB",
                  static_cast<int>(info.virtualMB), static_cast<int>(info.virtualFreeMB));

    setLine(info, cpuSourceLine, kCpuSourceText);
    setLine(info, osSourceLine, facts.platformId == kPlatformLinux ? kLinuxSourceText : kWindowsSourceText);
}

}  // namespace support
