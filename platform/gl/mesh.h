// A mesh on the device: its vertex buffer (which can be locked and
// rewritten), its triangles and subsets, drawn subset by subset.
#pragma once
#include <memory>

#include "platform/gl/device.h"
#include "platform/geometry/mesh_data.h"

namespace platform {

class Mesh {
public:
    // Null when the data is empty or the GL cannot hold it.
    static std::unique_ptr<Mesh> create(Device& device, MeshData data);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // A copy in another vertex format (see cloneMeshData); null on failure.
    std::unique_ptr<Mesh> cloneFVF(uint32_t fvf) const;
    VertexBuffer* getVertexBuffer() { return vertices_.get(); }
    uint32_t numVertices() const;
    uint32_t numFaces() const { return static_cast<uint32_t>(indices_.size() / 3); }
    uint32_t numSubsets() const { return static_cast<uint32_t>(subsets_.size()); }
    uint32_t fvf() const { return fvf_; }
    // The mesh's contents as they stand, vertices included.
    MeshData data() const;
    // Draws the triangles of subset i with the device's current states; a
    // subset that does not exist draws nothing.
    void drawSubset(uint32_t i);

private:
    explicit Mesh(Device& device) : device_(device) {}
    Device& device_;
    uint32_t fvf_ = 0, stride_ = 0;
    std::unique_ptr<VertexBuffer> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Subset> subsets_;
    unsigned indexBuffer_ = 0, vao_ = 0;
};

}  // namespace platform
