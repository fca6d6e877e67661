// libFuzzer harness: an .x file's bytes through the count check and, when
// it passes, the mesh reader, as the 3D test loads egg.x. A count the file
// cannot hold must be refused before the reader allocates for it, so the
// run stays within libFuzzer's memory limit. Leaks are not looked for
// (x_file_fuzz.options says why).
#include <cstdlib>

#include "platform/geometry/x_file_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::MeshData mesh;
    std::vector<platform::XMaterial> materials;
    std::string error;
    if (platform::loadXMeshFromMemory(reinterpret_cast<const char*>(data), size, mesh, materials, error)) {
        if (materials.empty() || mesh.subsets.size() != materials.size() || mesh.faceCount() == 0) std::abort();
        for (uint32_t index : mesh.indices)
            if (index >= mesh.vertexCount()) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
