#include "trellisor/geometry.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/geometry/shapes.h"
#include "platform/geometry/x_file_mesh.h"
#include "platform/gl/text_mesh.h"
#include "trellisor/bounded_text.h"
#include "trellisor/data_files.h"
#include "trellisor/device_setup.h"
#include "trellisor/gl_objects.h"
#include "trellisor/reports.h"
#include "trellisor/scenes.h"
#include "trellisor/shape_paint.h"
#include "trellisor/vertex_data.h"

namespace trellisor {

namespace {

void explain(const std::string& why) {
    if (!why.empty()) std::fprintf(stderr, "trellisor: %s\n", why.c_str());
}

// A vertex buffer of the given size and format, filled from data.
bool makeBuffer(D3DTestState& s, std::unique_ptr<platform::VertexBuffer>& vb, uint32_t bytes, uint32_t fvf,
                const void* data, uint32_t lockBytes, const char* createText, const char* lockText) {
    vb = s.gl->device->createVertexBuffer(bytes, fvf);
    if (!vb) {
        char line[80];
        boundedFormat(line, sizeof line, "\n %s\n\n", createText);
        failBoxThenLog(s, createText, line);
        return false;
    }
    void* to = vb->lock(0, lockBytes);
    if (!to) {
        char line[80];
        boundedFormat(line, sizeof line, "\n %s\n\n", lockText);
        failBoxThenLog(s, lockText, line);
        return false;
    }
    std::memcpy(to, data, lockBytes);
    vb->unlock();
    return true;
}

bool shapeFailed(D3DTestState& s, const char* text) {
    char line[80];
    boundedFormat(line, sizeof line, "\n %s\n\n", text);
    failBoxThenLog(s, text, line);
    return false;
}

// Clones the created shape to the vertex format of the scene's look into
// field and rewrites its vertices; false (after reporting text) when any
// step fails.
bool finishShape(D3DTestState& s, platform::MeshData created, std::unique_ptr<platform::Mesh>& field,
                 uint32_t colourA, uint32_t colourB, const char* text) {
    const bool textured = sceneOf(s.currentTest).look == ObjectLook::Textured;
    auto mesh = platform::Mesh::create(*s.gl->device, std::move(created));
    if (!mesh) return shapeFailed(s, text);
    field = mesh->cloneFVF(textured ? kTexVertexFormat : kPlainVertexFormat);
    mesh.reset();
    if (!field) return shapeFailed(s, text);
    platform::VertexBuffer* vb = field->getVertexBuffer();
    if (!vb) return shapeFailed(s, text);
    const uint32_t n = field->numVertices();
    void* vertices = vb->lock(0, 0);
    if (!vertices) return shapeFailed(s, text);
    if (textured) mapQuads(static_cast<TexVertex*>(vertices), n);
    else paintPairs(static_cast<PlainVertex*>(vertices), n, colourA, colourB);
    vb->unlock();
    return true;
}

// The effect from file into field, with the handles of the technique it is
// drawn with and of the parameters; on failure the log line and the box of
// "D3DXCreateEffectFromFile n failed".
bool makeEffect(D3DTestState& s, std::unique_ptr<platform::Effect>& field, EffectHandles& handles,
                const SceneEffect& effect) {
    std::string why;
    field = platform::Effect::fromFile(*s.gl->device, dataFilePath(effect.file).c_str(), why);
    if (field) {
        handles.technique = field->techniqueHandle(effect.technique);
        handles.texture0 = field->parameterHandle("texture0");
        handles.worldViewProj = field->parameterHandle("WorldViewProj");
        handles.f4Vary = field->parameterHandle("f4Vary");
        handles.fVary = field->parameterHandle("fVary");
        return true;
    }
    explain(why);
    char box[60], line[64];
    boundedFormat(box, sizeof box, "D3DXCreateEffectFromFile %d failed", effect.failNumber);
    boundedFormat(line, sizeof line, "\n%s\n", box);
    failLogThenBox(s, line, box);
    return false;
}

}  // namespace

int InitGeometry(D3DTestState& s) {
    platform::MeshData data;
    std::vector<platform::XMaterial> materials;
    std::string why;
    if (!platform::loadXMesh(dataFilePath("egg.x").c_str(), data, materials, why) ||
        !(s.gl->eggMesh = platform::Mesh::create(*s.gl->device, std::move(data)))) {
        explain(why);
        failBoxThenLog(s, "Could not find egg.x", "\n Could not find egg.x\n\n");
        return kFail;
    }
    s.eggMaterialCount = static_cast<int>(materials.size());
    s.eggMaterials.reset(new (std::nothrow) platform::Material[materials.size()]);
    if (!s.eggMaterials) {
        failBoxThenLog(s, "D3DXMATERIAL E_OUTOFMEMORY", "\n D3DXMATERIAL E_OUTOFMEMORY\n\n");
        return kOutOfMemory;
    }
    s.gl->eggTextures.reset(new (std::nothrow) std::unique_ptr<platform::Texture>[materials.size()]);
    if (!s.gl->eggTextures) {
        failBoxThenLog(s, "LPDIRECT3DTEXTURE9 E_OUTOFMEMORY", "\n LPDIRECT3DTEXTURE9 E_OUTOFMEMORY\n\n");
        return kOutOfMemory;
    }
    for (size_t i = 0; i < materials.size(); ++i) {
        s.eggMaterials[i] = materials[i].material;
        s.eggMaterials[i].ambient = s.eggMaterials[i].diffuse;
        if (!materials[i].textureFile.empty()) {
            s.gl->eggTextures[i] =
                platform::Texture::fromFile(dataFilePath(materials[i].textureFile.c_str()).c_str(), why);
            if (!s.gl->eggTextures[i]) {
                explain(why);
                failLogThenBox(s, "\n Could not find texture map\n\n", "Could not find texture map");
            }
        }
    }
    return kOk;
}

namespace {

// The plain texture effect: what a scene under a shader effect draws its
// backdrop with, and what such a scene gets as mainEffect on a device
// without the shader model.
constexpr SceneEffect kBackdropEffect{"OneEffect.fx", "OneTexture", ShaderModel::Any, 2};
constexpr int kFallbackEffectFailNumber = 5;

// 1. The 500 cubes.
bool makeCubes500(D3DTestState& s) {
    s.gl->cubes500VB = s.gl->device->createVertexBuffer(kCubes500Vertices * sizeof(PlainVertex), kPlainVertexFormat);
    if (!s.gl->cubes500VB) {
        failBoxThenLog(s, "CreateVertexBuffer 1 Failed", "\n CreateVertexBuffer 1 Failed\n\n");
        return false;
    }
    void* cubes = s.gl->cubes500VB->lock(0, kCubes500Vertices * sizeof(PlainVertex));
    if (!cubes) {
        failBoxThenLog(s, "Lock 1 Failed", "\n Lock 1 Failed\n\n");
        return false;
    }
    buildCubes500(static_cast<PlainVertex*>(cubes));
    s.gl->cubes500VB->unlock();
    return true;
}

// 2. The six shapes, in the vertex format of the scene's look.
bool makeShapes(D3DTestState& s) {
    return finishShape(s, platform::createSphere(1.8f, 50, 50), s.gl->sphereMesh, 0xFFFFFF00, 0xFFFF0000,
                       "GetVertexBuffer 1 Failed") &&
           finishShape(s, platform::createTeapot(), s.gl->teapotMesh, 0xFF00FFFF, 0xFF0000FF,
                       "GetVertexBuffer 2 Failed") &&
           finishShape(s, platform::createTorus(1.0f, 2.0f, 30, 30), s.gl->torusMesh, 0xFF00FFFF, 0xFF007F00,
                       "GetVertexBuffer 3 Failed") &&
           finishShape(s, platform::createPolygon(25.0f, 10), s.gl->polygonMesh, 0xFFB200B2, 0xFF0000FF,
                       "GetVertexBuffer 3 Failed") &&
           finishShape(s, platform::createCylinder(2.0f, 2.0f, 4.0f, 20, 2), s.gl->cylinderMesh, 0xFFFF9900, 0xFF4CFF00,
                       "GetVertexBuffer 4 Failed") &&
           finishShape(s, platform::createBox(4.0f, 3.0f, 4.0f), s.gl->boxMesh, 0xFFE50000, 0xFF4C00FF,
                       "GetVertexBuffer 5 Failed");
}

// 3. The text " DirectX 9 " in bold Courier New, always plain vertices in
// the scene's text colour.
bool makeText(D3DTestState& s) {
    platform::MeshData text;
    std::string why;
    std::unique_ptr<platform::Mesh> created;
    if (platform::createTextMesh("Courier New:bold", " DirectX 9 ", 0.001f, 0.4f, text, why))
        created = platform::Mesh::create(*s.gl->device, std::move(text));
    if (created) s.gl->textMesh = created->cloneFVF(kPlainVertexFormat);
    created.reset();
    platform::VertexBuffer* vb = s.gl->textMesh ? s.gl->textMesh->getVertexBuffer() : nullptr;
    void* vertices = vb ? vb->lock(0, 0) : nullptr;
    if (!vertices) {
        explain(why);
        failBoxThenLog(s, "GetVertexBuffer 6 Failed", "\n GetVertexBuffer 6 Failed\n\n");
        return false;
    }
    paintAll(static_cast<PlainVertex*>(vertices), s.gl->textMesh->numVertices(), sceneOf(s.currentTest).textColour);
    vb->unlock();
    return true;
}

// 4, 5. The tunnel's walls, then its roof and floor.
bool makeTunnel(D3DTestState& s) {
    s.tunnelVertexCount = 8;
    TexVertex tunnel[8];
    tunnelWallVertices(s.tunnelHalfWidth, tunnel);
    if (!makeBuffer(s, s.gl->tunnelWallsVB, 160, kTexVertexFormat, tunnel, 160, "CreateVertexBuffer 2 Failed",
                    "Lock 2 Failed"))
        return false;
    tunnelRoofVertices(s.tunnelHalfWidth, tunnel);
    return makeBuffer(s, s.gl->tunnelRoofVB, static_cast<uint32_t>(s.tunnelVertexCount) * 20, kTexVertexFormat, tunnel,
                      160, "CreateVertexBuffer 3 Failed", "Lock 3 Failed");
}

// 6. The five textures, for the scenes that use them; the first that
// cannot be loaded ends the set-up with " NAME file not found".
bool loadTextures(D3DTestState& s) {
    struct Load {
        std::unique_ptr<platform::Texture>* field;
        int file;
    };
    const Load loads[5] = {{&s.gl->texWindows, 4}, {&s.gl->texTile1, 0}, {&s.gl->texTile4, 2}, {&s.gl->texATile, 3},
                           {&s.gl->texTile2, 1}};
    for (const Load& l : loads) {
        std::string why;
        *l.field = platform::Texture::fromFile(dataFilePath(s.textureNames[l.file]).c_str(), why);
        if (*l.field) continue;
        explain(why);
        char text[60], line[120];
        boundedFormat(text, sizeof text, " %s file not found", s.textureNames[l.file]);
        errorBox(s, text);
        boundedFormat(line, sizeof line, "\n %s\n", text);
        logText(s, line);
        char commands[kCommandSize + 16];
        boundedFormat(commands, sizeof commands, "  Commands: %s\n", s.commandText);
        logText(s, commands);
        return false;
    }
    return true;
}

// 6. The first effect: the scene's own, or under a shader effect the
// backdrop's.
bool makeFirstEffect(D3DTestState& s, const Scene& scene) {
    if (underShaderEffect(scene.effect)) return makeEffect(s, s.gl->secondEffect, s.secondHandles, kBackdropEffect);
    return makeEffect(s, s.gl->mainEffect, s.mainHandles, scene.effect);
}

// 7. The object cube in its three colour sets.
bool makePlainCubes(D3DTestState& s) {
    s.plainCubeSetBytes = 1728;
    if (!makeBuffer(s, s.gl->plainCubesVB, 1728, kPlainVertexFormat, plainCubeVertices(),
                    static_cast<uint32_t>(s.plainCubeSetBytes), "CreateVertexBuffer 4 Failed", "Lock 4 Failed"))
        return false;
    s.plainCubeSetBytes = 1728 / 3;
    return true;
}

// 8. The textured object cube. Its lock has no text of its own; it is
// numbered like the others.
bool makeTexCube(D3DTestState& s) {
    return makeBuffer(s, s.gl->texCubeVB, 480, kTexVertexFormat, texCubeVertices, 480, "CreateVertexBuffer 5 Failed",
                      "Lock 5 Failed");
}

// 9. The shader effect, where the device has the shader model; else the
// plain texture effect in its place.
bool makeShaderEffect(D3DTestState& s, const Scene& scene) {
    if (shaderModelAvailable(s, scene.effect.needs))
        return makeEffect(s, s.gl->mainEffect, s.mainHandles, scene.effect);
    SceneEffect fallback = kBackdropEffect;
    fallback.technique = scene.effect.technique;
    fallback.failNumber = kFallbackEffectFailNumber;
    return makeEffect(s, s.gl->mainEffect, s.mainHandles, fallback);
}

}  // namespace

// The vertex buffers, shapes, text, textures and effects of the scenes that
// draw more than the egg, built in the numbered order above; the row of the
// current test says which vertex format, text colour, textures and effects.
// A failure is reported before it returns and leaves what was made so far.
int InitVB(D3DTestState& s) {
    const Scene& scene = sceneOf(s.currentTest);
    if (!makeCubes500(s) || !makeShapes(s) || !makeText(s) || !makeTunnel(s)) return kFail;
    if (scene.textures && !loadTextures(s)) return kFail;
    if (scene.effect.file && !makeFirstEffect(s, scene)) return kFail;
    if (!makePlainCubes(s) || !makeTexCube(s)) return kFail;
    if (underShaderEffect(scene.effect) && !makeShaderEffect(s, scene)) return kFail;
    return kOk;
}

}  // namespace trellisor
