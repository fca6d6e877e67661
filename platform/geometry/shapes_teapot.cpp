// The teapot shape: Newell's Bezier patches evaluated on a grid.
#include <cmath>

#include "platform/geometry/shapes.h"

namespace platform {

namespace {

#include "platform/geometry/teapot_patches.inc"

constexpr int kGrid = 8;  // quads along each side of a patch

void bernstein(float t, float b[4], float d[4]) {
    const float s = 1 - t;
    b[0] = s * s * s;
    b[1] = 3 * t * s * s;
    b[2] = 3 * t * t * s;
    b[3] = t * t * t;
    d[0] = -3 * s * s;
    d[1] = 3 * s * s - 6 * t * s;
    d[2] = 6 * t * s - 3 * t * t;
    d[3] = 3 * t * t;
}

struct Eval {
    Vec3 p, du, dv;
};

Eval evaluate(const unsigned short* patch, float u, float v) {
    float bu[4], du[4], bv[4], dv[4];
    bernstein(u, bu, du);
    bernstein(v, bv, dv);
    Eval e;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const float* c = kTeapotPoints[patch[i * 4 + j]];
            const float wp = bu[i] * bv[j], wu = du[i] * bv[j], wv = bu[i] * dv[j];
            e.p = {e.p.x + wp * c[0], e.p.y + wp * c[1], e.p.z + wp * c[2]};
            e.du = {e.du.x + wu * c[0], e.du.y + wu * c[1], e.du.z + wu * c[2]};
            e.dv = {e.dv.x + wv * c[0], e.dv.y + wv * c[1], e.dv.z + wv * c[2]};
        }
    return e;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float length(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

}  // namespace

MeshData createTeapot() {
    std::vector<Vec3> pos, nrm;
    std::vector<uint32_t> idx;
    for (const auto& patch : kTeapotPatches) {
        const uint32_t base = static_cast<uint32_t>(pos.size());
        for (int i = 0; i <= kGrid; ++i)
            for (int j = 0; j <= kGrid; ++j) {
                const float u = static_cast<float>(i) / kGrid, v = static_cast<float>(j) / kGrid;
                const Eval e = evaluate(patch, u, v);
                Vec3 n = cross(e.du, e.dv);
                // Where the patch collapses to a point (lid knob, bottom
                // centre) the derivatives vanish: take the normal a little
                // way into the patch instead.
                for (float step = 0.01f; length(n) < 1e-6f && step < 0.5f; step *= 2) {
                    const Eval near = evaluate(patch, u + (u < 0.5f ? step : -step), v + (v < 0.5f ? step : -step));
                    n = cross(near.du, near.dv);
                }
                const float len = length(n);
                if (len > 0) n = {n.x / len, n.y / len, n.z / len};
                // z up becomes y up (a rotation about x), centred and halved.
                pos.push_back({e.p.x * 0.5f, (e.p.z - 1.575f) * 0.5f, -e.p.y * 0.5f});
                nrm.push_back({n.x, n.z, -n.y});
            }
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const uint32_t a = base + i * (kGrid + 1) + j;
                const uint32_t c = a + kGrid + 1;
                idx.insert(idx.end(), {a, c, a + 1, a + 1, c, c + 1});
            }
    }
    return makePositionNormalMesh(pos, nrm, std::move(idx));
}

}  // namespace platform
