// The 3D device of the layer: an OpenGL 3.3 core context on the program's GL
// window (gl_surface.h: GLX on X, EGL on Wayland), with Direct3D-like render states, transforms, one directional light
// with per-vertex fixed-function lighting (a built-in shader), vertex
// buffers in the flexible vertex formats, textures and presentation either
// immediate or synchronised with the display's refresh.
//
// Matrices are GLM's (column vectors): a world matrix that rotates and then
// translates is translate * rotate, and world-view-projection is
// projection * view * world.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/geometry/mesh_data.h"
#include "platform/gl/gl_surface.h"

namespace platform {

class Device;
class EffectPass;

// Shader versions in the Direct3D encoding: pixel 0xFFFF0000 | major << 8 |
// minor, vertex 0xFFFE0000 | major << 8 | minor.
struct DeviceCaps {
    uint32_t pixelShaderVersion = 0;
    uint32_t vertexShaderVersion = 0;
};

// For tests: makes every later deviceCaps report these versions instead of
// the real ones; 0, 0 returns to the real ones.
void overrideShaderVersions(uint32_t pixelShaderVersion, uint32_t vertexShaderVersion);

enum class FillMode { Solid, Wireframe };
enum class TransformType { World, View, Projection };
enum class PrimitiveType { TriangleList, TriangleStrip };

struct Light {
    ColourValue diffuse;
    Vec3 direction;  // the way the light travels
    float range = 0;
};

// The GL system of the display: the role of the Direct3D object.
class GlSystem {
public:
    // Null, with the reason in error, when the surface's display offers no
    // GL devices (on X: no GLX, no visual for the GL window, or a shown
    // window that cannot show the colours GL draws). Without a surface, the
    // X display is asked.
    static std::unique_ptr<GlSystem> create(std::string& error, const GlSurface* surface = nullptr);
    bool deviceCaps(DeviceCaps& caps) const;
    // A new context on the surface (any earlier one of it is destroyed);
    // null, with the reason in error, when it cannot be made.
    std::unique_ptr<Device> createDevice(GlSurface& surface, PresentInterval interval, std::string& error);

private:
    explicit GlSystem(const GlSurface* surface) : surface_(surface) {}
    const GlSurface* surface_;
};

class VertexBuffer {
public:
    ~VertexBuffer();
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    // The buffer's bytes from offset on, for writing; null when the range
    // lies outside the buffer or the buffer is locked already. bytes 0
    // means to the end.
    void* lock(uint32_t offset, uint32_t bytes);
    // Hands what was written to the GL.
    void unlock();
    uint32_t size() const { return static_cast<uint32_t>(data_.size()); }
    uint32_t fvf() const { return fvf_; }

private:
    friend class Device;
    friend class Mesh;
    VertexBuffer(uint32_t bytes, uint32_t fvf);
    // Points the vertex array at the buffer as format fvf from offset.
    void bindAs(uint32_t fvf, uint32_t offset, uint32_t stride);
    std::vector<uint8_t> data_;
    uint32_t fvf_;
    unsigned buffer_ = 0, vao_ = 0;
    uint32_t boundFvf_ = 0, boundOffset_ = ~0u, boundStride_ = 0;
    bool locked_ = false;
    uint32_t lockOffset_ = 0, lockBytes_ = 0;
};

class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    // An image file (BMP, PNG, JPEG, ...) as a texture; null, with the
    // reason in error, when it cannot be read.
    static std::unique_ptr<Texture> fromFile(const char* path, std::string& error);
    // A texture of width x height RGBA pixels (rows from the top).
    static std::unique_ptr<Texture> fromPixels(int width, int height, const uint8_t* rgba);
    unsigned id() const { return id_; }

private:
    Texture() = default;
    unsigned id_ = 0;
};

class Device {
public:
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The renderer, as the GL names it.
    const std::string& description() const { return description_; }
    // The GL's vendor and version texts.
    const std::string& vendorText() const { return vendor_; }
    const std::string& versionText() const { return version_; }
    bool hasSwapControl() const { return swapControl_; }

    void setDepthEnable(bool on);
    bool setGouraudShading();
    bool setFillMode(FillMode mode);
    void setCullNone();
    void setLighting(bool on);
    void setAmbient(uint32_t argb);
    void setLight(const Light& light);
    void lightEnable(bool on);
    void setTransform(TransformType type, const glm::mat4& m);
    const glm::mat4& transform(TransformType type) const;
    void setMaterial(const Material& material);
    void setTexture(const Texture* texture);

    void clear(uint32_t argb, float depth);
    bool beginScene();
    void endScene();
    // Shows the frame; on X with the synchronised interval and no swap
    // control, after waiting for the blank it is due at.
    void present() { surface_.present(); }
    // True once showing a frame failed: on X a wait for the vertical blank
    // (the window is gone or the server stalls; later presents no longer
    // wait), on Wayland a swap or the connection.
    bool presentFailed() const { return surface_.presentFailed(); }
    // The completion read of a timed span where the surface has one (the
    // presentation or discard of the last frame on Wayland): false when it
    // failed.
    bool waitPresented() { return surface_.waitPresented(); }
    GlSurface& surface() const { return surface_; }

    std::unique_ptr<VertexBuffer> createVertexBuffer(uint32_t bytes, uint32_t fvf);
    void setFVF(uint32_t fvf) { fvf_ = fvf; }
    void setStreamSource(VertexBuffer* buffer, uint32_t offset, uint32_t stride);
    void drawPrimitive(PrimitiveType type, uint32_t start, uint32_t count);

    // For meshes and effects: draws count indices from byte offset of the
    // bound element buffer of vao with the current program and states.
    void drawIndexedTriangles(unsigned vao, uint32_t count, uintptr_t offset);
    // Draws with the pass's program until it is unbound (null).
    void bindEffectPass(EffectPass* pass);

private:
    friend class GlSystem;
    explicit Device(GlSurface& surface);
    bool init(PresentInterval interval, std::string& error);
    void applyState();

    GlSurface& surface_;
    std::string description_;
    std::string vendor_, version_;
    PresentInterval interval_ = PresentInterval::Immediate;
    bool swapControl_ = false;

    unsigned program_ = 0;
    struct Uniforms {
        int world = -1, view = -1, projection = -1, lighting = -1, matDiffuse = -1, matAmbient = -1,
            matEmissive = -1, ambient = -1, lightDiffuse = -1, lightDirection = -1, lightOn = -1,
            textured = -1, sampler = -1;
    } u_;
    glm::mat4 world_{1.0f}, view_{1.0f}, projection_{1.0f};
    bool lighting_ = true, lightOn_ = false, textured_ = false;
    Material material_;
    ColourValue ambient_;
    Light light_;
    bool dirty_ = true;
    EffectPass* pass_ = nullptr;

    uint32_t fvf_ = 0;
    VertexBuffer* stream_ = nullptr;
    uint32_t streamOffset_ = 0, streamStride_ = 0;
};

// An ARGB colour as four floats.
ColourValue colourFromArgb(uint32_t argb);

}  // namespace platform
