/*
 * Computes the vertices and triangles of simple solids and a flat polygon from a few sizes and
 * counts. Each create function pushes to pos and nrm in step, so one index names both the position
 * and the normal of a vertex, then lists three indices per triangle and hands everything to
 * makePositionNormalMesh. Round surfaces share vertices between neighbouring triangles and close
 * on themselves through a modulo. At a sharp edge the position is repeated with another normal.
 */
#include "platform/geometry/shapes.h"

#include <cmath>

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;

// A zero vector has no direction and comes back as it is, instead of being divided by zero.
Vec3 unit(Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len == 0) return v;
    return {v.x / len, v.y / len, v.z / len};
}

// The two triangles run along their shared edge b-c in opposite directions, so both face the same
// way. Which way that is depends on the order in which the caller passes its rows.
void quad(std::vector<uint32_t>& idx, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // a-b on one row, c-d on the next
    idx.insert(idx.end(), {a, c, b, b, c, d});
}

}  // namespace

// Vertex 0 is the pole at +z, then come stacks - 1 rings, then the pole at -z. A solid needs at
// least 3 slices and 2 stacks; with 2 stacks both fans use the one ring and the quad loop does not
// run.
MeshData createSphere(float radius, unsigned slices, unsigned stacks) {
    std::vector<Vec3> pos, nrm;
    std::vector<uint32_t> idx;
    pos.push_back({0, 0, radius});
    nrm.push_back({0, 0, 1});
    for (unsigned i = 1; i < stacks; ++i) {
        const float phi = kPi * static_cast<float>(i) / static_cast<float>(stacks);
        for (unsigned j = 0; j < slices; ++j) {
            const float theta = 2 * kPi * static_cast<float>(j) / static_cast<float>(slices);
            const Vec3 n{std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)};
            nrm.push_back(n);
            pos.push_back({n.x * radius, n.y * radius, n.z * radius});
        }
    }
    const uint32_t bottom = static_cast<uint32_t>(pos.size());
    pos.push_back({0, 0, -radius});
    nrm.push_back({0, 0, -1});
    // Rings count from 1 because vertex 0 is the pole. With 50 slices ring(2, 0) is 51, and
    // ring(1, 50) wraps to 1, the first vertex of its ring.
    auto ring = [&](unsigned i, unsigned j) { return 1 + (i - 1) * slices + j % slices; };
    for (unsigned j = 0; j < slices; ++j) idx.insert(idx.end(), {0, ring(1, j), ring(1, j + 1)});
    for (unsigned i = 1; i + 1 < stacks; ++i)
        for (unsigned j = 0; j < slices; ++j) quad(idx, ring(i, j), ring(i, j + 1), ring(i + 1, j), ring(i + 1, j + 1));
    for (unsigned j = 0; j < slices; ++j) idx.insert(idx.end(), {ring(stacks - 1, j + 1), ring(stacks - 1, j), bottom});
    return makePositionNormalMesh(pos, nrm, std::move(idx));
}

MeshData createTorus(float innerRadius, float outerRadius, unsigned sides, unsigned rings) {
    std::vector<Vec3> pos, nrm;
    std::vector<uint32_t> idx;
    for (unsigned i = 0; i < rings; ++i) {
        const float theta = 2 * kPi * static_cast<float>(i) / static_cast<float>(rings);
        for (unsigned j = 0; j < sides; ++j) {
            const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 n{std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)};
            nrm.push_back(n);
            // The tube's centre lies at outerRadius in direction theta, and the surface is
            // innerRadius from there along the normal. With radii 1 and 2, x at theta = phi = 0 is
            // 2 + 1 = 3.
            pos.push_back({outerRadius * std::cos(theta) + innerRadius * n.x,
                           outerRadius * std::sin(theta) + innerRadius * n.y, innerRadius * n.z});
        }
    }
    auto at = [&](unsigned i, unsigned j) { return (i % rings) * sides + j % sides; };
    for (unsigned i = 0; i < rings; ++i)
        for (unsigned j = 0; j < sides; ++j) quad(idx, at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
    return makePositionNormalMesh(pos, nrm, std::move(idx));
}

MeshData createPolygon(float length, unsigned sides) {
    std::vector<Vec3> pos{{0, 0, 0}}, nrm{{0, 0, 1}};
    std::vector<uint32_t> idx;
    // Neighbouring corners are 2 * radius * sin(pi / sides) apart, solved here for the radius. For
    // length 25 and 10 sides it is about 40.45.
    const float radius = length / (2 * std::sin(kPi / static_cast<float>(sides)));
    for (unsigned k = 0; k < sides; ++k) {
        const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
        pos.push_back({radius * std::cos(a), radius * std::sin(a), 0});
        nrm.push_back({0, 0, 1});
    }
    for (unsigned k = 0; k < sides; ++k) idx.insert(idx.end(), {0, 1 + k, 1 + (k + 1) % sides});
    return makePositionNormalMesh(pos, nrm, std::move(idx));
}

MeshData createCylinder(float radius1, float radius2, float length, unsigned slices, unsigned stacks) {
    std::vector<Vec3> pos, nrm;
    std::vector<uint32_t> idx;
    const float z0 = -length / 2;
    auto angle = [&](unsigned j) { return 2 * kPi * static_cast<float>(j) / static_cast<float>(slices); };
    // Cap at -z: centre, then the rim.
    pos.push_back({0, 0, z0});
    nrm.push_back({0, 0, -1});
    for (unsigned j = 0; j < slices; ++j) {
        pos.push_back({radius1 * std::cos(angle(j)), radius1 * std::sin(angle(j)), z0});
        nrm.push_back({0, 0, -1});
    }
    for (unsigned j = 0; j < slices; ++j) idx.insert(idx.end(), {0, 1 + j, 1 + (j + 1) % slices});
    // The side: stacks + 1 rings with slanted normals.
    const uint32_t side = static_cast<uint32_t>(pos.size());
    // Makes (cos, sin, slope) perpendicular to the side, whose radius changes by radius2 - radius1
    // over length. With radii 2 and 0 and length 4 the slope is 0.5: the normals lean towards the
    // narrow end.
    const float slope = (radius1 - radius2) / length;
    // stacks must be at least 1, as t divides by it.
    for (unsigned i = 0; i <= stacks; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(stacks);
        const float r = radius1 + (radius2 - radius1) * t;
        for (unsigned j = 0; j < slices; ++j) {
            pos.push_back({r * std::cos(angle(j)), r * std::sin(angle(j)), z0 + length * t});
            nrm.push_back(unit({std::cos(angle(j)), std::sin(angle(j)), slope}));
        }
    }
    // With 20 slices and 2 stacks the first cap ends at vertex 20, so side is 21, the second rim
    // starts at 81 and its centre is 101.
    auto at = [&](unsigned i, unsigned j) { return side + i * slices + j % slices; };
    for (unsigned i = 0; i < stacks; ++i)
        for (unsigned j = 0; j < slices; ++j) quad(idx, at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
    // Cap at +z.
    const uint32_t top = static_cast<uint32_t>(pos.size());
    for (unsigned j = 0; j < slices; ++j) {
        pos.push_back({radius2 * std::cos(angle(j)), radius2 * std::sin(angle(j)), -z0});
        nrm.push_back({0, 0, 1});
    }
    pos.push_back({0, 0, -z0});
    nrm.push_back({0, 0, 1});
    const uint32_t centre = static_cast<uint32_t>(pos.size() - 1);
    for (unsigned j = 0; j < slices; ++j) idx.insert(idx.end(), {centre, top + (j + 1) % slices, top + j});
    return makePositionNormalMesh(pos, nrm, std::move(idx));
}

MeshData createBox(float width, float height, float depth) {
    const float x = width / 2, y = height / 2, z = depth / 2;
    std::vector<Vec3> pos, nrm;
    std::vector<uint32_t> idx;
    // Each face: its normal and two edge directions spanning it, u x v = n,
    // so that all faces wind the same way seen from outside.
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[6] = {
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : faces) {
        const uint32_t base = static_cast<uint32_t>(pos.size());
        const float su[4] = {-1, 1, -1, 1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            // n, u and v lie on three different axes, so each coordinate gets -1 or +1 from
            // exactly one of them. For the face at -x, k = 1 gives (-1, -1, 1), the corner (-x,
            // -y, z).
            const float px = f.n.x + f.u.x * su[k] + f.v.x * sv[k];
            const float py = f.n.y + f.u.y * su[k] + f.v.y * sv[k];
            const float pz = f.n.z + f.u.z * su[k] + f.v.z * sv[k];
            pos.push_back({px * x, py * y, pz * z});
            nrm.push_back(f.n);
        }
        quad(idx, base, base + 1, base + 2, base + 3);
    }
    return makePositionNormalMesh(pos, nrm, std::move(idx));
}

}  // namespace platform
