// The 3D layer's processor-side meshes: shapes, clones, 3D text, .x files
// and effect texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/geometry/effect_text.h"
#include "platform/geometry/mesh_data.h"
#include "platform/geometry/shapes.h"
#include "platform/geometry/text_mesh.h"
#include "platform/geometry/x_file_mesh.h"

namespace platform {
namespace {

struct Bounds {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
};

Bounds boundsOf(const MeshData& m) {
    Bounds b;
    for (uint32_t i = 0; i < m.vertexCount(); ++i) {
        const Vec3 p = vertexPosition(m, i);
        b.lo = {std::fmin(b.lo.x, p.x), std::fmin(b.lo.y, p.y), std::fmin(b.lo.z, p.z)};
        b.hi = {std::fmax(b.hi.x, p.x), std::fmax(b.hi.y, p.y), std::fmax(b.hi.z, p.z)};
    }
    return b;
}

// Every edge of a closed surface is shared by exactly two triangles, once
// in each direction; vertices are matched by position, so surfaces made of
// separate faces count too.
bool isClosed(const MeshData& m) {
    auto key = [&](uint32_t i) {
        const Vec3 p = vertexPosition(m, i);
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    };
    std::map<std::pair<decltype(key(0)), decltype(key(0))>, int> edges;
    for (uint32_t f = 0; f < m.faceCount(); ++f)
        for (int e = 0; e < 3; ++e) {
            const auto a = key(m.indices[f * 3 + e]), b = key(m.indices[f * 3 + (e + 1) % 3]);
            if (a == b) continue;
            edges[{a, b}] += 1;
        }
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) return false;
    }
    return true;
}

void expectUnitNormals(const MeshData& m) {
    for (uint32_t i = 0; i < m.vertexCount(); ++i) {
        const Vec3 n = vertexNormal(m, i);
        ASSERT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-4f) << "vertex " << i;
    }
}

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
    expectBounds(sphere, {-1.8f, -1.8f, -1.8f}, {1.8f, 1.8f, 1.8f}, 0.005f);
    EXPECT_TRUE(isClosed(sphere));
    expectUnitNormals(sphere);

    const MeshData torus = createTorus(1.0f, 2.0f, 30, 30);
    EXPECT_EQ(torus.vertexCount(), 900u);
    EXPECT_EQ(torus.faceCount(), 1800u);
    expectBounds(torus, {-3, -3, -1}, {3, 3, 1}, 0.02f);
    EXPECT_TRUE(isClosed(torus));
    expectUnitNormals(torus);

    const MeshData polygon = createPolygon(25.0f, 10);
    EXPECT_EQ(polygon.vertexCount(), 11u);
    EXPECT_EQ(polygon.faceCount(), 10u);
    const Vec3 a = vertexPosition(polygon, 1), b = vertexPosition(polygon, 2);
    EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 25.0f, 1e-3f) << "side length";
    EXPECT_EQ(boundsOf(polygon).hi.z, 0.0f);
    expectUnitNormals(polygon);

    const MeshData cylinder = createCylinder(2.0f, 2.0f, 4.0f, 20, 2);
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
    const MeshData plain = cloneMeshData(box, kFvfXyz | kFvfDiffuse);
    ASSERT_EQ(plain.stride, 16u);
    ASSERT_EQ(plain.vertexCount(), 24u);
    EXPECT_EQ(plain.indices, box.indices);
    for (uint32_t i = 0; i < 24; ++i) {
        const Vec3 p = vertexPosition(plain, i), q = vertexPosition(box, i);
        EXPECT_EQ(std::memcmp(&p, &q, sizeof p), 0);
        uint32_t colour;
        std::memcpy(&colour, &plain.vertices[i * 16 + 12], 4);
        EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
    const MeshData textured = cloneMeshData(plain, kFvfXyz | kFvfTex1);
    ASSERT_EQ(textured.stride, 20u);
    float uv[2];
    std::memcpy(uv, &textured.vertices[5 * 20 + 12], 8);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 0.0f);
    EXPECT_EQ(fvfStride(0x42), 16u);
    EXPECT_EQ(fvfStride(0x102), 20u);
    EXPECT_EQ(fvfStride(0x12), 24u);
    EXPECT_EQ(fvfStride(0x1000), 0u);
}

// Whether point p lies inside the outlines by the non-zero winding rule.
bool insideOutlines(const std::vector<Contour>& contours, Point2 p) {
    int winding = 0;
    for (const Contour& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            const Point2 a = c[i], b = c[(i + 1) % c.size()];
            if ((a.y <= p.y) != (b.y <= p.y)) {
                const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x > p.x) winding += b.y > a.y ? 1 : -1;
            }
        }
    return winding != 0;
}

bool insideFaces(const MeshData& m, float z, Point2 p) {
    for (uint32_t f = 0; f < m.faceCount(); ++f) {
        Vec3 v[3];
        for (int k = 0; k < 3; ++k) v[k] = vertexPosition(m, m.indices[f * 3 + k]);
        if (v[0].z != z || v[1].z != z || v[2].z != z) continue;
        const Vec3 n = vertexNormal(m, m.indices[f * 3]);
        if (n.z == 0) continue;
        auto side = [&](Vec3 a, Vec3 b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
        const float s0 = side(v[0], v[1]), s1 = side(v[1], v[2]), s2 = side(v[2], v[0]);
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
    EXPECT_GT(inside, 100);
    EXPECT_GT(holes, 100);
}

TEST(TextMesh, WholeTextThroughFontconfig) {
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(createTextMesh("Courier New:bold", " DirectX 9 ", 0.001f, 0.4f, mesh, error)) << error;
    const Bounds b = boundsOf(mesh);
    EXPECT_GT(b.lo.x, 0.5f) << "the leading blank advances the text";
    EXPECT_NEAR(b.hi.x, 10 * 0.6f, 0.35f) << "ten monospaced cells";
    EXPECT_GT(mesh.faceCount(), 500u);
}

TEST(XMesh, MaterialsSubsetsAndFileCoordinates) {
    MeshData mesh;
    std::vector<XMaterial> materials;
    std::string error;
    ASSERT_TRUE(loadXMesh(PLATFORM_TEST_DATA "/two_materials.x", mesh, materials, error)) << error;
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_FLOAT_EQ(materials[0].material.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(materials[0].material.power, 10.0f);
    EXPECT_EQ(materials[0].textureFile, "");
    EXPECT_FLOAT_EQ(materials[1].material.diffuse.b, 1.0f);
    EXPECT_FLOAT_EQ(materials[1].material.emissive.g, 0.2f);
    EXPECT_EQ(materials[1].textureFile, "missing_texture.bmp");
    ASSERT_EQ(mesh.subsets.size(), 2u);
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
    for (const char* text : broken) EXPECT_FALSE(parseEffectText(text, e, error)) << text;
}

TEST(EffectText, FaultsNameTheLineAndWhatIsWrong) {
    const std::string pass = "pass P\nvertex_shader {{\nx\n}}\nfragment_shader {{\nx\n}}\n";
    struct Case {
        std::string text;
        const char* error;
    };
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
        EffectSource e;
        std::string error;
        EXPECT_FALSE(parseEffectText(c.text, e, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Blank lines, comments and blanks around words are allowed anywhere.
    EffectSource e;
    std::string error;
    ASSERT_TRUE(parseEffectText("\n  // c\n parameter  t  texture \n\ttechnique T\r\n" + pass, e, error)) << error;
    EXPECT_EQ(e.parameters[0].name, "t");
    EXPECT_EQ(e.techniques[0].name, "T");
    EXPECT_EQ(e.techniques[0].passes[0].fragmentShader, "x\n");
}

}  // namespace
}  // namespace platform
