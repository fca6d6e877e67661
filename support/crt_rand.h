// The C runtime's classic pseudo-random generator: a 32-bit linear
// congruential sequence x = x * 214013 + 2531011 whose bits 16..30 are the
// value, 0..32767. The programs' colour tables and random line end points are
// defined by this sequence, so they carry their own copy instead of relying
// on whatever the host C library's rand() happens to be.
#pragma once
#include <cstdint>

namespace support {

struct CrtRand {
    static constexpr int kRandMax = 0x7FFF;

    uint32_t seed = 1;  // the runtime starts as if srand(1) had been called

    void srand(uint32_t s) { seed = s; }

    int rand() {
        seed = seed * 214013u + 2531011u;  // unsigned arithmetic wraps mod 2^32
        return static_cast<int>((seed >> 16) & 0x7FFF);
    }
};

}  // namespace support
