/*
 * Supplies the geometry in two ways: functions that fill a caller's buffer, for the cubes and the
 * tunnel, and constant tables for the two object cubes. The 500 cubes are computed from one
 * 36-corner template, turned and shifted in nested loops, with colours dealt out vertex by vertex.
 * The tunnel functions only put the half width into fixed corner lists. Nothing here keeps
 * changing state, so the functions can be called in any order.
 */
#include "trellisor/vertex_data.h"

#include <initializer_list>

namespace trellisor {

namespace {

// The square prism's corners as signed choices of the two cross-section
// values: a = (-A, -B), b = (-B, A), c = (A, B), d = (B, -A), with
// A = 1.37 and B = 0.37 in the unscaled template.
enum Corner { a, b, c, d };
struct TemplateVertex {
    Corner corner;
    int zSign;
};

// Six faces of two triangles each, all wound the same way seen from outside; reordering corners
// within a triangle would break that.
constexpr TemplateVertex kCubeTemplate[36] = {
    {a, -1}, {b, -1}, {c, -1}, {c, -1}, {d, -1}, {a, -1}, {d, 1},  {c, 1},  {b, 1},  {b, 1},  {a, 1},  {d, 1},
    {b, -1}, {b, 1},  {c, 1},  {c, 1},  {c, -1}, {b, -1}, {d, -1}, {d, 1},  {a, 1},  {a, 1},  {a, -1}, {d, -1},
    {a, 1},  {b, 1},  {b, -1}, {b, -1}, {a, -1}, {a, 1},  {d, -1}, {c, -1}, {c, 1},  {c, 1},  {d, 1},  {d, -1},
};

// Rounded values of sqrt(2) * cos and sin of 45 - 5k degrees, so step k turns the cross-section by
// 5k degrees at constant size. Step 6 gives 1.37 and 0.37, and step 9 stands the square on its
// corner. Both tables must change together.
constexpr float kCrossScaleA[10] = {1.0f, 1.08f, 1.16f, 1.22f, 1.28f, 1.33f, 1.37f, 1.39f, 1.41f, 1.41f};
constexpr float kCrossScaleB[10] = {1.0f, 0.91f, 0.81f, 0.71f, 0.6f, 0.48f, 0.37f, 0.25f, 0.12f, 0.0f};
constexpr uint32_t kCubeColours[7] = {kBlue, kCyan, kGreen, kYellow, kRed, kMagenta, kWhite};

}  // namespace

// The destination needs room for 10 angles * 2 directions * 25 shifts * 36 vertices = 18000; it is
// filled front to back with no bounds check.
void buildCubes500(PlainVertex* destination) {
    uint32_t m = 0;
    PlainVertex* out = destination;
    for (int k = 0; k < 10; ++k) {
        const float big = 1.3f * kCrossScaleA[k], small = 1.3f * kCrossScaleB[k];
        PlainVertex cube[36];
        for (int i = 0; i < 36; ++i) {
            float x = 0, y = 0;
            switch (kCubeTemplate[i].corner) {
                case a: x = -big; y = -small; break;
                case b: x = -small; y = big; break;
                case c: x = big; y = small; break;
                case d: x = small; y = -big; break;
            }
            // The colour 0 is a placeholder, replaced in each copy below.
            cube[i] = {x, y, 1.3f * static_cast<float>(kCubeTemplate[i].zSign), 0};
        }
        // Both directions start at offset 0 and go out to about 0.48 along x, so the unshifted
        // cube is written twice for each angle.
        for (float direction : {1.0f, -1.0f}) {
            float offset = 0.0f;
            for (int j = 0; j < 25; ++j) {
                // m runs on across cubes: 36 leaves a remainder of 1 when divided by 7, so each
                // cube starts one colour further on than the last.
                for (const PlainVertex& v : cube) *out++ = {v.x + direction * offset, v.y, v.z, kCubeColours[m++ % 7]};
                offset += 0.02f;
            }
        }
    }
}

// Four vertices for the wall at x = h, then four for the one at -h, each in triangle-strip order.
// The texture repeats 16 times along and up each wall, whatever h is.
void tunnelWallVertices(float h, TexVertex out[8]) {
    const TexVertex v[8] = {
        {h, 1, -5, 0, 0},   {h, 1, 5, 16, 0},  {h, -1, -5, 0, 16},  {h, -1, 5, 16, 16},
        {-h, 1, -5, 16, 0}, {-h, -1, -5, 16, 16}, {-h, 1, 5, 0, 0}, {-h, -1, 5, 0, 16},
    };
    for (int i = 0; i < 8; ++i) out[i] = v[i];
}

// The roof at y = 1 comes first, with 16 repeats each way, then the floor at y = -1 with 8. As the
// counts are fixed, a wider tunnel stretches the texture across.
void tunnelRoofVertices(float h, TexVertex out[8]) {
    const TexVertex v[8] = {
        {-h, 1, 5, 0, 0},  {h, 1, 5, 16, 0},  {-h, 1, -5, 0, 16}, {h, 1, -5, 16, 16},
        {-h, -1, 5, 0, 0}, {-h, -1, -5, 8, 0}, {h, -1, 5, 0, 8},  {h, -1, -5, 8, 8},
    };
    for (int i = 0; i < 8; ++i) out[i] = v[i];
}

namespace {

struct CubeCorner {
    float x, y, z;
    uint32_t set[3];
};

constexpr CubeCorner kPlainCube[36] = {
    {-1, -1, 10, {kCyan, kRed, kMagenta}},    {-1, 1, 10, {kYellow, kMagenta, kYellow}},
    {1, 1, 10, {kWhite, kRed, kWhite}},       {1, 1, 10, {kWhite, kRed, kWhite}},
    {1, -1, 10, {kYellow, kMagenta, kYellow}}, {-1, -1, 10, {kCyan, kRed, kMagenta}},
    {1, -1, 12, {kCyan, kRed, kMagenta}},     {1, 1, 12, {kCyan, kMagenta, kMagenta}},
    {-1, 1, 12, {kWhite, kRed, kWhite}},      {-1, 1, 12, {kWhite, kRed, kWhite}},
    {-1, -1, 12, {kCyan, kMagenta, kMagenta}}, {1, -1, 12, {kCyan, kRed, kMagenta}},
    {-1, 1, 10, {kBlue, kMagenta, kRed}},     {-1, 1, 12, {kGreen, kRed, kGreen}},
    {1, 1, 12, {kBlue, kMagenta, kRed}},      {1, 1, 12, {kBlue, kMagenta, kRed}},
    {1, 1, 10, {kGreen, kRed, kGreen}},       {-1, 1, 10, {kBlue, kMagenta, kRed}},
    {1, -1, 10, {kBlue, kRed, kRed}},         {1, -1, 12, {kGreen, kMagenta, kGreen}},
    {-1, -1, 12, {kBlue, kRed, kRed}},        {-1, -1, 12, {kBlue, kRed, kRed}},
    {-1, -1, 10, {kGreen, kMagenta, kGreen}}, {1, -1, 10, {kBlue, kRed, kRed}},
    {-1, -1, 12, {kGreen, kMagenta, kGreen}}, {-1, 1, 12, {kCyan, kRed, kCyan}},
    {-1, 1, 10, {kGreen, kMagenta, kGreen}},  {-1, 1, 10, {kGreen, kMagenta, kGreen}},
    {-1, -1, 10, {kCyan, kRed, kCyan}},       {-1, -1, 12, {kGreen, kMagenta, kGreen}},
    {1, -1, 10, {kGreen, kRed, kGreen}},      {1, 1, 10, {kCyan, kMagenta, kCyan}},
    {1, 1, 12, {kGreen, kRed, kGreen}},       {1, 1, 12, {kGreen, kRed, kGreen}},
    {1, -1, 12, {kCyan, kMagenta, kCyan}},    {1, -1, 10, {kGreen, kRed, kGreen}},
};

// Expands the corners at compile time into one run per colour set: set 2, corner 5 lands at index
// 77.
struct PlainCubeTable {
    PlainVertex v[108];
    constexpr PlainCubeTable() : v() {
        for (int s = 0; s < 3; ++s)
            for (int i = 0; i < 36; ++i)
                v[s * 36 + i] = {kPlainCube[i].x, kPlainCube[i].y, kPlainCube[i].z, kPlainCube[i].set[s]};
    }
};
constexpr PlainCubeTable kPlainCubeTable;

}  // namespace

const PlainVertex* plainCubeVertices() { return kPlainCubeTable.v; }

// Four vertices per face in strip order, each face showing the texture once. The x = 1 face comes
// before x = -1, the reverse of kPlainCube.
const TexVertex texCubeVertices[24] = {
    {-1, 1, 10, 0, 0},  {1, 1, 10, 1, 0},  {-1, -1, 10, 0, 1}, {1, -1, 10, 1, 1},
    {-1, 1, 12, 1, 0},  {-1, -1, 12, 1, 1}, {1, 1, 12, 0, 0},  {1, -1, 12, 0, 1},
    {-1, 1, 12, 0, 0},  {1, 1, 12, 1, 0},  {-1, 1, 10, 0, 1},  {1, 1, 10, 1, 1},
    {-1, -1, 12, 0, 0}, {-1, -1, 10, 1, 0}, {1, -1, 12, 0, 1}, {1, -1, 10, 1, 1},
    {1, 1, 10, 0, 0},   {1, 1, 12, 1, 0},  {1, -1, 10, 0, 1},  {1, -1, 12, 1, 1},
    {-1, 1, 10, 1, 0},  {-1, -1, 10, 1, 1}, {-1, 1, 12, 0, 0}, {-1, -1, 12, 0, 1},
};

}  // namespace trellisor
