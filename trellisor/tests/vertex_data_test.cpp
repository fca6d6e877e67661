/*
 * Checks the generated and the fixed vertex data: the 500 cubes, the tunnel, and the plain and
 * textured object cubes. The tests rely on the layout of the buffers, where a cube as a triangle
 * list takes 36 vertices and a textured one takes six strips of 4. They pick out single vertices
 * by index and check positions, colours and texture coordinates, so a change in the order of
 * vertices fails even if the shape stays the same.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "trellisor/vertex_data.h"

namespace trellisor {
namespace {

// Allocates one vertex more than needed and marks it with a colour, so that a write past the end
// shows up. The marker is removed before the data is returned, leaving 500 * 36 = 18000 vertices.
std::vector<PlainVertex> cubes() {
    std::vector<PlainVertex> v(kCubes500Vertices + 1, PlainVertex{0, 0, 0, 0x12345678});
    buildCubes500(v.data());
    EXPECT_EQ(v.back().colour, 0x12345678u) << "wrote past 18000 vertices";
    v.pop_back();
    return v;
}

TEST(Cubes500, SizeFirstVerticesAndColourCycle) {
    const auto v = cubes();
    EXPECT_EQ(v.size() * sizeof(PlainVertex), 288000u);
    EXPECT_FLOAT_EQ(v[0].x, -1.3f);
    EXPECT_FLOAT_EQ(v[0].y, -1.3f);
    EXPECT_FLOAT_EQ(v[0].z, -1.3f);
    EXPECT_EQ(v[0].colour, kBlue);
    EXPECT_EQ(v[7].colour, kBlue);
    EXPECT_EQ(v[1].colour, kCyan);
    // 17999 is 7 * 2571 + 2, so the last vertex is green. A counter restarted for each cube would
    // give another colour, as 35 % 7 is 0.
    EXPECT_EQ(v[6].colour, kWhite);
    // The counter runs over the whole buffer: vertex i has colour i mod 7.
    EXPECT_EQ(v[17999].colour, (std::vector<uint32_t>{kBlue, kCyan, kGreen, kYellow, kRed, kMagenta, kWhite})[17999 % 7]);
}

TEST(Cubes500, CrossSectionsOfStepZeroAndNine) {
    const auto v = cubes();
    // The first cube of a step has no offset: its x and y are the cross-section.
    std::set<float> step0, step9;
    for (int i = 0; i < 36; ++i) {
        step0.insert(std::fabs(v[i].x));
        step0.insert(std::fabs(v[i].y));
        EXPECT_FLOAT_EQ(std::fabs(v[i].z), 1.3f);
        // A step holds 50 cubes, or 1800 vertices, so step 9 starts at vertex 16200.
        step9.insert(std::fabs(v[9 * 1800 + i].x));
        step9.insert(std::fabs(v[9 * 1800 + i].y));
    }
    // The sets compare floats exactly: equal corners must come out bit for bit the same, or the
    // set grows and the size check fails.
    EXPECT_EQ(step0, (std::set<float>{1.3f}));
    ASSERT_EQ(step9.size(), 2u);
    EXPECT_FLOAT_EQ(*step9.begin(), 0.0f);
    EXPECT_NEAR(*step9.rbegin(), 1.833f, 0.0005f);
}

// Vertex n * 36 is the first of cube n within the step, so its distance from v[0] is that cube's
// offset: cube 24 is at 24 * 0.02 = 0.48.
TEST(Cubes500, TwentyFiveCubesRightThenTwentyFiveLeft) {
    const auto v = cubes();
    const float base = v[0].x;
    EXPECT_NEAR(v[36].x - base, 0.02f, 1e-6f);        // second cube of the step
    EXPECT_NEAR(v[24 * 36].x - base, 0.48f, 1e-5f);   // 25th
    EXPECT_FLOAT_EQ(v[25 * 36].x, base);              // the left run starts at offset 0
    EXPECT_NEAR(v[26 * 36].x - base, -0.02f, 1e-6f);
    EXPECT_NEAR(v[49 * 36].x - base, -0.48f, 1e-5f);
    // The offsets move cubes along x only: y stays within the largest cross-section and z keeps
    // its size in all steps.
    for (const auto& p : v) {
        EXPECT_LE(std::fabs(p.y), 1.8331f);
        EXPECT_FLOAT_EQ(std::fabs(p.z), 1.3f);
    }
}

TEST(Tunnel, HalfWidthFollowsTheAspect) {
    struct Case {
        int w, h;
        float halfWidth;
    };
    for (const Case c : {Case{1024, 768, 1.2667f}, Case{1280, 800, 1.4f}}) {
        // For 1024 x 768 this is 0.3333 * 0.5 + 1.1 = 1.2667, and for 1280 x 800 it is 0.6 * 0.5 +
        // 1.1 = 1.4. The result is handed to both builders, so walls and roof must meet at the
        // same x.
        const float h = (static_cast<float>(c.w) / static_cast<float>(c.h) - 1.0f) * 0.5f + 1.1f;
        EXPECT_NEAR(h, c.halfWidth, 0.00005f);
        TexVertex walls[8], roof[8];
        tunnelWallVertices(h, walls);
        tunnelRoofVertices(h, roof);
        EXPECT_FLOAT_EQ(walls[0].x, h);
        EXPECT_FLOAT_EQ(walls[4].x, -h);
        EXPECT_FLOAT_EQ(walls[3].u, 16);
        EXPECT_FLOAT_EQ(walls[3].v, 16);
        EXPECT_FLOAT_EQ(roof[1].x, h);
        EXPECT_FLOAT_EQ(roof[7].u, 8);
        EXPECT_FLOAT_EQ(roof[7].v, 8);
        // The roof data holds two quads, the upper one at y = 1 and the lower one at y = -1.
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(roof[i].y, 1);
        for (int i = 4; i < 8; ++i) EXPECT_FLOAT_EQ(roof[i].y, -1);
    }
}

// Three sets of 36 vertices lie one after the other, so set * 36 + i is vertex i of a set. Only
// the colours may differ between them.
TEST(ObjectCubes, PlainSetsShareTheirPositions) {
    const PlainVertex* v = plainCubeVertices();
    for (int i = 0; i < 36; ++i)
        for (int set = 1; set < 3; ++set) {
            EXPECT_EQ(v[i].x, v[set * 36 + i].x);
            EXPECT_EQ(v[i].y, v[set * 36 + i].y);
            EXPECT_EQ(v[i].z, v[set * 36 + i].z);
        }
    EXPECT_EQ(v[0].colour, kCyan);
    EXPECT_EQ(v[36].colour, kRed);
    EXPECT_EQ(v[72].colour, kMagenta);
    EXPECT_EQ(v[7].colour, kCyan);
    EXPECT_EQ(v[36 + 7].colour, kMagenta);
    EXPECT_EQ(v[72 + 12].colour, kRed);
    EXPECT_EQ(v[35].colour, kGreen);
    EXPECT_EQ(v[72 + 31].colour, kCyan);
    // Every triangle of the list lies in one face of the cube.
    for (int t = 0; t < 12; ++t) {
        const PlainVertex* p = &v[t * 3];
        const bool sameX = p[0].x == p[1].x && p[1].x == p[2].x;
        const bool sameY = p[0].y == p[1].y && p[1].y == p[2].y;
        const bool sameZ = p[0].z == p[1].z && p[1].z == p[2].z;
        EXPECT_TRUE(sameX || sameY || sameZ) << "triangle " << t;
    }
}

TEST(ObjectCubes, TexturedStripsAreTheSixFaces) {
    int faces[3][2] = {};
    for (int f = 0; f < 6; ++f) {
        const TexVertex* p = &texCubeVertices[f * 4];
        for (int axis = 0; axis < 3; ++axis) {
            auto c = [&](int i) { return axis == 0 ? p[i].x : axis == 1 ? p[i].y : p[i].z; };
            // A strip counts for the axis on which its four vertices agree. The second index is 1
            // on the high side, which is 12 for z and 1 for x and y, and 0 otherwise.
            if (c(0) == c(1) && c(1) == c(2) && c(2) == c(3)) ++faces[axis][c(0) == (axis == 2 ? 12.0f : 1.0f)];
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(texCubeVertices[f * 4 + i].u == 0 || texCubeVertices[f * 4 + i].u == 1);
            EXPECT_TRUE(texCubeVertices[f * 4 + i].v == 0 || texCubeVertices[f * 4 + i].v == 1);
        }
    }
    // One strip for each side of each axis means that no face is missing or doubled.
    for (auto& axis : faces) {
        EXPECT_EQ(axis[0], 1);
        EXPECT_EQ(axis[1], 1);
    }
}

}  // namespace
}  // namespace trellisor
