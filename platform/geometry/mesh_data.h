// Mesh contents as the 3D layer keeps them on the processor side: vertices in
// one of the flexible vertex formats, triangles as index triples and subsets
// of triangles by attribute (material) number. Pure data, no GL, so shapes,
// clones and loaded files can be checked without a display.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Flexible vertex format bits: position, normal, diffuse colour, one set of
// texture coordinates, laid out in that order.
constexpr uint32_t kFvfXyz = 0x002;
constexpr uint32_t kFvfNormal = 0x010;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfTex1 = 0x100;

// Bytes per vertex of a format made of the bits above; 0 for any other.
uint32_t fvfStride(uint32_t fvf);
// Byte offset of a component within a vertex of the format, -1 when absent.
int fvfOffset(uint32_t fvf, uint32_t component);

struct ColourValue {
    float r = 0, g = 0, b = 0, a = 0;
};

// A surface's colours for lighting.
struct Material {
    ColourValue diffuse, ambient, specular, emissive;
    float power = 0;
};

struct Subset {
    uint32_t faceStart = 0;
    uint32_t faceCount = 0;
};

struct MeshData {
    uint32_t fvf = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> vertices;   // vertexCount() * stride bytes
    std::vector<uint32_t> indices;   // three per triangle
    std::vector<Subset> subsets;     // entry i: the triangles of attribute i

    uint32_t vertexCount() const { return stride ? static_cast<uint32_t>(vertices.size() / stride) : 0; }
    uint32_t faceCount() const { return static_cast<uint32_t>(indices.size() / 3); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// A mesh of format position + normal, one subset over all triangles.
MeshData makePositionNormalMesh(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                                std::vector<uint32_t> indices);

// A copy of the mesh in another format: components both formats have are
// copied, a new diffuse colour is opaque white, new texture coordinates and
// normals are zero. Triangles and subsets stay.
MeshData cloneMeshData(const MeshData& mesh, uint32_t fvf);

// Position, normal, colour and texture coordinates of vertex i (components
// the format lacks read as zero).
Vec3 vertexPosition(const MeshData& mesh, uint32_t i);
Vec3 vertexNormal(const MeshData& mesh, uint32_t i);

}  // namespace platform
