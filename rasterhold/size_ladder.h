// The ladder of square test images: thirteen sizes, each doubling the
// width and height of the entry two steps below, with their memory block
// sizes, file pieces and file names; and the choice of the largest entry a
// run covers, from the installed memory or from a size in megabytes.
#pragma once
#include <cstdint>

#include "platform/io/memory_status.h"

namespace rasterhold {

struct LadderEntry {
    int32_t dimension;     // width = height in pixels
    uint32_t bufferBytes;  // memory block and file size, whole pages
    int32_t pieces;        // file transfers of bufferBytes / pieces bytes
    const char* fileName;
};

constexpr int kLadderEntries = 13;
// Entries 0 .. 12, then an entry of buffer size 0 that follows the last.
extern const LadderEntry SizeLadder[kLadderEntries + 1];

// BMP length of an N x N 24-bit image: headers and pixels.
constexpr uint32_t bmpLength(int32_t n) { return static_cast<uint32_t>(n) * static_cast<uint32_t>(n) * 3u + 54u; }

// ladderEnd for a machine with ramMB of memory; 0 below 3 MB (too little).
int ladderEndFromRam(int32_t ramMB);
// The largest ladderEnd whose images fit in room bytes: a run holds about
// 2.5 times its largest image at once. 0 when not even 576 x 576 fits.
int ladderEndFromRoom(uint64_t room);

// The default ladderEnd: from the installed memory, lowered where a limit
// the process lives under leaves less room than that needs (what the limit
// allows less what the process already uses). limitName says which limit
// chose it ("memory cgroup", "RLIMIT_AS", "RLIMIT_DATA"), null when the
// installed memory did; limitMB is that limit's size.
struct LadderChoice {
    int end = 0;
    const char* limitName = nullptr;
    uint64_t limitMB = 0;
};
LadderChoice chooseLadderEnd(int32_t ramMB, const platform::MemoryLimits& limits);

// ladderEnd for "MAXSIZE n": n is first limited to 1 .. 512.
int ladderEndFromMaxSize(int32_t n);

}  // namespace rasterhold
