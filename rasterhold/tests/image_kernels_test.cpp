/*
 * Checks the enlargement and rotation kernels on bare pixel arrays in memory, without files or
 * headers. A test fills an Image, runs a kernel on it, and compares the result with figures worked
 * out by hand, with the mapping of source pixels, or with enlargeByTable, a slow second
 * implementation of the same rules. Images handed to a kernel for output start as 0xA5, so that
 * bytes it skipped can be seen. Both kernels ask a callback whether to go on; keepGoing lets them
 * finish and StopAfter ends them part way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "rasterhold/image_kernels.h"

namespace rasterhold {
namespace {

bool keepGoing(void*) { return true; }

// Square picture of n x n pixels, three bytes each, rows packed without padding. y counts stored
// rows, so y + 1 is the next row in memory.
struct Image {
    int n;
    std::vector<uint8_t> px;
    explicit Image(int size, uint8_t fill = 0) : n(size), px(static_cast<size_t>(size) * size * 3, fill) {}
    uint8_t* at(int x, int y) { return &px[(static_cast<size_t>(y) * n + x) * 3]; }
    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * n + x) * 3]; }
    void setGrey(int x, int y, uint8_t v) { std::memset(at(x, y), v, 3); }
};

// The output of enlargement computed pixel by pixel from the rule table:
// the reference the kernel must match byte for byte.
Image enlargeByTable(const Image& s) {
    const int n = s.n;
    Image o(2 * n);
    // halfSum halves each operand before adding, so the odd bits are lost: 255 and 255 give 127 +
    // 127 = 254.
    auto avg = [](const uint8_t* p, const uint8_t* q, uint8_t* out) {
        for (int c = 0; c < 3; ++c) out[c] = halfSum(p[c], q[c]);
    };
    auto copy = [](const uint8_t* p, uint8_t* out) { std::memcpy(out, p, 3); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint8_t* p = s.at(x, y);
            uint8_t* a = o.at(2 * x, 2 * y);
            uint8_t* b = o.at(2 * x + 1, 2 * y);
            uint8_t* c = o.at(2 * x, 2 * y + 1);
            uint8_t* d = o.at(2 * x + 1, 2 * y + 1);
            // On the last column or row there is no neighbour beyond, so the rules reach back to x
            // - 1 or y - 1; n must therefore be at least 2.
            const bool lastCol = x == n - 1, lastRow = y == n - 1;
            if (!lastCol && !lastRow) {
                copy(p, a);
                avg(p, s.at(x + 1, y), b);
                avg(p, s.at(x, y + 1), c);
                avg(s.at(x, y + 1), s.at(x + 1, y), d);
            } else if (lastCol && !lastRow) {
                avg(s.at(x - 1, y), p, a);
                // Here the copy goes to the outer column, which puts the source's edge on the
                // output's edge.
                copy(p, b);
                avg(s.at(x - 1, y), s.at(x, y + 1), c);
                avg(p, s.at(x, y + 1), d);
            } else if (!lastCol && lastRow) {
                avg(p, s.at(x, y - 1), a);
                avg(s.at(x, y - 1), s.at(x + 1, y), b);
                copy(p, c);
                avg(p, s.at(x + 1, y), d);
            } else {
                copy(p, a);
                copy(p, b);
                copy(p, c);
                copy(p, d);
            }
        }
    return o;
}

Image enlarge(const Image& s) {
    Image o(2 * s.n, 0xA5);  // every byte must be overwritten
    EXPECT_TRUE(enlargePixels(s.px.data(), o.px.data(), s.n, keepGoing, nullptr));
    return o;
}

Image randomImage(int n, unsigned seed) {
    Image s(n);
    std::mt19937 gen(seed);
    for (auto& b : s.px) b = static_cast<uint8_t>(gen());
    return s;
}

TEST(Enlarge, WorkedExample) {
    Image s(2);
    s.setGrey(0, 0, 10);
    s.setGrey(1, 0, 20);
    s.setGrey(0, 1, 30);
    s.setGrey(1, 1, 40);
    const Image o = enlarge(s);
    // Output (1,0) is 10 / 2 + 20 / 2 = 15, and (1,1) takes the neighbours 30 and 20 for 15 + 10 =
    // 25. The last 2 x 2 block is the corner pixel 40 four times.
    const int expected[4][4] = {{10, 15, 15, 20}, {20, 25, 25, 30}, {20, 25, 40, 40}, {30, 35, 40, 40}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(o.at(x, y)[c], expected[y][x]) << x << "," << y;
}

TEST(Enlarge, MatchesTheRuleTableForManySizesAndContents) {
    // Sizes around the vector kernel's steps and the ladder's own sizes.
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 16, 17, 204, 288}) {
        SCOPED_TRACE(n);
        const Image s = randomImage(n, static_cast<unsigned>(n));
        const Image o = enlarge(s);
        EXPECT_TRUE(o.px == enlargeByTable(s).px);
    }
}

TEST(Enlarge, UniformImageKeepsCopiesAndHalvesTheAverages) {
    for (int v : {0, 1, 128, 201, 254, 255}) {
        Image s(12, static_cast<uint8_t>(v));
        const Image o = enlarge(s);
        // 201 gives 2 * 100 = 200 and 255 gives 254, while even values come back unchanged.
        const uint8_t averaged = static_cast<uint8_t>(2 * (v >> 1));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                // Copied positions: even-even inside, odd column on the last
                // source column, odd row on the last source row, the corner.
                const bool lastCol = x / 2 == 11, lastRow = y / 2 == 11;
                const bool copied = (lastCol && lastRow) || (!lastCol && !lastRow && x % 2 == 0 && y % 2 == 0) ||
                                    (lastCol && !lastRow && x % 2 == 1 && y % 2 == 0) ||
                                    (lastRow && !lastCol && x % 2 == 0 && y % 2 == 1);
                ASSERT_EQ(o.at(x, y)[1], copied ? v : averaged) << "v " << v << " at " << x << "," << y;
            }
    }
}

TEST(Enlarge, HorizontalRampInOutputRowZero) {
    const int n = 20;
    Image s(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) s.setGrey(x, y, static_cast<uint8_t>(x));
    const Image o = enlarge(s);
    for (int x = 0; x < n - 1; ++x) {
        EXPECT_EQ(o.at(2 * x, 0)[0], x);
        // Both halvings together give x again: for x = 3 it is 1 + 2, for x = 4 it is 2 + 2. The
        // loop stops short of the last column, where the left pixel is an average instead of a
        // copy.
        EXPECT_EQ(o.at(2 * x + 1, 0)[0], (x >> 1) + ((x + 1) >> 1));
    }
    EXPECT_EQ(o.at(2 * n - 1, 0)[2], n - 1);
}

TEST(Enlarge, CornersOf204To408LandOnTheOutputCorners) {
    const Image s = randomImage(204, 7);
    const Image o = enlarge(s);
    EXPECT_EQ(std::memcmp(o.at(0, 0), s.at(0, 0), 3), 0);
    // Source pixel 203 covers output 406 and 407 in both directions, and the corner rule copies it
    // to all four.
    for (auto [x, y] : {std::pair{407, 407}, {406, 406}, {407, 406}, {406, 407}})
        EXPECT_EQ(std::memcmp(o.at(x, y), s.at(203, 203), 3), 0) << x << "," << y;
}

struct StopAfter {
    int left;
    // Counts down before comparing, so left = 3 answers true, true, false: the check after the
    // third unit ends the work.
    static bool check(void* ctx) { return --static_cast<StopAfter*>(ctx)->left > 0; }
};

TEST(Enlarge, StopsAfterTheUnitWhoseCheckFails) {
    const Image s = randomImage(8, 3);
    Image o(16, 0xA5);
    StopAfter stop{3};
    EXPECT_FALSE(enlargePixels(s.px.data(), o.px.data(), 8, StopAfter::check, &stop));
    const Image full = enlargeByTable(s);
    const size_t rowBytes = 16 * 3;
    // Three source rows done: six output rows written, the rest untouched.
    EXPECT_EQ(std::memcmp(o.px.data(), full.px.data(), 6 * rowBytes), 0);
    EXPECT_EQ(o.px[6 * rowBytes], 0xA5);
}

Image rotate(const Image& s) {
    Image o(s.n, 0xA5);
    EXPECT_TRUE(rotatePixels(s.px.data(), o.px.data(), s.n, keepGoing, nullptr));
    return o;
}

TEST(Rotate, FollowsTheMappingAndFourTurnsGiveTheStart) {
    for (int n : {4, 8, 12, 204}) {
        const Image s = randomImage(n, 11);
        const Image once = rotate(s);
        // Source pixel (x, i) lands at (i, n - 1 - x): a stored row becomes a column, read
        // backwards. With n = 8, (0, 1) goes to (1, 7).
        for (int i = 0; i < n; ++i)
            for (int x = 0; x < n; ++x) ASSERT_EQ(std::memcmp(once.at(i, n - 1 - x), s.at(x, i), 3), 0);
        EXPECT_TRUE(rotate(rotate(rotate(once))).px == s.px) << n;
    }
}

TEST(Rotate, RedStoredRowZeroBecomesRedColumnZero) {
    const int n = 8;
    Image s(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* p = s.at(x, y);
            p[0] = y == 0 ? 0 : 255;  // blue
            p[1] = 0;
            p[2] = y == 0 ? 255 : 0;  // red
        }
    const Image o = rotate(s);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            EXPECT_EQ(o.at(x, y)[2], x == 0 ? 255 : 0) << x << "," << y;
            EXPECT_EQ(o.at(x, y)[0], x == 0 ? 0 : 255) << x << "," << y;
        }
}

TEST(Rotate, StopsAfterTheRowWhoseCheckFails) {
    const Image s = randomImage(8, 5);
    Image o(8, 0xA5);
    StopAfter stop{2};
    EXPECT_FALSE(rotatePixels(s.px.data(), o.px.data(), 8, StopAfter::check, &stop));
    // Rows 0 and 1 are done, filling output columns 0 and 1; the start of row 2 would land at (2,
    // 7), which still has its filler.
    EXPECT_EQ(std::memcmp(o.at(1, 7), s.at(0, 1), 3), 0);
    EXPECT_EQ(o.at(2, 7)[0], 0xA5);
}

}  // namespace
}  // namespace rasterhold
