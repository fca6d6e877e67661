// The system-information lines built from chosen platform facts, the
// megabyte rounding, the Linux parsers, and one report of this machine.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "support/sysinfo.h"

namespace {

using namespace support;

constexpr uint64_t kKB = 1024;
constexpr uint64_t kMB = 1024 * kKB;
constexpr uint64_t kGB = 1024 * kMB;

// A machine as the test describes it; facts() turns it into the platform
// record with a CPUID that answers like a processor of that kind.
struct Machine {
    uint32_t platformId = kPlatformWin32NT;
    uint32_t major = 5, minor = 1, build = 2600;
    std::string servicePack = "Service Pack 3";
    uint32_t processorType = 586;
    uint16_t architecture = kArchitectureIntel;
    uint32_t processorCount = 2;
    std::string vendor = "GenuineIntel";
    // In the order eax, ebx, ecx, edx. The first becomes the Model Code and the last the Features
    // Code of the CPU line; ecx carries the SSE3 bit.
    CpuidRegs leaf1{0x000006FB, 0x00020800, 0x0000E3BD, 0xBFEBFBFF};
    // A value below 0x80000000 describes a processor without extended leaves, and cpuid() then
    // answers none of them.
    uint32_t maxExtendedLeaf = 0x80000008;
    uint32_t extendedEdx = 0;
    // Padded in front to fill all 48 bytes that CPUID has for a brand. The expected line shows it
    // without those blanks.
    std::string brand = "               Intel(R) Pentium(R) 4 CPU 2.80GHz";  // 48 characters
    // Just under 512 MB, yet shown as 512: 511.7 plus 0.9 is 612.6 hundredths short of nothing but
    // the whole part, 512.
    uint64_t totalPhysical = 512 * kMB - 300 * kKB, availablePhysical = 300 * kMB;
    uint64_t totalVirtual = 2 * kGB - 128 * kKB, availableVirtual = 2000000000;
    bool byteCounts32 = true;
    int32_t mhz = 2400;

    PlatformFacts facts() const {
        PlatformFacts f;
        f.platformId = platformId;
        f.majorVersion = major;
        f.minorVersion = minor;
        f.buildNumber = build;
        std::snprintf(f.servicePack, sizeof f.servicePack, "%s", servicePack.c_str());
        f.processorType = processorType;
        f.architecture = architecture;
        f.processorCount = processorCount;
        f.totalPhysical = totalPhysical;
        f.availablePhysical = availablePhysical;
        f.totalVirtual = totalVirtual;
        f.availableVirtual = availableVirtual;
        f.byteCounts32 = byteCounts32;
        // Captures a copy of the machine, so the facts stay usable after the Machine they came
        // from has changed or gone.
        f.cpuid = [m = *this](uint32_t leaf) { return m.cpuid(leaf); };
        return f;
    }

    // Answers from the members above. A leaf that is not modelled gives the registers as CpuidRegs
    // initialises them.
    CpuidRegs cpuid(uint32_t leaf) const {
        CpuidRegs r;
        if (leaf == 0) {
            r.eax = 1;
            // CPUID spreads the vendor over ebx, edx and ecx, in that order: Genu, ineI, ntel.
            // Twelve bytes are read, so a vendor string must have at least twelve characters.
            std::memcpy(&r.ebx, vendor.data(), 4);
            std::memcpy(&r.edx, vendor.data() + 4, 4);
            std::memcpy(&r.ecx, vendor.data() + 8, 4);
        } else if (leaf == 1) {
            r = leaf1;
        } else if (leaf == 0x80000000) {
            r.eax = maxExtendedLeaf;
        } else if (leaf >= 0x80000001 && leaf <= maxExtendedLeaf && maxExtendedLeaf >= 0x80000000) {
            if (leaf == 0x80000001) r.edx = extendedEdx;
            if (leaf >= 0x80000002 && leaf <= 0x80000004) {
                // Zero-filled, so a brand shorter than 48 characters ends in zero bytes.
                char part[48] = {};
                std::memcpy(part, brand.data(), brand.size() < 48 ? brand.size() : 48);
                // Each of the three leaves carries 16 bytes: 0x80000003 gives bytes 16 to 31.
                // Copying over the whole struct relies on its four registers lying in the order
                // eax, ebx, ecx, edx.
                std::memcpy(&r, part + (leaf - 0x80000002) * 16, 16);
            }
        }
        return r;
    }
};

using Lines = std::array<const char*, kSystemInfoLines>;

// The lines of the unchanged Machine; a case lists only the lines it changes.
const Lines kBaseLines = {
    "  CPUID and RDTSC Assembly Code",
    "  CPU GenuineIntel, Features Code BFEBFBFF, Model Code 000006FB",
    "  Intel(R) Pentium(R) 4 CPU 2.80GHz Measured 2400 MHz",
    "  Has MMX, Has SSE, Has SSE2, Has SSE3, No 3DNow,",
    "  Windows GetSystemInfo, GetVersionEx, GlobalMemoryStatus",
    "  Intel processor architecture, 2 CPUs ",
    "  Windows NT  Version 5.1, build 2600, Service Pack 3",
    "  Memory 512 MB, Free 300 MB",
    "  User Virtual Space 2048 MB, Free 1908 MB",
};

// One row of the table: a change to the standard machine and the lines that differ because of it.
// Array elements left out of expected become nullptr, so a row can stop after its last changed
// line.
struct DetailsCase {
    const char* name;
    std::function<void(Machine&)> change;
    Lines expected;                   // nullptr: as in kBaseLines
    bool measured = true;             // measureMHz called once, else never
    const char* earlierBrandLine = nullptr;  // brandLine left by an earlier call
};

const DetailsCase kDetailsCases[] = {
    {"IntelWindowsXP", [](Machine&) {}, {}},
    {"Type386",
     [](Machine& m) { m.processorType = 386; },
     {nullptr, "  CPU Type 80386", "", "  ", nullptr, "  "},
     false},
    {"Type486KeepsEarlierBrandLine",
     [](Machine& m) { m.processorType = 486; },
     {nullptr, "  CPU Type 80486", "  earlier brand Measured 99 MHz", "  ", nullptr, "  "},
     false,
     "  earlier brand Measured 99 MHz"},
    {"OtherVendorGetsNoBrandNorExtendedFeatures",
     [](Machine& m) {
         // The brand and the top bit of extendedEdx are set on purpose: for this vendor neither
         // may show up in the lines. The features word has just bit 23, which is MMX.
         m.vendor = "CyrixInstead";
         m.leaf1 = {0x00000520, 0, 0, 0x00800000};
         m.extendedEdx = 0x80000000;
         m.brand = "Cyrix MediaGX";
     },
     {nullptr, "  CPU CyrixInstead, Features Code 00800000, Model Code 00000520", "   Measured 2400 MHz",
      "  Has MMX, No SSE, No SSE2, No SSE3, No 3DNow,"}},
    {"IntelWithoutExtendedLeavesHasNoBrand",
     [](Machine& m) { m.maxExtendedLeaf = 0x00000002; },
     {nullptr, nullptr, "   Measured 2400 MHz"}},
    {"AMDWith3DNowAnd64BitCounts",
     [](Machine& m) {
         // Bit 31 of extendedEdx is 3DNow, and bit 0 of the third register is SSE3, so all five
         // features are reported.
         m.vendor = "AuthenticAMD";
         m.leaf1 = {0x00020FF0, 0, 0x00000001, 0x078BFBFF};
         m.extendedEdx = 0xE1D3FBFF;
         m.brand = "AMD Athlon(tm) 64 Processor 3200+";
         m.architecture = kArchitectureAMD64;
         m.processorCount = 1;
         // The byte counts here exceed 32 bits. 8192 GB are 8388608 MB, and 100 MB less gives
         // 8388508.
         m.byteCounts32 = false;
         m.totalPhysical = 8 * kGB;
         m.availablePhysical = 6 * kGB;
         m.totalVirtual = 8192 * kGB;
         m.availableVirtual = 8192 * kGB - 100 * kMB;
     },
     {nullptr, "  CPU AuthenticAMD, Features Code 078BFBFF, Model Code 00020FF0",
      "  AMD Athlon(tm) 64 Processor 3200+ Measured 2400 MHz",
      "  Has MMX, Has SSE, Has SSE2, Has SSE3, Has 3DNow, ", nullptr, "  AMD64 processor architecture, 1 CPU ",
      nullptr, "  Memory 8192 MB, Free 6144 MB", "  User Virtual Space 8388608 MB, Free 8388508 MB"}},
    {"UnknownArchitectureAndNoProcessors",
     [](Machine& m) {
         // With a count of zero the line ends after the architecture, without any CPU text.
         m.architecture = kArchitectureUnknown;
         m.processorCount = 0;
     },
     {nullptr, nullptr, nullptr, nullptr, nullptr, "  Unknown processor architecture, "}},
    {"ArchitectureNotInTableWithFourProcessors",
     [](Machine& m) {
         // A number without a table entry adds no architecture text, not even "Unknown"; just the
         // CPU count remains.
         m.architecture = 5;
         m.processorCount = 4;
     },
     {nullptr, nullptr, nullptr, nullptr, nullptr, "  4 CPUs "}},
    {"Windows95OSR2",
     [](Machine& m) {
         m.platformId = kPlatformWin32Windows;
         // On this platform the high half of the build number repeats the version, 4 and 0, and
         // the low half is the build: 0x0457 is 1111.
         m.major = 4, m.minor = 0, m.build = 0x04000457;
         m.servicePack = " B";
     },
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "  Windows 95 OSR2  Version 4.0, build 1111,  B"}},
    {"Windows98SE",
     [](Machine& m) {
         m.platformId = kPlatformWin32Windows;
         // Again just the low half is printed: 0x08AE is 2222. The A in the service pack text is
         // what makes it SE, as the B above makes OSR2.
         m.major = 4, m.minor = 10, m.build = 0x040A08AE;
         m.servicePack = " A ";
     },
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "  Windows 98 SE  Version 4.10, build 2222,  A "}},
    {"WindowsMEHasABlankBuildText",
     [](Machine& m) {
         m.platformId = kPlatformWin32Windows;
         // The low half would be 3000, but the expected line has blanks where the other Windows
         // versions show their build.
         m.major = 4, m.minor = 90, m.build = 0x045A0BB8;
         m.servicePack = "";
     },
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "  Windows ME  Version 4.90,   "}},
    {"UnknownPlatform",
     [](Machine& m) {
         // Neither a system name nor a build text exists for this platform, so the line has OS?
         // and goes from the version straight to the service pack text.
         m.platformId = 3;
         m.major = 6, m.minor = 0;
         m.servicePack = "X";
     },
     {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "  OS?  Version 6.0,  X"}},
    {"Linux",
     [](Machine& m) {
         m.platformId = kPlatformLinux;
         m.major = 6, m.minor = 1, m.build = 44;
         m.servicePack = "Debian GNU/Linux 12 (bookworm)";
         // Not 586, but the CPUID lines are still expected, unlike for 386 and 486.
         m.processorType = 8664;
         m.architecture = kArchitectureAMD64;
         m.processorCount = 4;
         m.byteCounts32 = false;
         m.totalPhysical = 16 * kGB;
         m.availablePhysical = 12000 * kMB;
         // 2 to the power 47 bytes are 2 to the power 27 megabytes, 134217728; the free figure is
         // 4 less.
         m.totalVirtual = uint64_t{1} << 47;
         m.availableVirtual = (uint64_t{1} << 47) - 4 * kMB;
     },
     {nullptr, nullptr, nullptr, nullptr, "  Linux uname, sysconf, /proc/meminfo",
      "  AMD64 processor architecture, 4 CPUs ", "  Linux  Version 6.1, build 44, Debian GNU/Linux 12 (bookworm)",
      "  Memory 16384 MB, Free 12000 MB", "  User Virtual Space 134217728 MB, Free 134217724 MB"}},
};

// googletest finds this by argument-dependent lookup and prints the row's name instead of the raw
// bytes of the struct.
void PrintTo(const DetailsCase& c, std::ostream* os) { *os << c.name; }

class BuildDetails : public testing::TestWithParam<DetailsCase> {};

TEST_P(BuildDetails, BuildsEveryLine) {
    const DetailsCase& c = GetParam();
    Machine machine;
    c.change(machine);
    // cpuid() would silently cut a longer brand, and the row would then test something else than
    // it says.
    ASSERT_LE(machine.brand.size(), 48u);
    SystemInfo info;
    // Must come before buildDetails: the 486 row expects this text to survive the call, whereas
    // the 386 row expects an empty line.
    if (c.earlierBrandLine) std::snprintf(info.lines[brandLine], kSystemInfoLineSize, "%s", c.earlierBrandLine);
    int measurements = 0;
    // The measurement is passed in as a function, so the clock is a fixed number and the calls can
    // be counted.
    buildDetails(info, machine.facts(), [&] {
        ++measurements;
        return machine.mhz;
    });

    for (int line = 0; line < kSystemInfoLines; ++line) {
        const char* expected = c.expected[line] ? c.expected[line] : kBaseLines[line];
        EXPECT_STREQ(info.lines[line], expected) << "line " << line;
    }
    EXPECT_EQ(measurements, c.measured ? 1 : 0);
    // The count is filled in on the same path that measures the clock; for 386 and 486 it keeps
    // its initial 0.
    EXPECT_EQ(info.processorCount, c.measured ? static_cast<int32_t>(machine.processorCount) : 0);
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BuildDetails, testing::ValuesIn(kDetailsCases),
                         [](const testing::TestParamInfo<DetailsCase>& p) { return p.param.name; });

TEST(BuildDetailsVendor, KeepsTheVendorCodeWhenNeitherVendorMatches) {
    Machine amd;
    amd.vendor = "AuthenticAMD";
    amd.extendedEdx = 0x80000000;
    SystemInfo info;
    buildDetails(info, amd.facts(), [] { return 1000; });
    EXPECT_EQ(info.vendorCode, 2);

    Machine other = amd;
    other.vendor = "CentaurHauls";
    // Uses the same info again on purpose. The vendor text is replaced, but the code 2 from the
    // AMD call stays, so callers reusing a SystemInfo cannot take the code as describing the
    // latest vendor.
    buildDetails(info, other.facts(), [] { return 1000; });
    EXPECT_EQ(info.vendorCode, 2);
    EXPECT_STREQ(info.vendorId, "CentaurHauls");
}

// Any remainder of a tenth of a megabyte or more counts as a full one. A tenth is 104857.6 bytes:
// the row with 104856 gives 0, the one with 104858 gives 1. The largest 32-bit count gives 4096.
TEST(ToMegabytes, AddsNineTenthsAndTruncates) {
    struct Row {
        uint64_t bytes;
        int32_t megabytes;
    };
    const Row rows[] = {
        {0, 0},
        {1, 0},
        {kMB / 10 - 1, 0},
        {kMB / 10 + 1, 1},
        {512 * kMB - 300 * kKB, 512},
        {512 * kMB, 512},
        {0xFFFFFFFFu, 4096},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(toMegabytes(row.bytes), row.megabytes) << row.bytes;
        EXPECT_EQ(toMegabytes32(static_cast<uint32_t>(row.bytes)), row.megabytes) << row.bytes;
    }
    EXPECT_EQ(toMegabytes(uint64_t{1} << 47), 134217728);
}

TEST(LinuxParsers, KernelRelease) {
    struct Row {
        const char* release;
        uint32_t major, minor, patch;
    };
    const Row rows[] = {
        {"6.18.44-fc-v4990", 6, 18, 44}, {"6.1.0-18-amd64", 6, 1, 0}, {"5.10", 5, 10, 0},
        {"3..7", 3, 0, 0},               {"odd", 0, 0, 0},             {"", 0, 0, 0},
    };
    for (const Row& row : rows) {
        // Start at 9 so that a number absent from the text must be written as 0 and not merely
        // left alone.
        uint32_t major = 9, minor = 9, patch = 9;
        // Parsing stops at the first gap: "3..7" gives 3, 0, 0, with the 7 not taken as the patch.
        // Text after the third number is ignored.
        parseKernelRelease(row.release, major, minor, patch);
        EXPECT_EQ(major, row.major) << row.release;
        EXPECT_EQ(minor, row.minor) << row.release;
        EXPECT_EQ(patch, row.patch) << row.release;
    }
}

TEST(LinuxParsers, PrettyName) {
    struct Row {
        const char* text;
        const char* name;
    };
    const Row rows[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Arch Linux'\r\n", "Arch Linux"},
        {"PRETTY_NAME=Plain", "Plain"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\o/\"", "Say \"hi\" \\o/"},
        {"#PRETTY_NAME=\"comment\"\nNAME=Only\n", ""},
        {"PRETTY_NAME=\"unterminated", "unterminated"},
        {"", ""},
    };
    for (const Row& row : rows) {
        // Filled beforehand, so a text without the key must clear the buffer.
        char name[128] = "stale";
        // The key has to start its line, which rules out the commented one. Either kind of quote
        // is removed, a backslash escape gives the character after it, and a carriage return at
        // the end is dropped.
        parsePrettyName(row.text, name, sizeof name);
        EXPECT_STREQ(name, row.name) << row.text;
    }
    // Room for five characters and the terminating zero, so the name is cut to "Debia".
    char small[6];
    parsePrettyName("PRETTY_NAME=\"Debian GNU/Linux\"", small, sizeof small);
    EXPECT_STREQ(small, "Debia");
}

TEST(LinuxParsers, KilobyteField) {
    const char* meminfo =
        "MemTotal:       24680656 kB\n"
        "MemFree:\t123 kB\n"
        "MemAvailableX:   5 kB\n"
        "Broken:    kB\n";
    bool found = false;
    // The figure is in kB and the result in bytes, hence the factor 1024. Blanks and a tab are
    // both accepted after the colon.
    EXPECT_EQ(parseKilobyteField(meminfo, "MemTotal", found), 24680656ull * 1024);
    EXPECT_TRUE(found);
    EXPECT_EQ(parseKilobyteField(meminfo, "MemFree", found), 123ull * 1024);
    EXPECT_TRUE(found);
    // The key must match as a whole: MemAvailableX is not MemAvailable. found is still true from
    // the call before, so it has to be reset on failure; the returned 0 alone would not tell
    // absence from a real zero.
    EXPECT_EQ(parseKilobyteField(meminfo, "MemAvailable", found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(parseKilobyteField(meminfo, "Broken", found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(parseKilobyteField("", "MemTotal", found), 0u);
    EXPECT_FALSE(found);
}

TEST(UserAddressSpace, TheArchitectureSpaceUnlessALowerLimitIsSet) {
    const uint64_t space47 = uint64_t{1} << 47, infinity = static_cast<uint64_t>(RLIM_INFINITY);
    EXPECT_EQ(userAddressSpace(space47, infinity), space47);
    EXPECT_EQ(userAddressSpace(space47, uint64_t{8} << 30), uint64_t{8} << 30);
    // The limit of 1 TiB lies above the 4 GiB space, so the space is the answer: the smaller of
    // the two counts.
    EXPECT_EQ(userAddressSpace(uint64_t{1} << 32, uint64_t{1} << 40), uint64_t{1} << 32);
}

TEST(UserAddressSpace, HonoursTheProcessLimit) {
    // In a child, so the limit does not touch the test process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {};
        getrlimit(RLIMIT_AS, &limit);
        // The cast comes first because 6 shifted by 30 does not fit in an int.
        limit.rlim_cur = rlim_t{6} << 30;
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur) limit.rlim_cur = limit.rlim_max;
        const bool set = setrlimit(RLIMIT_AS, &limit) == 0;
        // The child reports through its exit status and leaves by _exit, so it neither runs the
        // remaining tests nor flushes output buffers inherited from the parent.
        _exit(set && userAddressSpace() == static_cast<uint64_t>(limit.rlim_cur) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning just after a normal exit, so WIFEXITED is asked first; a child
    // ended by a signal fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// strncmp stops at the terminating zero, so a text shorter than the prefix simply does not match.
bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The values depend on the computer, so this checks fixed wording, plausible ranges and agreement
// between the lines and the numeric members.
TEST(GetDetails, DescribesThisMachine) {
    SystemInfo info;
    TimerState timer;
    getDetails(info, timer);

    for (int line = 0; line < kSystemInfoLines; ++line) {
        // The lines start with two blanks, so more than two characters means that there is text
        // after them.
        EXPECT_GT(std::strlen(info.lines[line]), 2u) << "line " << line;
    }
    EXPECT_STREQ(info.lines[cpuSourceLine], "  CPUID and RDTSC Assembly Code");
    EXPECT_STREQ(info.lines[osSourceLine], "  Linux uname, sysconf, /proc/meminfo");
    EXPECT_TRUE(startsWith(info.lines[cpuLine], "  CPU ")) << info.lines[cpuLine];
    EXPECT_TRUE(startsWith(info.lines[versionLine], "  Linux  Version ")) << info.lines[versionLine];

    const char* measured = std::strstr(info.lines[brandLine], " Measured ");
    ASSERT_NE(measured, nullptr) << info.lines[brandLine];
    int mhz = 0;
    char unit[8] = {};
    // The width 7 leaves space for the terminating zero in unit.
    ASSERT_EQ(std::sscanf(measured, " Measured %d %7s", &mhz, unit), 2);
    EXPECT_GT(mhz, 0);
    EXPECT_STREQ(unit, "MHz");

    int ramMB = -1, ramFreeMB = -1;
    // The printed figures are read back and compared with the members, so line and number cannot
    // drift apart.
    ASSERT_EQ(std::sscanf(info.lines[memoryLine], "  Memory %d MB, Free %d MB", &ramMB, &ramFreeMB), 2);
    EXPECT_EQ(ramMB, info.ramMB);
    EXPECT_EQ(ramFreeMB, info.ramFreeMB);
    EXPECT_GT(info.ramMB, 0);
    EXPECT_GT(info.ramFreeMB, 0);
    EXPECT_LE(info.ramFreeMB, info.ramMB);
    EXPECT_GT(info.processorCount, 0);
    // Strictly less, because the running process already occupies part of its address space.
    EXPECT_LT(info.virtualFreeMB, info.virtualMB);

#if defined(__x86_64__)
    // These three belong to every x86-64 processor. SSE3 does not, so the prefix ends before it.
    EXPECT_TRUE(startsWith(info.lines[featuresLine], "  Has MMX, Has SSE, Has SSE2, ")) << info.lines[featuresLine];
    EXPECT_TRUE(startsWith(info.lines[archLine], "  AMD64 processor architecture, ")) << info.lines[archLine];
    // The 47-bit user space in megabytes; a lower address space limit on the test process would
    // give a smaller number.
    EXPECT_EQ(info.virtualMB, 134217728);
#endif
    EXPECT_TRUE(startsWith(info.lines[virtualLine], "  User Virtual Space ")) << info.lines[virtualLine];
}

}  // namespace
