// Meshes from DirectX .x files (text form), through Assimp: positions and
// normals in the file's own left-handed coordinates, one subset per
// material in file order, each material with the texture file it names.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/geometry/mesh_data.h"

namespace platform {

struct XMaterial {
    Material material;
    std::string textureFile;  // empty when the material names none
};

// False, with the reason in error, when the file cannot be read, is damaged
// (checkXFileCounts) or holds no mesh with materials.
bool loadXMesh(const char* path, MeshData& mesh, std::vector<XMaterial>& materials, std::string& error);

// The same for a file's bytes held in memory.
bool loadXMeshFromMemory(const char* data, size_t size, MeshData& mesh, std::vector<XMaterial>& materials,
                         std::string& error);

// Whether a file's bytes are a text .x file whose counted lists (vertices,
// faces, the indices of each face, normals, texture coordinates, material
// indices, ...) each fit in the bytes after their count; false, with the
// reason in error, otherwise. Run before anything is allocated for the
// lists, so a damaged count cannot make the reader take the memory it names.
bool checkXFileCounts(const char* data, size_t size, std::string& error);

// Files larger than this are refused before they are read.
constexpr size_t kMaxXFileBytes = size_t{1} << 28;

}  // namespace platform
