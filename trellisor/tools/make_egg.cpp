// Writes the egg mesh of tests 1 to 3 as a DirectX .x text file: a surface
// of revolution about the y axis, narrower at the top, with smooth normals
// and one material.
//   make_egg OUTPUT.x
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// With these counts the mesh has 23 rings of 32 vertices plus two poles, 738 vertices in all, and
// 32 + 22 * 64 + 32 = 1472 triangles.
constexpr int kSlices = 32;
constexpr int kStacks = 24;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfHeight = 1.4;

// Radius and height at t (0 at the top, pi at the bottom) and their
// derivatives.
double radius(double t) { return std::sin(t) * (1.0 - 0.15 * std::cos(t)); }
// Product-rule derivative of radius(). The normals are built from it, so a change to the profile
// has to be made in both functions.
double radiusSlope(double t) { return std::cos(t) * (1.0 - 0.15 * std::cos(t)) + 0.15 * std::sin(t) * std::sin(t); }
double height(double t) { return kHalfHeight * std::cos(t); }
double heightSlope(double t) { return -kHalfHeight * std::sin(t); }

struct V3 {
    double x, y, z;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_egg OUTPUT.x\n");
        return 64;
    }
    // The two lists grow in step, one normal for each position, so that a single index serves
    // both.
    std::vector<V3> pos, nrm;
    pos.push_back({0, kHalfHeight, 0});
    nrm.push_back({0, 1, 0});
    // The poles are left out of the rings: the radius is 0 there, and all 32 slices would fall on
    // one point.
    for (int i = 1; i < kStacks; ++i) {
        const double t = kPi * i / kStacks;
        for (int j = 0; j < kSlices; ++j) {
            const double a = 2 * kPi * j / kSlices;
            const double r = radius(t);
            pos.push_back({r * std::cos(a), height(t), r * std::sin(a)});
            // Normal: the tangent along t crossed with the tangent around.
            const V3 dt{radiusSlope(t) * std::cos(a), heightSlope(t), radiusSlope(t) * std::sin(a)};
            // Only the direction counts, so the radius is not multiplied in; n is brought to unit
            // length below.
            const V3 da{-std::sin(a), 0, std::cos(a)};
            // Taking da first makes the normal point outwards: at t = pi/2 and a = 0, da is (0, 0,
            // 1) and dt is (0.15, -1.4, 0), which gives (1.4, 0.15, 0).
            V3 n{da.y * dt.z - da.z * dt.y, da.z * dt.x - da.x * dt.z, da.x * dt.y - da.y * dt.x};
            const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            nrm.push_back({n.x / len, n.y / len, n.z / len});
        }
    }
    pos.push_back({0, -kHalfHeight, 0});
    nrm.push_back({0, -1, 0});
    const int bottom = static_cast<int>(pos.size()) - 1;

    std::vector<int> faces;
    // Rings count from 1 because vertex 0 is the top pole. The modulo closes the seam: ring(1, 32)
    // is vertex 1 again. The last ring ends at ring(23, 31) = 736, just before the bottom pole at
    // 737.
    auto ring = [](int i, int j) { return 1 + (i - 1) * kSlices + (j % kSlices); };
    // In the caps and the bands alike, (second - first) x (third - first) points out of the egg,
    // in agreement with the normals. Swapping two corners would turn a face inside out.
    for (int j = 0; j < kSlices; ++j) faces.insert(faces.end(), {0, ring(1, j + 1), ring(1, j)});
    for (int i = 1; i + 1 < kStacks; ++i)
        for (int j = 0; j < kSlices; ++j) {
            faces.insert(faces.end(), {ring(i, j), ring(i, j + 1), ring(i + 1, j)});
            faces.insert(faces.end(), {ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j)});
        }
    for (int j = 0; j < kSlices; ++j) faces.insert(faces.end(), {ring(kStacks - 1, j), ring(kStacks - 1, j + 1), bottom});
    const size_t faceCount = faces.size() / 3;

    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "xof 0303txt 0032\n\n// The egg of Trellisor's tests 1 to 3, made by trellisor/tools/make_egg.cpp.\n\n");
    std::fprintf(out, "Mesh Egg {\n %zu;\n", pos.size());
    for (size_t i = 0; i < pos.size(); ++i)
        std::fprintf(out, " %.6f;%.6f;%.6f;%s\n", pos[i].x, pos[i].y, pos[i].z, i + 1 < pos.size() ? "," : ";");
    std::fprintf(out, " %zu;\n", faceCount);
    for (size_t f = 0; f < faceCount; ++f)
        std::fprintf(out, " 3;%d,%d,%d;%s\n", faces[f * 3], faces[f * 3 + 1], faces[f * 3 + 2],
                     f + 1 < faceCount ? "," : ";");
    // The faces are written a second time below with the same indices, which holds only while nrm
    // runs parallel to pos.
    std::fprintf(out, "\n MeshNormals {\n  %zu;\n", nrm.size());
    for (size_t i = 0; i < nrm.size(); ++i)
        std::fprintf(out, "  %.6f;%.6f;%.6f;%s\n", nrm[i].x, nrm[i].y, nrm[i].z, i + 1 < nrm.size() ? "," : ";");
    std::fprintf(out, "  %zu;\n", faceCount);
    for (size_t f = 0; f < faceCount; ++f)
        std::fprintf(out, "  3;%d,%d,%d;%s\n", faces[f * 3], faces[f * 3 + 1], faces[f * 3 + 2],
                     f + 1 < faceCount ? "," : ";");
    std::fprintf(out, " }\n\n MeshMaterialList {\n  1;\n  %zu;\n", faceCount);
    for (size_t f = 0; f < faceCount; ++f) std::fprintf(out, "  0%s\n", f + 1 < faceCount ? "," : ";");
    std::fprintf(out,
                 "\n  Material EggShell {\n   0.950000;0.820000;0.560000;1.000000;;\n   20.000000;\n"
                 "   0.300000;0.300000;0.300000;;\n   0.000000;0.000000;0.000000;;\n  }\n }\n}\n");
    // errno of the first failure is the reason; fclose may change it.
    int error = std::fflush(out) != 0 || std::ferror(out) ? errno : 0;
    // The file is closed even after a failed write, but a failure here counts only if none came
    // before it.
    if (std::fclose(out) != 0 && error == 0) error = errno;
    if (error != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    return 0;
}
