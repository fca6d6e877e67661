// The 3D layer's processor-side meshes: shapes, clones, .x files and
// effect texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/geometry/effect_text.h"
#include "platform/geometry/mesh_data.h"
#include "platform/geometry/shapes.h"
#include "platform/geometry/tests/mesh_checks.h"
#include "platform/geometry/x_file_mesh.h"

namespace platform {
namespace {

using tests::boundsOf;
using tests::Bounds;
using tests::expectUnitNormals;

// Every edge of a closed surface is shared by exactly two triangles, once
// in each direction; vertices are matched by position, so surfaces made of
// separate faces count too.
bool isClosed(const MeshData& m) {
    // Positions are rounded to steps of 0.0001 (1.8 becomes 18000), so vertices of different faces
    // that lie in one place get the same key despite small float differences.
    auto key = [&](uint32_t i) {
        const Vec3 p = vertexPosition(m, i);
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    };
    std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> edges;
    for (uint32_t f = 0; f < m.faceCount(); ++f)
        for (int e = 0; e < 3; ++e) {
            const auto a = key(m.indices[f * 3 + e]), b = key(m.indices[f * 3 + (e + 1) % 3]);
            // A side whose ends round to the same key has collapsed to a point and has no partner
            // to look for.
            if (a == b) continue;
            edges[{a, b}] += 1;
        }
    // A count above 1 means that triangles run along an edge in the same direction; a lacking
    // reverse means that the surface has a border there. Turning every triangle round would not
    // change the answer.
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) return false;
    }
    return true;
}

// Compares the bounds of the vertices, not of the ideal shape: a round shape falls short where no
// vertex lies on an axis, so its caller passes a wider tolerance.
void expectBounds(const MeshData& m, Vec3 lo, Vec3 hi, float tolerance = 1e-4f) {
    const Bounds b = boundsOf(m);
    EXPECT_NEAR(b.lo.x, lo.x, tolerance);
    EXPECT_NEAR(b.lo.y, lo.y, tolerance);
    EXPECT_NEAR(b.lo.z, lo.z, tolerance);
    EXPECT_NEAR(b.hi.x, hi.x, tolerance);
    EXPECT_NEAR(b.hi.y, hi.y, tolerance);
    EXPECT_NEAR(b.hi.z, hi.z, tolerance);
}

TEST(Shapes, CountsBoundsNormalsAndClosedSurfaces) {
    const MeshData sphere = createSphere(1.8f, 50, 50);
    EXPECT_EQ(sphere.vertexCount(), 2u + 50u * 49u);
    EXPECT_EQ(sphere.faceCount(), 2u * 50u * 49u);
    // Steps of 7.2 degrees around z miss 90 degrees: the nearest vertex, at 86.4, has y = 1.8 *
    // 0.998, about 1.7964. That is 0.0036 short, within the 0.005.
    expectBounds(sphere, {-1.8f, -1.8f, -1.8f}, {1.8f, 1.8f, 1.8f}, 0.005f);
    EXPECT_TRUE(isClosed(sphere));
    expectUnitNormals(sphere);

    const MeshData torus = createTorus(1.0f, 2.0f, 30, 30);
    EXPECT_EQ(torus.vertexCount(), 900u);
    EXPECT_EQ(torus.faceCount(), 1800u);
    // Steps of 12 degrees miss 90 as well: y reaches 3 * cos(6 degrees), about 2.984.
    expectBounds(torus, {-3, -3, -1}, {3, 3, 1}, 0.02f);
    EXPECT_TRUE(isClosed(torus));
    expectUnitNormals(torus);

    const MeshData polygon = createPolygon(25.0f, 10);
    EXPECT_EQ(polygon.vertexCount(), 11u);
    EXPECT_EQ(polygon.faceCount(), 10u);
    // Vertex 0 is the centre, so 1 and 2 are neighbouring corners.
    const Vec3 a = vertexPosition(polygon, 1), b = vertexPosition(polygon, 2);
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 25.0f, 1e-3f) << "side length";
    EXPECT_EQ(boundsOf(polygon).hi.z, 0.0f);
    expectUnitNormals(polygon);

    const MeshData cylinder = createCylinder(2.0f, 2.0f, 4.0f, 20, 2);
    // Two centres and five rings of 20: a rim for each cap and three rings for the side. The rims
    // coincide with the outer side rings, which isClosed accepts because it compares positions.
    EXPECT_EQ(cylinder.vertexCount(), 2u + 20u * 5u);
    EXPECT_EQ(cylinder.faceCount(), 2u * 20u * 3u);
    expectBounds(cylinder, {-2, -2, -2}, {2, 2, 2}, 0.02f);
    EXPECT_TRUE(isClosed(cylinder));
    expectUnitNormals(cylinder);

    const MeshData box = createBox(4.0f, 3.0f, 4.0f);
    EXPECT_EQ(box.vertexCount(), 24u);
    EXPECT_EQ(box.faceCount(), 12u);
    expectBounds(box, {-2, -1.5f, -2}, {2, 1.5f, 2});
    EXPECT_TRUE(isClosed(box));
    expectUnitNormals(box);

    const MeshData teapot = createTeapot();
    // Each of the 32 patches is a grid of 8 x 8 quads, hence 9 x 9 = 81 vertices and 8 x 8 x 2 =
    // 128 triangles.
    EXPECT_EQ(teapot.vertexCount(), 32u * 81u);
    EXPECT_EQ(teapot.faceCount(), 32u * 128u);
    const Bounds t = boundsOf(teapot);
    EXPECT_NEAR(t.hi.y - t.lo.y, 1.575f, 0.01f) << "height";
    EXPECT_GT(t.hi.x, 1.6f) << "the spout points to +x";
    EXPECT_LT(t.lo.x, -1.4f) << "the handle at -x";
    expectUnitNormals(teapot);
}

TEST(Clone, CopiesSharedComponentsAndFillsNewOnes) {
    const MeshData box = createBox(2, 2, 2);
    // The clone keeps the box's positions, drops its normals and gains a colour: 12 + 4 = 16 bytes
    // a vertex.
    const MeshData plain = cloneMeshData(box, kFvfXyz | kFvfDiffuse);
    ASSERT_EQ(plain.stride, 16u);
    ASSERT_EQ(plain.vertexCount(), 24u);
    EXPECT_EQ(plain.indices, box.indices);
    for (uint32_t i = 0; i < 24; ++i) {
        const Vec3 p = vertexPosition(plain, i), q = vertexPosition(box, i);
        EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
        uint32_t colour;
        std::memcpy(&colour, &plain.vertices[i * 16 + 12], 4);
        // A colour that the source lacks is filled with ones in all bits, not with zero.
        EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
    const MeshData textured = cloneMeshData(plain, kFvfXyz | kFvfTex1);
    ASSERT_EQ(textured.stride, 20u);
    float uv[2];
    // Vertex 5 starts at byte 5 * 20 and its texture coordinates follow the 12 bytes of position;
    // the source had none, so they must be zero.
    std::memcpy(uv, &textured.vertices[5 * 20 + 12], 8);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 0.0f);
    EXPECT_EQ(fvfStride(0x42), 16u);
    EXPECT_EQ(fvfStride(0x102), 20u);
    EXPECT_EQ(fvfStride(0x12), 24u);
    EXPECT_EQ(fvfStride(0x1000), 0u);
}

TEST(XMesh, MaterialsSubsetsAndFileCoordinates) {
    MeshData mesh;
    std::vector<XMaterial> materials;
    std::string error;
    // Later lines index materials and subsets, so a failed ASSERT ends the test, where an EXPECT
    // would go on into vectors that may be empty.
    ASSERT_TRUE(loadXMesh(PLATFORM_TEST_DATA "/two_materials.x", mesh, materials, error)) << error;
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_FLOAT_EQ(materials[0].material.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(materials[0].material.power, 10.0f);
    EXPECT_EQ(materials[0].textureFile, "");
    EXPECT_FLOAT_EQ(materials[1].material.diffuse.b, 1.0f);
    EXPECT_FLOAT_EQ(materials[1].material.emissive.g, 0.2f);
    EXPECT_EQ(materials[1].textureFile, "missing_texture.bmp");
    ASSERT_EQ(mesh.subsets.size(), 2u);
    // faceStart and faceCount are in triangles; a subset's first corner is therefore at index
    // faceStart * 3.
    EXPECT_EQ(mesh.subsets[0].faceCount, 1u);
    EXPECT_EQ(mesh.subsets[1].faceCount, 1u);
    // Subset 0 is the triangle at z = +2 with its normal +z, as in the file.
    const Vec3 p = vertexPosition(mesh, mesh.indices[mesh.subsets[0].faceStart * 3]);
    EXPECT_FLOAT_EQ(p.z, 2.0f);
    EXPECT_FLOAT_EQ(vertexNormal(mesh, mesh.indices[0]).z, 1.0f);

    EXPECT_FALSE(loadXMesh(PLATFORM_TEST_DATA "/no_such_file.x", mesh, materials, error));
    EXPECT_FALSE(error.empty());
}

TEST(EffectText, ParsesTechniquesPassesAndParameters) {
    EffectSource e;
    std::string error;
    // A shader body stands between its {{ and }} lines and may hold single braces. It comes back
    // with its line end, as the last check of this text shows.
    ASSERT_TRUE(parseEffectText("// c\nparameter texture0 texture\nparameter f4Vary float4\n"
                                "technique Pshade\npass P0\nvertex_shader {{\nvoid main() {}\n}}\n"
                                "fragment_shader {{\nvoid main() {}\n}}\n",
                                e, error))
        << error;
    ASSERT_EQ(e.parameters.size(), 2u);
    EXPECT_EQ(e.parameters[1].type, EffectParameterType::Float4);
    ASSERT_EQ(e.techniques.size(), 1u);
    EXPECT_EQ(e.techniques[0].name, "Pshade");
    EXPECT_EQ(e.techniques[0].passes[0].vertexShader, "void main() {}\n");

    const char* broken[] = {
        "",
        "technique T\n",
        "technique T\npass P\nvertex_shader {{\nx\n}}\n",
        "technique T\npass P\nvertex_shader {{\nx\n",
        "parameter p matrix\ntechnique T\n",
        "pass P\n",
        "technique T\npass P\nvertex_shader {{\nx\n}}\nfragment_shader {{\nx\n}}\nbogus\n",
    };
    // Only the refusal is checked here; the next test compares the messages.
    for (const char* text : broken) EXPECT_FALSE(parseEffectText(text, e, error)) << text;
}

TEST(EffectText, FaultsNameTheLineAndWhatIsWrong) {
    const std::string pass = "pass P\nvertex_shader {{\nx\n}}\nfragment_shader {{\nx\n}}\n";
    struct Case {
        std::string text;
        const char* error;
    };
    // A fault within a line carries that line's number, counted from 1. What shows only at the end
    // of the text carries the last line's number: 0 for an empty text, 5 for the pass that lacks
    // its second shader.
    const Case cases[] = {
        {"", "line 0: no technique"},
        {"// only a comment\n\n", "line 2: no technique"},
        {"parameter p\n", "line 1: parameter needs a name and a type"},
        {"parameter p matrix\n", "line 1: parameter needs a name and a type"},
        {"parameter p float\nparameter p float4\n", "line 2: parameter p declared twice"},
        {"technique\n", "line 1: technique needs a name"},
        {"pass P\n", "line 1: pass outside a technique"},
        {"technique T\npass\n", "line 2: pass needs a name"},
        {"technique T\nvertex_shader {{\n", "line 2: vertex_shader outside a pass"},
        {"technique T\npass P\nfragment_shader {\n", "line 3: fragment_shader must be followed by {{ alone"},
        {"technique T\npass P\nvertex_shader {{ x\n", "line 3: vertex_shader must be followed by {{ alone"},
        {"technique T\npass P\nvertex_shader {{\nx\n", "line 4: vertex_shader without closing }}"},
        {"technique T\npass P\nvertex_shader {{\n}}\n", "line 4: vertex_shader is empty"},
        {"technique T\n" + pass + "vertex_shader {{\ny\n}}\n", "line 9: vertex_shader given twice in a pass"},
        {"technique T\n" + pass + "bogus\n", "line 9: unknown word bogus"},
        {"technique T\n", "line 1: technique T has no pass"},
        {"technique T\npass P\nvertex_shader {{\nx\n}}\n", "line 5: pass P of technique T lacks a shader"},
        {"technique T\n" + pass + "technique U\n", "line 9: technique U has no pass"},
    };
    for (const Case& c : cases) {
        // A new source and message for each case, so nothing left by the one before can influence
        // it.
        EffectSource e;
        std::string error;
        EXPECT_FALSE(parseEffectText(c.text, e, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Blank lines, comments and blanks around words are allowed anywhere.
    EffectSource e;
    std::string error;
    // The carriage return before a line end counts as a blank too: the technique must be named T,
    // without it.
    ASSERT_TRUE(parseEffectText("\n  // c\n parameter  t  texture \n\ttechnique T\r\n" + pass, e, error)) << error;
    EXPECT_EQ(e.parameters[0].name, "t");
    EXPECT_EQ(e.techniques[0].name, "T");
    EXPECT_EQ(e.techniques[0].passes[0].fragmentShader, "x\n");
}

}  // namespace
}  // namespace platform
