/*
 * Keeps a mesh as a vertex buffer plus a 32-bit index buffer, tied together by one vertex array
 * that create sets up once and drawSubset then draws from. Indices and subsets also stay in
 * memory, which lets data rebuild a full MeshData and cloneFVF make a converted mesh by passing
 * that through create again.
 */
#include "platform/gl/internal.h"

#include "platform/gl/mesh.h"

namespace platform {

std::unique_ptr<Mesh> Mesh::create(Device& device, MeshData data) {
    if (data.stride == 0 || data.vertices.empty() || data.indices.empty()) return nullptr;
    std::unique_ptr<Mesh> mesh(new Mesh(device));
    mesh->fvf_ = data.fvf;
    mesh->stride_ = data.stride;
    mesh->vertices_ = device.createVertexBuffer(static_cast<uint32_t>(data.vertices.size()), data.fvf);
    if (!mesh->vertices_) return nullptr;
    void* to = mesh->vertices_->lock(0, 0);
    std::copy(data.vertices.begin(), data.vertices.end(), static_cast<uint8_t*>(to));
    mesh->vertices_->unlock();
    mesh->indices_ = std::move(data.indices);
    mesh->subsets_ = std::move(data.subsets);

    glGenVertexArrays(1, &mesh->vao_);
    glGenBuffers(1, &mesh->indexBuffer_);
    // The vertex array records both the attribute sources and the element buffer, so it must be
    // bound before either, and the array buffer before the attributes are configured.
    glBindVertexArray(mesh->vao_);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vertices_->buffer_);
    glinternal::configureVertexAttributes(mesh->fvf_, 0, mesh->stride_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices_.size() * sizeof(uint32_t)),
                 mesh->indices_.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    // Catches a failed upload, such as one out of memory; ~Mesh then frees the GL objects.
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return mesh;
}

Mesh::~Mesh() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
}

uint32_t Mesh::numVertices() const { return stride_ ? vertices_->size() / stride_ : 0; }

MeshData Mesh::data() const {
    MeshData d;
    d.fvf = fvf_;
    d.stride = stride_;
    d.vertices = vertices_->data_;
    d.indices = indices_;
    d.subsets = subsets_;
    return d;
}

std::unique_ptr<Mesh> Mesh::cloneFVF(uint32_t fvf) const {
    if (fvfStride(fvf) == 0) return nullptr;
    return create(device_, cloneMeshData(data(), fvf));
}

void Mesh::drawSubset(uint32_t i) {
    if (i >= subsets_.size() || subsets_[i].faceCount == 0) return;
    // Three indices per face, 4 bytes each: faceStart 10 and faceCount 4 draw 12 indices from byte
    // 120.
    device_.drawIndexedTriangles(vao_, subsets_[i].faceCount * 3,
                                 static_cast<uintptr_t>(subsets_[i].faceStart) * 3 * sizeof(uint32_t));
}

}  // namespace platform
