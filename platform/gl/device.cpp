/*
 * Offers fixed-function style drawing on top of an OpenGL 3.3 core context. The system object gets
 * a fresh context from the surface and then initialises a device, which builds one built-in
 * program for lighting and texturing. State setters mostly record values and set a dirty flag; a
 * draw binds the vertex layout and then sends the recorded state either to the built-in program or
 * to the effect pass bound in its place. Vertex buffers keep a copy in main memory that callers
 * write to, and upload the written range on unlock.
 */
#include "platform/gl/internal.h"

#include "platform/gl/device.h"

#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/effect.h"
#include "platform/gl/window.h"

namespace platform {

namespace {

// Shared by the whole process and read by deviceCaps; while both are zero, the real capabilities
// are reported.
uint32_t gPixelShaderOverride = 0, gVertexShaderOverride = 0;

// Per-vertex lighting as the fixed-function pipeline does it for one
// directional light: emissive + ambient * global ambient + diffuse * light
// * max(0, N.L), alpha from the material's diffuse; unlit vertices take
// their own colour (white when the format has none); texture stage 0
// modulates.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 colour;
layout(location = 3) in vec2 texCoord;
uniform mat4 World, View, Projection;
uniform bool lighting, lightOn;
uniform vec4 materialDiffuse, materialAmbient, materialEmissive, ambient, lightDiffuse;
uniform vec3 lightDirection;
out vec4 vertexColour;
out vec2 vertexTexCoord;
void main() {
    gl_Position = Projection * View * World * vec4(position, 1.0);
    if (lighting) {
        vec3 n = mat3(World) * normal;
        float len = length(n);
        float d = (lightOn && len > 0.0) ? max(0.0, dot(n / len, -lightDirection)) : 0.0;
        vec3 c = materialEmissive.rgb + materialAmbient.rgb * ambient.rgb + materialDiffuse.rgb * lightDiffuse.rgb * d;
        vertexColour = vec4(clamp(c, 0.0, 1.0), materialDiffuse.a);
    } else {
        vertexColour = colour;
    }
    vertexTexCoord = texCoord;
}
)";
// The texel multiplies the vertex colour in all four channels, so the material's alpha and the
// texture's alpha combine.
const char* kFragmentShader = R"(#version 330 core
in vec4 vertexColour;
in vec2 vertexTexCoord;
uniform bool textured;
uniform sampler2D texture0;
out vec4 fragColour;
void main() {
    fragColour = textured ? vertexColour * texture(texture0, vertexTexCoord) : vertexColour;
}
)";

void setColour(int location, const ColourValue& c) { glUniform4f(location, c.r, c.g, c.b, c.a); }

}  // namespace

namespace glinternal {

// The vertex array and the array buffer must both be bound before the call: glVertexAttribPointer
// stores the currently bound buffer in the current vertex array.
void configureVertexAttributes(uint32_t fvf, uintptr_t offset, uint32_t stride) {
    auto pointer = [&](GLuint location, uint32_t component, GLint size, GLenum type, GLboolean normalised) {
        const int at = fvfOffset(fvf, component);
        // A negative offset means the format lacks the component. With its array disabled, the
        // shader input reads the constant value that Device::init sets for that location.
        if (at < 0) {
            glDisableVertexAttribArray(location);
            return;
        }
        // The pointer argument is a byte offset into the bound buffer: the stream's start plus the
        // component's place in the vertex. A component at byte 12 of a stream starting at 64 gets
        // 76.
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalised, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(offset + static_cast<uintptr_t>(at)));
    };
    pointer(kPositionLocation, kFvfXyz, 3, GL_FLOAT, GL_FALSE);
    pointer(kNormalLocation, kFvfNormal, 3, GL_FLOAT, GL_FALSE);
    // ARGB in a little-endian word is the byte order B, G, R, A.
    pointer(kColourLocation, kFvfDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
    pointer(kTexCoordLocation, kFvfTex1, 2, GL_FLOAT, GL_FALSE);
}

// Returns 0 with the compile or link log in error on failure, and leaves no shader or program
// object behind in that case. On success the caller owns the program and must delete it.
GLuint buildProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& error) {
    auto compile = [&](GLenum type, const std::string& source) -> GLuint {
        GLuint shader = glCreateShader(type);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Zero-filled, so the message is still a valid string if the driver writes no log;
            // longer logs are cut to the array's size.
            char log[1024] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is merely marked for deletion and goes when the program does.
    // Deleting both here therefore serves the linked and the failed case alike.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace glinternal

using namespace glinternal;

// Alpha is in the top byte, then red, green and blue. 0x80FF0000 gives red 1, green and blue 0,
// and alpha 128/255, about 0.5.
ColourValue colourFromArgb(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// Affects later deviceCaps calls; passing zero for both brings the detected values back.
void overrideShaderVersions(uint32_t pixelShaderVersion, uint32_t vertexShaderVersion) {
    gPixelShaderOverride = pixelShaderVersion;
    gVertexShaderOverride = vertexShaderVersion;
}

// ---- GlSystem

std::unique_ptr<GlSystem> GlSystem::create(std::string& error, const GlSurface* surface) {
    if (!(surface ? surface->systemAvailable(error) : GlWindow::displayAvailable(error, nullptr))) return nullptr;
    return std::unique_ptr<GlSystem>(new GlSystem(surface));
}

// Returns false with caps untouched when the display or surface cannot be queried.
bool GlSystem::deviceCaps(DeviceCaps& caps) const {
    bool glsl = false;
    if (!(surface_ ? surface_->shadersAvailable(glsl) : GlWindow::displayHasShaders(glsl))) return false;
    caps.pixelShaderVersion = glsl ? 0xFFFF0300u : 0xFFFF0000u;
    caps.vertexShaderVersion = glsl ? 0xFFFE0300u : 0xFFFE0000u;
    // One non-zero override replaces both values, so overriding just the pixel version reports the
    // vertex version as 0.
    if (gPixelShaderOverride || gVertexShaderOverride) {
        caps.pixelShaderVersion = gPixelShaderOverride;
        caps.vertexShaderVersion = gVertexShaderOverride;
    }
    return true;
}

std::unique_ptr<Device> GlSystem::createDevice(GlSurface& surface, PresentInterval interval, std::string& error) {
    // The context has to exist before the device is made, since Device::init starts with GL calls.
    if (!surface.makeFreshContext()) {
        error = "no OpenGL 3.3 core context on the window";
        return nullptr;
    }
    std::unique_ptr<Device> device(new Device(surface));
    // On failure the unique_ptr destroys the half-built device, and its destructor also destroys
    // the context.
    if (!device->init(interval, error)) return nullptr;
    return device;
}

// ---- Device

Device::Device(GlSurface& surface) : surface_(surface) {}

bool Device::init(PresentInterval interval, std::string& error) {
    interval_ = interval;
    // glGetString may return null, in which case the member keeps its earlier value. The text is
    // copied into the device, as GL's own string belongs to the context.
    if (const GLubyte* renderer = glGetString(GL_RENDERER)) description_ = reinterpret_cast<const char*>(renderer);
    if (const GLubyte* vendor = glGetString(GL_VENDOR)) vendor_ = reinterpret_cast<const char*>(vendor);
    if (const GLubyte* version = glGetString(GL_VERSION)) version_ = reinterpret_cast<const char*>(version);
    program_ = buildProgram(kVertexShader, kFragmentShader, error);
    if (!program_) return false;
    auto loc = [&](const char* name) { return glGetUniformLocation(program_, name); };
    // The names are listed in the order of the members of u_, so a uniform added to one must go at
    // the same place in the other. A name the linker dropped gives -1, which glUniform calls
    // ignore.
    u_ = {loc("World"),          loc("View"),         loc("Projection"),    loc("lighting"), loc("materialDiffuse"),
          loc("materialAmbient"), loc("materialEmissive"), loc("ambient"),  loc("lightDiffuse"),
          loc("lightDirection"), loc("lightOn"),      loc("textured"),      loc("texture0")};
    // glUniform calls act on the program in use, so it is made current first. The sampler stays on
    // unit 0 for the program's lifetime, matching the unit setTexture binds to.
    glUseProgram(program_);
    glUniform1i(u_.sampler, 0);

    // What vertices without colour, normal or texture coordinates read.
    glVertexAttrib4f(kColourLocation, 1, 1, 1, 1);
    // A zero normal makes the shader skip the directional term, leaving emissive and ambient
    // light. These constants belong to the context, not to a vertex array, so setting them once
    // serves every buffer.
    glVertexAttrib3f(kNormalLocation, 0, 0, 0);
    glVertexAttrib2f(kTexCoordLocation, 0, 0);

    glViewport(0, 0, surface_.drawableWidth(), surface_.drawableHeight());
    glDisable(GL_CULL_FACE);
    // Less-or-equal lets a later pass over the same geometry draw at equal depth.
    glDepthFunc(GL_LEQUAL);

    if (!surface_.setUpPresentation(interval, swapControl_, error)) return false;
    // The comma expression stores the message and yields false. glGetError also reports errors
    // left by the earlier calls in this function.
    return glGetError() == GL_NO_ERROR || (error = "GL error while setting up the device", false);
}

// The program must be deleted while its context still exists.
Device::~Device() {
    if (program_) glDeleteProgram(program_);
    surface_.destroyContext();
}

void Device::setDepthEnable(bool on) { on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST); }
// Colours are interpolated across triangles, which is Gouraud shading.
bool Device::setGouraudShading() { return true; }
// The result comes from the GL error flag, so an error still pending from an earlier call also
// makes this false.
bool Device::setFillMode(FillMode mode) {
    glPolygonMode(GL_FRONT_AND_BACK, mode == FillMode::Wireframe ? GL_LINE : GL_FILL);
    return glGetError() == GL_NO_ERROR;
}
void Device::setCullNone() { glDisable(GL_CULL_FACE); }
void Device::setLighting(bool on) {
    lighting_ = on;
    dirty_ = true;
}
void Device::setAmbient(uint32_t argb) {
    ambient_ = colourFromArgb(argb);
    dirty_ = true;
}
void Device::setLight(const Light& light) {
    light_ = light;
    dirty_ = true;
}
void Device::lightEnable(bool on) {
    lightOn_ = on;
    dirty_ = true;
}
void Device::setTransform(TransformType type, const glm::mat4& m) {
    (type == TransformType::World ? world_ : type == TransformType::View ? view_ : projection_) = m;
    dirty_ = true;
}
const glm::mat4& Device::transform(TransformType type) const {
    return type == TransformType::World ? world_ : type == TransformType::View ? view_ : projection_;
}
void Device::setMaterial(const Material& material) {
    material_ = material;
    dirty_ = true;
}
// The texture is bound at once, while the flag that makes the shader sample it waits for the next
// draw. Null unbinds and leaves the plain vertex colour.
void Device::setTexture(const Texture* texture) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->id() : 0);
    textured_ = texture != nullptr;
    dirty_ = true;
}

// Depth is cleared even while the depth test is off, as glClear does not depend on that test.
void Device::clear(uint32_t argb, float depth) {
    const ColourValue c = colourFromArgb(argb);
    glClearColor(c.r, c.g, c.b, c.a);
    glClearDepth(depth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool Device::beginScene() { return true; }
void Device::endScene() {}

void Device::applyState() {
    // An effect pass hands its parameters and the transforms over at its
    // first draw and again only after a transform changed, as the pass's
    // program stays current while it draws.
    if (pass_) {
        if (dirty_) pass_->apply(world_, view_, projection_);
        // The flag is shared with the built-in program, whose uniforms may now be out of date;
        // bindEffectPass sets it again so they are sent after the pass.
        dirty_ = false;
        return;
    }
    // Needed even when nothing changed, because an effect may have left its own program current.
    // The uniform calls below would otherwise go to that program.
    glUseProgram(program_);
    // Uniform values stay in the program between draws, so unchanged state needs no upload.
    if (!dirty_) return;
    glUniformMatrix4fv(u_.world, 1, GL_FALSE, glm::value_ptr(world_));
    glUniformMatrix4fv(u_.view, 1, GL_FALSE, glm::value_ptr(view_));
    glUniformMatrix4fv(u_.projection, 1, GL_FALSE, glm::value_ptr(projection_));
    glUniform1i(u_.lighting, lighting_);
    glUniform1i(u_.lightOn, lightOn_);
    glUniform1i(u_.textured, textured_);
    setColour(u_.matDiffuse, material_.diffuse);
    setColour(u_.matAmbient, material_.ambient);
    setColour(u_.matEmissive, material_.emissive);
    setColour(u_.ambient, ambient_);
    setColour(u_.lightDiffuse, light_.diffuse);
    // The shader normalises the vertex normal but not this vector, so its length scales the
    // diffuse term. A unit vector keeps the factor between 0 and 1.
    glUniform3f(u_.lightDirection, light_.direction.x, light_.direction.y, light_.direction.z);
    dirty_ = false;
}

// Null returns drawing to the built-in program. The device keeps a plain pointer, so the pass must
// stay alive until it is replaced.
void Device::bindEffectPass(EffectPass* pass) {
    pass_ = pass;
    dirty_ = true;  // a pass hands over its values; the built-in program's are set again when it returns
}

// Returns null for a zero size or a format without a stride. The GL error check also catches
// storage that could not be allocated in the constructor.
std::unique_ptr<VertexBuffer> Device::createVertexBuffer(uint32_t bytes, uint32_t fvf) {
    if (bytes == 0 || fvfStride(fvf) == 0) return nullptr;
    std::unique_ptr<VertexBuffer> vb(new VertexBuffer(bytes, fvf));
    if (!vb->buffer_ || !vb->vao_ || glGetError() != GL_NO_ERROR) return nullptr;
    return vb;
}

// Nothing is bound yet, as the layout also depends on the vertex format held at draw time. The
// buffer is not owned and must outlive the draws that use it.
void Device::setStreamSource(VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    stream_ = buffer;
    streamOffset_ = offset;
    streamStride_ = stride;
}

void Device::drawPrimitive(PrimitiveType type, uint32_t start, uint32_t count) {
    if (!stream_ || !streamStride_ || fvfStride(fvf_) == 0) return;
    // count is in triangles. Four triangles take 12 vertices as a list, but 6 as a strip, where
    // each one after the first adds a single vertex.
    const uint32_t vertices = type == PrimitiveType::TriangleList ? count * 3 : count + 2;
    if (streamOffset_ + static_cast<uint64_t>(start + vertices) * streamStride_ > stream_->size()) return;
    stream_->bindAs(fvf_, streamOffset_, streamStride_);
    applyState();
    // The stream offset is already part of the attribute pointers, so start remains a plain vertex
    // number.
    glDrawArrays(type == PrimitiveType::TriangleList ? GL_TRIANGLES : GL_TRIANGLE_STRIP, static_cast<GLint>(start),
                 static_cast<GLsizei>(vertices));
}

// count is in indices, not triangles, and offset is in bytes into the index buffer recorded in the
// vertex array. With 32-bit indices, triangle 10 begins at 10 * 3 * 4 = 120.
void Device::drawIndexedTriangles(unsigned vao, uint32_t count, uintptr_t offset) {
    glBindVertexArray(vao);
    applyState();
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset));
}

// ---- VertexBuffer

VertexBuffer::VertexBuffer(uint32_t bytes, uint32_t fvf) : data_(bytes, 0), fvf_(fvf) {
    // Needs a current context. The buffer's storage is created without contents, so the zeros in
    // data_ reach GL only through a lock and unlock.
    glGenBuffers(1, &buffer_);
    glGenVertexArrays(1, &vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
}

// Makes GL calls, so a buffer must be destroyed before the device that destroys the context.
VertexBuffer::~VertexBuffer() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
}

// Hands out a pointer into the main-memory copy, with one lock allowed at a time. A size of 0
// means up to the end: offset 40 in a 100-byte buffer locks 60 bytes. Returns null when already
// locked or out of range.
void* VertexBuffer::lock(uint32_t offset, uint32_t bytes) {
    if (locked_ || offset > data_.size()) return nullptr;
    if (bytes == 0) bytes = static_cast<uint32_t>(data_.size()) - offset;
    // Added in 64 bits, since in 32 bits offset 4 plus 0xFFFFFFFC would wrap to 0 and pass.
    if (static_cast<uint64_t>(offset) + bytes > data_.size()) return nullptr;
    locked_ = true;
    lockOffset_ = offset;
    lockBytes_ = bytes;
    return data_.data() + offset;
}

// Uploads just the locked range, and does nothing without a lock. The pointer from lock must not
// be written through afterwards, as such changes would not be sent.
void VertexBuffer::unlock() {
    if (!locked_) return;
    locked_ = false;
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferSubData(GL_ARRAY_BUFFER, lockOffset_, lockBytes_, data_.data() + lockOffset_);
}

// The vertex array remembers its layout, so binding it is enough when format, offset and stride
// match the last call. Otherwise the buffer is bound first, because the attribute pointers capture
// it.
void VertexBuffer::bindAs(uint32_t fvf, uint32_t offset, uint32_t stride) {
    glBindVertexArray(vao_);
    if (fvf == boundFvf_ && offset == boundOffset_ && stride == boundStride_) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    configureVertexAttributes(fvf, offset, stride);
    boundFvf_ = fvf;
    boundOffset_ = offset;
    boundStride_ = stride;
}

}  // namespace platform
