// Three-dimensional text: glyph outlines from the font and their solid
// mesh through GLU's tessellator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/geometry/tests/mesh_checks.h"
#include "platform/gl/text_mesh.h"

namespace platform {
namespace {

using tests::boundsOf;
using tests::Bounds;
using tests::expectUnitNormals;

// Whether point p lies inside the outlines by the non-zero winding rule.
bool insideOutlines(const std::vector<Contour>& contours, Point2 p) {
    // Counts the contour edges that a ray from p towards +x crosses: upward ones add 1, downward
    // ones subtract 1. Inside a hole the outer contour and the hole's opposite one cancel, 1 - 1 =
    // 0.
    int winding = 0;
    for (const Contour& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            const Point2 a = c[i], b = c[(i + 1) % c.size()];
            // Counting only one end of the edge as inclusive makes a vertex shared by two edges
            // count once. Horizontal edges fail the test, so the division below never has a zero
            // divisor.
            if ((a.y <= p.y) != (b.y <= p.y)) {
                const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x > p.x) winding += b.y > a.y ? 1 : -1;
            }
        }
    return winding != 0;
}

// Whether a triangle lying wholly in the plane at this z covers p.
bool insideFaces(const MeshData& m, float z, Point2 p) {
    for (uint32_t f = 0; f < m.faceCount(); ++f) {
        Vec3 v[3];
        for (int k = 0; k < 3; ++k) v[k] = vertexPosition(m, m.indices[f * 3 + k]);
        // The exact comparison relies on the mesh keeping the z values that it was extruded with.
        if (v[0].z != z || v[1].z != z || v[2].z != z) continue;
        const Vec3 n = vertexNormal(m, m.indices[f * 3]);
        if (n.z == 0) continue;
        auto side = [&](Vec3 a, Vec3 b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
        const float s0 = side(v[0], v[1]), s1 = side(v[1], v[2]), s2 = side(v[2], v[0]);
        // Either sign is accepted, so the order of a triangle's corners does not matter, and a
        // point on an edge counts as covered.
        if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return true;
    }
    return false;
}

TEST(TextMesh, FacesCoverTheGlyphsHolesIncluded) {
    const std::string font = findFontFile("Courier New:bold");
    ASSERT_FALSE(font.empty());
    std::vector<Contour> contours;
    bool filledOnRight = true;
    std::string error;
    ASSERT_TRUE(textOutlines(font, "e9", 0.001f, contours, filledOnRight, error)) << error;
    MeshData mesh;
    ASSERT_TRUE(extrudeOutlines(contours, filledOnRight, 0.4f, mesh, error)) << error;
    const Bounds b = boundsOf(mesh);
    EXPECT_NEAR(b.lo.z, 0.0f, 1e-6f);
    EXPECT_NEAR(b.hi.z, 0.4f, 1e-6f);
    EXPECT_GT(b.hi.x, 1.0f) << "two monospaced glyphs of 0.6 em";
    // The second glyph's cell runs from 0.6 to 1.2 em.
    EXPECT_LT(b.hi.x, 1.25f);
    EXPECT_GT(b.hi.y, 0.4f);
    EXPECT_LT(b.hi.y, 0.9f) << "one em is one unit";
    expectUnitNormals(mesh);
    // Sample a grid: a point is on the front and on the back face exactly
    // when it is inside the outlines (points near an outline are skipped).
    int inside = 0, holes = 0;
    for (float x = b.lo.x; x < b.hi.x; x += 0.0137f)
        for (float y = b.lo.y; y < b.hi.y; y += 0.0131f) {
            const Point2 p{x, y};
            bool nearEdge = false;
            for (float dx : {-0.004f, 0.004f})
                for (float dy : {-0.004f, 0.004f})
                    nearEdge = nearEdge || insideOutlines(contours, {x + dx, y + dy}) != insideOutlines(contours, p);
            if (nearEdge) continue;
            const bool in = insideOutlines(contours, p);
            ASSERT_EQ(insideFaces(mesh, 0.0f, p), in) << "front at " << x << ", " << y;
            ASSERT_EQ(insideFaces(mesh, 0.4f, p), in) << "back at " << x << ", " << y;
            in ? ++inside : ++holes;
        }
    // Keeps the loop from passing emptily: enough samples must have been compared both inside and
    // outside the outlines.
    EXPECT_GT(inside, 100);
    EXPECT_GT(holes, 100);
}

TEST(TextMesh, WholeTextThroughFontconfig) {
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(createTextMesh("Courier New:bold", " DirectX 9 ", 0.001f, 0.4f, mesh, error)) << error;
    const Bounds b = boundsOf(mesh);
    EXPECT_GT(b.lo.x, 0.5f) << "the leading blank advances the text";
    // The text has eleven characters, but the last is a blank without an outline. The 9 stands in
    // the tenth cell, from 5.4 to 6.0 em.
    EXPECT_NEAR(b.hi.x, 10 * 0.6f, 0.35f) << "ten monospaced cells";
    EXPECT_GT(mesh.faceCount(), 500u);
}

}  // namespace
}  // namespace platform
