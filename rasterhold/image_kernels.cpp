#include "rasterhold/image_kernels.h"

#include <cstring>

// The vector path is built for SSSE3 and chosen at run time, but its
// helpers take SSE2 from the compiler's baseline: a target without it (an
// i686 build without -msse2) keeps to the plain loop.
#if defined(__SSE2__)
#include <immintrin.h>
#define RASTERHOLD_X86 1
#endif

namespace rasterhold {

namespace {

inline void halfSum3(uint8_t* out, const uint8_t* p, const uint8_t* q) {
    out[0] = halfSum(p[0], q[0]);
    out[1] = halfSum(p[1], q[1]);
    out[2] = halfSum(p[2], q[2]);
}

inline void copy3(uint8_t* out, const uint8_t* p) {
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

// Inner source pixels from..to-1 of a row (all before the last column):
// the 2 x 2 blocks in out0 (row 2y) and out1 (row 2y + 1).
void enlargeInnerPlain(const uint8_t* row, const uint8_t* next, uint8_t* out0, uint8_t* out1, int from, int to) {
    for (int x = from; x < to; ++x) {
        const uint8_t* p = row + 3 * x;
        const uint8_t* r = p + 3;
        const uint8_t* nx = next + 3 * x;
        uint8_t* o0 = out0 + 6 * x;
        uint8_t* o1 = out1 + 6 * x;
        copy3(o0, p);
        halfSum3(o0 + 3, p, r);
        halfSum3(o1, p, nx);
        halfSum3(o1 + 3, nx, r);
    }
}

#ifdef RASTERHOLD_X86
// Four source pixels a step: the half-sums with the right neighbour and
// with the next row are taken sixteen channels at a time, then the copies
// and half-sums are woven into the output rows with byte shuffles.
__attribute__((target("ssse3"))) int enlargeInnerSsse3(const uint8_t* row, const uint8_t* next, uint8_t* out0,
                                                       uint8_t* out1, int n) {
    const __m128i low7 = _mm_set1_epi8(0x7F);
    const __m128i firstOwn = _mm_setr_epi8(0, 1, 2, -128, -128, -128, 3, 4, 5, -128, -128, -128, 6, 7, 8, -128);
    const __m128i firstMix = _mm_setr_epi8(-128, -128, -128, 0, 1, 2, -128, -128, -128, 3, 4, 5, -128, -128, -128, 6);
    const __m128i secondOwn =
        _mm_setr_epi8(-128, -128, 9, 10, 11, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128);
    const __m128i secondMix =
        _mm_setr_epi8(7, 8, -128, -128, -128, 9, 10, 11, -128, -128, -128, -128, -128, -128, -128, -128);
    auto halve = [&](__m128i v) { return _mm_and_si128(_mm_srli_epi16(v, 1), low7); };
    int x = 0;
    // Loads reach 18 bytes past the pixel: stay inside the row.
    for (; x + 7 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * x));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 3 * x + 3));
        const __m128i nx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + 3 * x));
        const __m128i hp = halve(p), hr = halve(r), hn = halve(nx);
        const __m128i right = _mm_add_epi8(hp, hr);
        const __m128i down = _mm_add_epi8(hp, hn);
        const __m128i diagonal = _mm_add_epi8(hn, hr);
        uint8_t* o0 = out0 + 6 * x;
        uint8_t* o1 = out1 + 6 * x;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o0),
                         _mm_or_si128(_mm_shuffle_epi8(p, firstOwn), _mm_shuffle_epi8(right, firstMix)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o0 + 16),
                         _mm_or_si128(_mm_shuffle_epi8(p, secondOwn), _mm_shuffle_epi8(right, secondMix)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o1),
                         _mm_or_si128(_mm_shuffle_epi8(down, firstOwn), _mm_shuffle_epi8(diagonal, firstMix)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o1 + 16),
                         _mm_or_si128(_mm_shuffle_epi8(down, secondOwn), _mm_shuffle_epi8(diagonal, secondMix)));
    }
    return x;
}

bool haveSsse3() {
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

// One source row y < n - 1 into output rows 2y and 2y + 1.
void enlargeRow(const uint8_t* row, const uint8_t* next, uint8_t* out0, uint8_t* out1, int n) {
    int done = 0;
#ifdef RASTERHOLD_X86
    if (haveSsse3()) done = enlargeInnerSsse3(row, next, out0, out1, n);
#endif
    enlargeInnerPlain(row, next, out0, out1, done, n - 1);
    // Last column: the source pixel moves to the outer position.
    const int x = n - 1;
    const uint8_t* p = row + 3 * x;
    const uint8_t* left = p - 3;
    const uint8_t* nx = next + 3 * x;
    uint8_t* o0 = out0 + 6 * x;
    uint8_t* o1 = out1 + 6 * x;
    halfSum3(o0, left, p);
    copy3(o0 + 3, p);
    halfSum3(o1, left, nx);
    halfSum3(o1 + 3, p, nx);
}

}  // namespace

bool enlargePixels(const uint8_t* src, uint8_t* out, int n, UnitCheck check, void* ctx) {
    const size_t srcStride = static_cast<size_t>(n) * 3;
    const size_t outStride = srcStride * 2;
    for (int y = 0; y < n - 1; ++y) {
        const uint8_t* row = src + y * srcStride;
        uint8_t* out0 = out + 2 * y * outStride;
        enlargeRow(row, row + srcStride, out0, out0 + outStride, n);
        if (!check(ctx)) return false;
    }
    // Last row: the source pixel moves to the upper output row.
    const int y = n - 1;
    const uint8_t* row = src + y * srcStride;
    const uint8_t* prev = row - srcStride;
    uint8_t* out0 = out + 2 * y * outStride;
    uint8_t* out1 = out0 + outStride;
    for (int x = 0; x < n - 1; ++x) {
        const uint8_t* p = row + 3 * x;
        const uint8_t* pv = prev + 3 * x;
        halfSum3(out0 + 6 * x, p, pv);
        halfSum3(out0 + 6 * x + 3, pv, p + 3);
        copy3(out1 + 6 * x, p);
        halfSum3(out1 + 6 * x + 3, p, p + 3);
        if (!check(ctx)) return false;
    }
    const uint8_t* corner = row + 3 * (n - 1);
    const int cx = 6 * (n - 1);
    copy3(out0 + cx, corner);
    copy3(out0 + cx + 3, corner);
    copy3(out1 + cx, corner);
    copy3(out1 + cx + 3, corner);
    return true;
}

bool rotatePixels(const uint8_t* src, uint8_t* out, int n, UnitCheck check, void* ctx) {
    const size_t stride = static_cast<size_t>(n) * 3;
    for (int i = 0; i < n; ++i) {
        const uint8_t* row = src + i * stride;
        // Source pixel x goes to stored row n - 1 - x, column i.
        uint8_t* column = out + (n - 1) * stride + 3 * static_cast<size_t>(i);
        for (int x = 0; x < n; x += 4) {
            uint8_t four[12];
            std::memcpy(four, row + 3 * x, 12);
            uint8_t* o = column - x * stride;
            std::memcpy(o, four, 3);
            std::memcpy(o - stride, four + 3, 3);
            std::memcpy(o - 2 * stride, four + 6, 3);
            std::memcpy(o - 3 * stride, four + 9, 3);
        }
        if (!check(ctx)) return false;
    }
    return true;
}

}  // namespace rasterhold
