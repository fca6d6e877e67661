// Checks of a mesh that the geometry tests and the 3D text tests share: its
// bounds and whether its normals are unit vectors.
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "platform/geometry/mesh_data.h"

namespace platform::tests {

struct Bounds {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
};

inline Bounds boundsOf(const MeshData& m) {
    Bounds b;
    for (uint32_t i = 0; i < m.vertexCount(); ++i) {
        const Vec3 p = vertexPosition(m, i);
        b.lo = {std::fmin(b.lo.x, p.x), std::fmin(b.lo.y, p.y), std::fmin(b.lo.z, p.z)};
        b.hi = {std::fmax(b.hi.x, p.x), std::fmax(b.hi.y, p.y), std::fmax(b.hi.z, p.z)};
    }
    return b;
}

inline void expectUnitNormals(const MeshData& m) {
    for (uint32_t i = 0; i < m.vertexCount(); ++i) {
        const Vec3 n = vertexNormal(m, i);
        ASSERT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-4f) << "vertex " << i;
    }
}

}  // namespace platform::tests
