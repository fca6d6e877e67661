/*
 * Checks the helpers that colour vertices or give them texture corners in place. Every buffer is
 * filled beforehand with known values, so a vertex that must be left alone can be told from one
 * that was written.
 */
#include <gtest/gtest.h>

#include <vector>

#include "trellisor/shape_paint.h"

namespace trellisor {
namespace {

// With 7 vertices, 0 to 5 alternate red and blue and vertex 6 stays white; with 0 nothing is
// written.
TEST(ShapePaint, PairsTakeTwoColoursAndAnOddLastVertexKeepsItsOwn) {
    for (uint32_t n : {0u, 1u, 2u, 7u, 8u}) {
        std::vector<PlainVertex> v(n, PlainVertex{1, 2, 3, kWhite});
        paintPairs(v.data(), n, kRed, kBlue);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t expected = (n % 2 == 1 && i == n - 1) ? kWhite : (i % 2 == 0 ? kRed : kBlue);
            EXPECT_EQ(v[i].colour, expected) << "n " << n << " vertex " << i;
            EXPECT_EQ(v[i].x, 1);
        }
    }
}

TEST(ShapePaint, QuadsTakeTheTextureCornersAndAShortTailKeepsItsOwn) {
    for (uint32_t n : {3u, 4u, 9u, 11u, 12u}) {
        std::vector<TexVertex> v(n, TexVertex{1, 2, 3, 0.5f, 0.25f});
        mapQuads(v.data(), n);
        for (uint32_t i = 0; i < n; ++i) {
            // Vertices after the last full group of four: for n = 11 these are 8, 9 and 10, and
            // for n = 3 all of them.
            const bool tail = i >= n - n % 4;
            const float u = tail ? 0.5f : static_cast<float>(i % 2);
            const float w = tail ? 0.25f : static_cast<float>((i % 4) / 2);
            EXPECT_EQ(v[i].u, u) << "n " << n << " vertex " << i;
            EXPECT_EQ(v[i].v, w) << "n " << n << " vertex " << i;
            EXPECT_EQ(v[i].z, 3);
        }
    }
}

// Five is odd on purpose: unlike in paintPairs, the last vertex is painted too.
TEST(ShapePaint, AllTakesOneColour) {
    std::vector<PlainVertex> v(5, PlainVertex{0, 0, 0, kWhite});
    paintAll(v.data(), 5, kGreen);
    for (const auto& p : v) EXPECT_EQ(p.colour, kGreen);
}

}  // namespace
}  // namespace trellisor
