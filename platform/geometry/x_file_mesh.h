// Meshes from DirectX .x files (text form), through Assimp: positions and
// normals in the file's own left-handed coordinates, one subset per
// material in file order, each material with the texture file it names.
#pragma once
#include <string>
#include <vector>

#include "platform/geometry/mesh_data.h"

namespace platform {

struct XMaterial {
    Material material;
    std::string textureFile;  // empty when the material names none
};

// False, with the reason in error, when the file cannot be read or holds no
// mesh with materials.
bool loadXMesh(const char* path, MeshData& mesh, std::vector<XMaterial>& materials, std::string& error);

}  // namespace platform
