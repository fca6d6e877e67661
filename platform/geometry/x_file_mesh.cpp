/*
 * Turns a text .x file into one vertex and index list with a subset per material. The path version
 * reads the file into memory and hands over to the memory version, which checks the list counts,
 * lets Assimp parse and triangulate, then copies the result out. Materials are converted before
 * the geometry, because the subset table is sized from them and the parts are gathered by material
 * number.
 */
#include "platform/geometry/x_file_mesh.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Get leaves c as it is when the material lacks the key, so a missing colour comes out black with
// the given alpha.
ColourValue colour(const aiMaterial* m, const char* key, unsigned type, unsigned index, float alpha) {
    aiColor4D c(0, 0, 0, alpha);
    m->Get(key, type, index, c);
    return {c.r, c.g, c.b, c.a};
}

// The whole file, at most kMaxXFileBytes; false with the reason otherwise.
bool readWhole(const char* path, std::vector<char>& bytes, std::string& error) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        // errno is saved at once, since building the message may allocate and change it.
        const int why = errno;
        error = std::string("cannot open ") + path + ": " + std::strerror(why);
        return false;
    }
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0) {
        // The limit is tested before a block is appended, so bytes never grows past it. The caller
        // passes an empty vector, as old contents would count too.
        if (bytes.size() + got > kMaxXFileBytes) {
            std::fclose(f);
            error = std::string(path) + " is too large for a mesh file";
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    // A read of zero bytes means either the end or an error, and ferror tells them apart. errno is
    // taken before fclose can overwrite it.
    const int why = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (why) {
        error = std::string("cannot read ") + path + ": " + std::strerror(why);
        return false;
    }
    return true;
}

}  // namespace

bool loadXMesh(const char* path, MeshData& mesh, std::vector<XMaterial>& materials, std::string& error) {
    std::vector<char> bytes;
    if (!readWhole(path, bytes, error)) return false;
    if (!loadXMeshFromMemory(bytes.data(), bytes.size(), mesh, materials, error)) {
        error = std::string(path) + " is refused: " + error;
        return false;
    }
    return true;
}

bool loadXMeshFromMemory(const char* data, size_t size, MeshData& mesh, std::vector<XMaterial>& materials,
                         std::string& error) {
    if (!checkXFileCounts(data, size, error)) return false;
    // The importer owns the scene and frees it on return, so whatever is kept must be copied into
    // mesh and materials.
    Assimp::Importer importer;
    // Assimp turns .x files right-handed; making the scene left-handed again
    // and restoring the winding gives back the file's own coordinates.
    const aiScene* scene =
        importer.ReadFileFromMemory(data, size,
                                    aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                        aiProcess_MakeLeftHanded | aiProcess_FlipWindingOrder,
                                    "x");
    if (!scene || !scene->mRootNode || scene->mNumMeshes == 0) {
        error = importer.GetErrorString();
        if (error.empty()) error = "no mesh in the file";
        return false;
    }
    if (scene->mNumMaterials == 0) {
        error = "no materials in the file";
        return false;
    }

    // Up to here a failure leaves the caller's mesh and materials untouched; the no-triangles
    // failure at the end comes after both are overwritten.
    materials.clear();
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
        const aiMaterial* m = scene->mMaterials[i];
        XMaterial x;
        x.material.diffuse = colour(m, AI_MATKEY_COLOR_DIFFUSE, 1.0f);
        x.material.ambient = colour(m, AI_MATKEY_COLOR_AMBIENT, 1.0f);
        x.material.specular = colour(m, AI_MATKEY_COLOR_SPECULAR, 1.0f);
        x.material.emissive = colour(m, AI_MATKEY_COLOR_EMISSIVE, 1.0f);
        float opacity = 1.0f;
        if (m->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS) x.material.diffuse.a = opacity;
        m->Get(AI_MATKEY_SHININESS, x.material.power);
        aiString texture;
        if (m->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) x.textureFile = texture.C_Str();
        materials.push_back(std::move(x));
    }

    // Assimp splits a mesh by material: join the parts again, the triangles
    // of material i forming subset i.
    const bool textured = [&] {
        // The parts share one vertex format, so a single part without texture coordinates drops
        // them for the whole mesh.
        for (unsigned k = 0; k < scene->mNumMeshes; ++k)
            if (!scene->mMeshes[k]->HasTextureCoords(0)) return false;
        return true;
    }();
    mesh = MeshData{};
    mesh.fvf = kFvfXyz | kFvfNormal | (textured ? kFvfTex1 : 0);
    mesh.stride = fvfStride(mesh.fvf);
    mesh.subsets.assign(materials.size(), Subset{});
    for (unsigned material = 0; material < materials.size(); ++material) {
        // Gathering the parts by material keeps a subset's triangles contiguous: if material 0
        // yields 10 triangles, material 1 starts at face 10. A material that no part uses gets an
        // empty subset.
        mesh.subsets[material].faceStart = mesh.faceCount();
        for (unsigned k = 0; k < scene->mNumMeshes; ++k) {
            const aiMesh* part = scene->mMeshes[k];
            if (part->mMaterialIndex != material) continue;
            // Indices in a part count from its own first vertex. With 24 vertices already stored,
            // its index 2 becomes 26.
            const uint32_t base = mesh.vertexCount();
            for (unsigned v = 0; v < part->mNumVertices; ++v) {
                float record[8] = {part->mVertices[v].x, part->mVertices[v].y, part->mVertices[v].z, 0, 0, 0, 0, 0};
                if (part->HasNormals()) {
                    record[3] = part->mNormals[v].x;
                    record[4] = part->mNormals[v].y;
                    record[5] = part->mNormals[v].z;
                }
                if (textured) {
                    record[6] = part->mTextureCoords[0][v].x;
                    record[7] = part->mTextureCoords[0][v].y;
                }
                const auto* bytes = reinterpret_cast<const uint8_t*>(record);
                // Without texture coordinates the stride covers just the position and normal, the
                // first six floats of the record.
                mesh.vertices.insert(mesh.vertices.end(), bytes, bytes + mesh.stride);
            }
            for (unsigned f = 0; f < part->mNumFaces; ++f) {
                const aiFace& face = part->mFaces[f];
                // Triangulation leaves points and lines as they are, and they have no place in a
                // triangle list.
                if (face.mNumIndices != 3) continue;
                for (int c = 0; c < 3; ++c) mesh.indices.push_back(base + face.mIndices[c]);
            }
        }
        mesh.subsets[material].faceCount = mesh.faceCount() - mesh.subsets[material].faceStart;
    }
    if (mesh.faceCount() == 0) {
        error = "the mesh has no triangles";
        return false;
    }
    return true;
}

}  // namespace platform
