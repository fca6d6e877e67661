/*
 * Holds the table of test images and picks how far up it a run goes. An end value is one past the
 * last entry used, so 10 means entries up to 9, the 64 MB one. chooseLadderEnd starts from the
 * installed memory and lets the process limits only lower the result, through ladderEndFromRoom.
 * ladderEndFromMaxSize works from a requested size alone.
 */
#include "rasterhold/size_ladder.h"

namespace rasterhold {

constexpr uint32_t kMB = 1048576;

const LadderEntry SizeLadder[kLadderEntries + 1] = {
    {204, 0x1F000, 1, "B204x204.bmp"},
    {288, 0x3D000, 1, "B288x288.bmp"},
    {408, 0x7A000, 1, "B408x408.bmp"},
    {576, 0xF4000, 1, "B576x576.bmp"},
    {816, 2 * kMB, 2, "B816x816.bmp"},
    {1152, 4 * kMB, 4, "B1k1x1k1.bmp"},
    {1632, 8 * kMB, 8, "B1k6x1k6.bmp"},
    {2304, 16 * kMB, 16, "B2k3x2k3.bmp"},
    {3264, 32 * kMB, 32, "B3k2x3k2.bmp"},
    {4608, 64 * kMB, 64, "B4k6x4k6.bmp"},
    {6528, 128 * kMB, 128, "B6k5x6k5.bmp"},
    {9216, 256 * kMB, 256, "B9k2x9k2.bmp"},
    {13056, 512 * kMB, 512, "B13kx13k.bmp"},
    {0, 0, 1, ""},
};

int ladderEndFromRam(int32_t ramMB) {
    if (ramMB < 3) return 0;
    if (ramMB < 6) return 5;
    if (ramMB < 12) return 6;
    if (ramMB < 25) return 7;
    if (ramMB < 50) return 8;
    if (ramMB < 100) return 9;
    if (ramMB < 200) return 10;
    if (ramMB < 400) return 11;
    if (ramMB < 800) return 12;
    return 13;
}

int ladderEndFromMaxSize(int32_t n) {
    if (n < 1) n = 1;
    if (n > 512) n = 512;
    // The largest entry whose buffer is at most n MB; 1 MB takes 576 x 576,
    // whose buffer is a little under 1 MB.
    int end = 4;
    // The last match wins, which relies on buffers growing with k: n = 100 stops at the 64 MB
    // entry 9, giving 10.
    for (int k = 4; k < kLadderEntries; ++k)
        if (SizeLadder[k].bufferBytes <= static_cast<uint32_t>(n) * kMB) end = k + 1;
    return end;
}

int ladderEndFromRoom(uint64_t room) {
    // Stays 0 unless entry 3 fits. A room of 100 MB takes the 32 MB entry (80 MB needed) but not
    // the 64 MB one (160), giving 9.
    int end = 0;
    for (int k = 3; k < kLadderEntries; ++k)
        if (uint64_t{SizeLadder[k].bufferBytes} * 5 / 2 <= room) end = k + 1;
    return end;
}

LadderChoice chooseLadderEnd(int32_t ramMB, const platform::MemoryLimits& limits) {
    LadderChoice c;
    c.end = ladderEndFromRam(ramMB);
    if (c.end == 0) return c;
    const struct {
        uint64_t limit, used;
        const char* name;
    } bounds[] = {
        {limits.cgroupLimit, limits.cgroupUsage, "memory cgroup"},
        {limits.addressLimit, limits.addressUsed, "RLIMIT_AS"},
        {limits.dataLimit, limits.dataUsed, "RLIMIT_DATA"},
    };
    for (const auto& b : bounds) {
        if (b.limit == 0) continue;
        // Usage at or above the limit counts as no room; the unsigned subtraction would wrap round
        // otherwise.
        const int end = ladderEndFromRoom(b.limit > b.used ? b.limit - b.used : 0);
        if (end < c.end) {
            c.end = end;
            c.limitName = b.name;
            c.limitMB = b.limit >> 20;
        }
    }
    return c;
}

}  // namespace rasterhold
