// The vertex data Trellisor generates itself: the two vertex formats, the
// 500 wireframe cubes, the tunnel halves and the two object cubes.
#pragma once
#include <cstdint>

namespace trellisor {

struct PlainVertex {
    float x, y, z;
    uint32_t colour;  // ARGB
};
static_assert(sizeof(PlainVertex) == 16);

struct TexVertex {
    float x, y, z, u, v;
};
static_assert(sizeof(TexVertex) == 20);

constexpr uint32_t kPlainVertexFormat = 0x42;  // position, diffuse colour
constexpr uint32_t kTexVertexFormat = 0x102;   // position, one texture coordinate set

constexpr uint32_t kBlue = 0xFF0000FF, kCyan = 0xFF00FFFF, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00,
                   kRed = 0xFFFF0000, kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF;

constexpr int kCubes500Vertices = 500 * 36;

// Writes the 18000 vertices of the 500 cubes.
void buildCubes500(PlainVertex* destination);
// The 8 vertices of each tunnel buffer for the tunnel's half width.
void tunnelWallVertices(float halfWidth, TexVertex out[8]);
void tunnelRoofVertices(float halfWidth, TexVertex out[8]);

// 108 values: the cube in colour sets 0, 1 and 2, 36 vertices each.
const PlainVertex* plainCubeVertices();
extern const TexVertex texCubeVertices[24];

}  // namespace trellisor
