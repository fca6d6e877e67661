/*
 * Builds, converts and reads vertices packed as raw bytes, their layout worked out from the format
 * bits. fvfStride and fvfOffset hold the layout rules; cloneMeshData and vertexNormal find
 * components through them, while makePositionNormalMesh writes its 24-byte layout directly. Values
 * go in and out by memcpy because the buffer is plain bytes.
 */
#include "platform/geometry/mesh_data.h"

#include <cstring>

namespace platform {

namespace {
constexpr uint32_t kKnownBits = kFvfXyz | kFvfNormal | kFvfDiffuse | kFvfTex1;

void writeVec3(uint8_t* at, const Vec3& v) { std::memcpy(at, &v, sizeof v); }
}  // namespace

// Gives 0 for an unknown bit or a missing position. Position, normal and texture coordinates make
// 12 + 12 + 8 = 32.
uint32_t fvfStride(uint32_t fvf) {
    if ((fvf & ~kKnownBits) != 0 || !(fvf & kFvfXyz)) return 0;
    uint32_t size = 12;
    if (fvf & kFvfNormal) size += 12;
    if (fvf & kFvfDiffuse) size += 4;
    if (fvf & kFvfTex1) size += 8;
    return size;
}

// Adds up the components stored before the one asked for: texture coordinates lie at 24 after
// position and normal, at 28 with a colour between. component must be a single bit; a combination
// matches none and gives -1.
int fvfOffset(uint32_t fvf, uint32_t component) {
    if (!(fvf & component)) return -1;
    int offset = 0;
    for (uint32_t bit : {kFvfXyz, kFvfNormal, kFvfDiffuse, kFvfTex1}) {
        if (bit == component) return offset;
        if (fvf & bit) offset += bit == kFvfXyz || bit == kFvfNormal ? 12 : bit == kFvfDiffuse ? 4 : 8;
    }
    return -1;
}

// normals needs at least as many entries as positions, since one index reads both.
MeshData makePositionNormalMesh(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals,
                                std::vector<uint32_t> indices) {
    MeshData m;
    m.fvf = kFvfXyz | kFvfNormal;
    m.stride = 24;
    m.vertices.resize(positions.size() * 24);
    for (size_t i = 0; i < positions.size(); ++i) {
        writeVec3(&m.vertices[i * 24], positions[i]);
        writeVec3(&m.vertices[i * 24 + 12], normals[i]);
    }
    m.indices = std::move(indices);
    m.subsets.push_back({0, m.faceCount()});
    return m;
}

// fvf must be a format fvfStride accepts, as its result sizes the new buffer.
MeshData cloneMeshData(const MeshData& mesh, uint32_t fvf) {
    MeshData out;
    out.fvf = fvf;
    out.stride = fvfStride(fvf);
    out.indices = mesh.indices;
    out.subsets = mesh.subsets;
    const uint32_t n = mesh.vertexCount();
    out.vertices.assign(static_cast<size_t>(n) * out.stride, 0);
    const int colourAt = fvfOffset(fvf, kFvfDiffuse);
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* from = &mesh.vertices[static_cast<size_t>(i) * mesh.stride];
        uint8_t* to = &out.vertices[static_cast<size_t>(i) * out.stride];
        // White goes in before the copy loop, so a colour in the source overwrites it.
        if (colourAt >= 0) {
            const uint32_t white = 0xFFFFFFFF;
            std::memcpy(to + colourAt, &white, 4);
        }
        for (uint32_t bit : {kFvfXyz, kFvfNormal, kFvfDiffuse, kFvfTex1}) {
            const int src = fvfOffset(mesh.fvf, bit), dst = fvfOffset(fvf, bit);
            if (src < 0 || dst < 0) continue;
            const size_t size = bit == kFvfDiffuse ? 4 : bit == kFvfTex1 ? 8 : 12;
            std::memcpy(to + dst, from + src, size);
        }
    }
    return out;
}

// Position is the first component of a vertex, so it needs no offset. i must be below
// vertexCount().
Vec3 vertexPosition(const MeshData& mesh, uint32_t i) {
    Vec3 v;
    std::memcpy(&v, &mesh.vertices[static_cast<size_t>(i) * mesh.stride], sizeof v);
    return v;
}

Vec3 vertexNormal(const MeshData& mesh, uint32_t i) {
    Vec3 v;
    const int at = fvfOffset(mesh.fvf, kFvfNormal);
    if (at >= 0) std::memcpy(&v, &mesh.vertices[static_cast<size_t>(i) * mesh.stride + at], sizeof v);
    return v;
}

}  // namespace platform
