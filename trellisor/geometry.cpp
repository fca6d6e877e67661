#include "trellisor/geometry.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/gl/device.h"
#include "platform/gl/effect.h"
#include "platform/gl/mesh.h"
#include "platform/geometry/shapes.h"
#include "platform/geometry/text_mesh.h"
#include "platform/geometry/x_file_mesh.h"
#include "trellisor/bounded_text.h"
#include "trellisor/data_files.h"
#include "trellisor/device_setup.h"
#include "trellisor/reports.h"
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
    vb = s.device->createVertexBuffer(bytes, fvf);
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

// Clones the created shape to the test's format into field and rewrites its
// vertices; false (after reporting text) when any step fails.
bool finishShape(D3DTestState& s, platform::MeshData created, std::unique_ptr<platform::Mesh>& field,
                 uint32_t colourA, uint32_t colourB, const char* text) {
    const bool textured = s.currentTest == 4 || s.currentTest >= 6;
    auto mesh = platform::Mesh::create(*s.device, std::move(created));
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

bool makeEffect(D3DTestState& s, std::unique_ptr<platform::Effect>& field, EffectHandles& handles, const char* file,
                const char* logLine, const char* boxText) {
    std::string why;
    field = platform::Effect::fromFile(*s.device, dataFilePath(file).c_str(), why);
    if (field) {
        handles.oneTexture = field->techniqueHandle("OneTexture");
        handles.pshade = field->techniqueHandle("Pshade");
        handles.texture0 = field->parameterHandle("texture0");
        handles.worldViewProj = field->parameterHandle("WorldViewProj");
        handles.f4Vary = field->parameterHandle("f4Vary");
        handles.fVary = field->parameterHandle("fVary");
        return true;
    }
    explain(why);
    failLogThenBox(s, logLine, boxText);
    return false;
}

}  // namespace

int InitGeometry(D3DTestState& s) {
    platform::MeshData data;
    std::vector<platform::XMaterial> materials;
    std::string why;
    if (!platform::loadXMesh(dataFilePath("egg.x").c_str(), data, materials, why) ||
        !(s.eggMesh = platform::Mesh::create(*s.device, std::move(data)))) {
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
    s.eggTextures.reset(new (std::nothrow) std::unique_ptr<platform::Texture>[materials.size()]);
    if (!s.eggTextures) {
        failBoxThenLog(s, "LPDIRECT3DTEXTURE9 E_OUTOFMEMORY", "\n LPDIRECT3DTEXTURE9 E_OUTOFMEMORY\n\n");
        return kOutOfMemory;
    }
    for (size_t i = 0; i < materials.size(); ++i) {
        s.eggMaterials[i] = materials[i].material;
        s.eggMaterials[i].ambient = s.eggMaterials[i].diffuse;
        if (!materials[i].textureFile.empty()) {
            s.eggTextures[i] =
                platform::Texture::fromFile(dataFilePath(materials[i].textureFile.c_str()).c_str(), why);
            if (!s.eggTextures[i]) {
                explain(why);
                failLogThenBox(s, "\n Could not find texture map\n\n", "Could not find texture map");
            }
        }
    }
    return kOk;
}

int InitVB(D3DTestState& s) {
    // 1. The 500 cubes.
    s.cubes500VB = s.device->createVertexBuffer(kCubes500Vertices * sizeof(PlainVertex), kPlainVertexFormat);
    if (!s.cubes500VB) {
        failBoxThenLog(s, "CreateVertexBuffer 1 Failed", "\n CreateVertexBuffer 1 Failed\n\n");
        return kFail;
    }
    void* cubes = s.cubes500VB->lock(0, kCubes500Vertices * sizeof(PlainVertex));
    if (!cubes) {
        failBoxThenLog(s, "Lock 1 Failed", "\n Lock 1 Failed\n\n");
        return kFail;
    }
    buildCubes500(static_cast<PlainVertex*>(cubes));
    s.cubes500VB->unlock();

    // 2. The six shapes.
    if (!finishShape(s, platform::createSphere(1.8f, 50, 50), s.sphereMesh, 0xFFFFFF00, 0xFFFF0000,
                     "GetVertexBuffer 1 Failed") ||
        !finishShape(s, platform::createTeapot(), s.teapotMesh, 0xFF00FFFF, 0xFF0000FF, "GetVertexBuffer 2 Failed") ||
        !finishShape(s, platform::createTorus(1.0f, 2.0f, 30, 30), s.torusMesh, 0xFF00FFFF, 0xFF007F00,
                     "GetVertexBuffer 3 Failed") ||
        !finishShape(s, platform::createPolygon(25.0f, 10), s.polygonMesh, 0xFFB200B2, 0xFF0000FF,
                     "GetVertexBuffer 3 Failed") ||
        !finishShape(s, platform::createCylinder(2.0f, 2.0f, 4.0f, 20, 2), s.cylinderMesh, 0xFFFF9900, 0xFF4CFF00,
                     "GetVertexBuffer 4 Failed") ||
        !finishShape(s, platform::createBox(4.0f, 3.0f, 4.0f), s.boxMesh, 0xFFE50000, 0xFF4C00FF,
                     "GetVertexBuffer 5 Failed"))
        return kFail;

    // 3. The text " DirectX 9 " in bold Courier New, always plain vertices.
    {
        platform::MeshData text;
        std::string why;
        std::unique_ptr<platform::Mesh> created;
        if (platform::createTextMesh("Courier New:bold", " DirectX 9 ", 0.001f, 0.4f, text, why))
            created = platform::Mesh::create(*s.device, std::move(text));
        if (created) s.textMesh = created->cloneFVF(kPlainVertexFormat);
        created.reset();
        platform::VertexBuffer* vb = s.textMesh ? s.textMesh->getVertexBuffer() : nullptr;
        void* vertices = vb ? vb->lock(0, 0) : nullptr;
        if (!vertices) {
            explain(why);
            failBoxThenLog(s, "GetVertexBuffer 6 Failed", "\n GetVertexBuffer 6 Failed\n\n");
            return kFail;
        }
        paintAll(static_cast<PlainVertex*>(vertices), s.textMesh->numVertices(), s.currentTest == 5 ? kGreen : kRed);
        vb->unlock();
    }

    // 4, 5. The tunnel.
    s.tunnelVertexCount = 8;
    TexVertex tunnel[8];
    tunnelWallVertices(s.tunnelHalfWidth, tunnel);
    if (!makeBuffer(s, s.tunnelWallsVB, 160, kTexVertexFormat, tunnel, 160, "CreateVertexBuffer 2 Failed",
                    "Lock 2 Failed"))
        return kFail;
    tunnelRoofVertices(s.tunnelHalfWidth, tunnel);
    if (!makeBuffer(s, s.tunnelRoofVB, static_cast<uint32_t>(s.tunnelVertexCount) * 20, kTexVertexFormat, tunnel,
                    160, "CreateVertexBuffer 3 Failed", "Lock 3 Failed"))
        return kFail;

    // 6. Textures and the first effect, for the tests that draw them.
    if (s.currentTest > 3) {
        struct Load {
            std::unique_ptr<platform::Texture>* field;
            int file;
        };
        const Load loads[5] = {{&s.texWindows, 4}, {&s.texTile1, 0}, {&s.texTile4, 2}, {&s.texATile, 3},
                               {&s.texTile2, 1}};
        for (const Load& l : loads) {
            std::string why;
            *l.field = platform::Texture::fromFile(dataFilePath(s.textureNames[l.file]).c_str(), why);
            if (!*l.field) {
                explain(why);
                char text[60], line[120];
                boundedFormat(text, sizeof text, " %s file not found", s.textureNames[l.file]);
                errorBox(s, text);
                boundedFormat(line, sizeof line, "\n %s\n", text);
                logText(s, line);
                char commands[kCommandSize + 16];
                boundedFormat(commands, sizeof commands, "  Commands: %s\n", s.commandText);
                logText(s, commands);
                return kFail;
            }
        }
        const bool second = s.currentTest >= 7;
        if (!makeEffect(s, second ? s.secondEffect : s.mainEffect, second ? s.secondHandles : s.mainHandles,
                        "OneEffect.fx",
                        second ? "\nD3DXCreateEffectFromFile 2 failed\n" : "\nD3DXCreateEffectFromFile 1 failed\n",
                        second ? "D3DXCreateEffectFromFile 2 failed" : "D3DXCreateEffectFromFile 1 failed"))
            return kFail;
    }

    // 7. The object cube in three colour sets.
    s.plainCubeSetBytes = 1728;
    if (!makeBuffer(s, s.plainCubesVB, 1728, kPlainVertexFormat, plainCubeVertices(),
                    static_cast<uint32_t>(s.plainCubeSetBytes), "CreateVertexBuffer 4 Failed", "Lock 4 Failed"))
        return kFail;
    s.plainCubeSetBytes = 1728 / 3;

    // 8. The textured object cube.
    // Its lock has no text of its own; it is numbered like the others.
    if (!makeBuffer(s, s.texCubeVB, 480, kTexVertexFormat, texCubeVertices, 480, "CreateVertexBuffer 5 Failed",
                    "Lock 5 Failed"))
        return kFail;

    // 9. The shader effect of tests 7 and 8.
    if (s.currentTest == 7 && s.ps2Available) {
        if (!makeEffect(s, s.mainEffect, s.mainHandles, "pixel.shd", "\nD3DXCreateEffectFromFile 3 failed\n",
                        "D3DXCreateEffectFromFile 3 failed"))
            return kFail;
    } else if (s.currentTest == 8 && s.vs2Available) {
        if (!makeEffect(s, s.mainEffect, s.mainHandles, "vertex.shd", "\nD3DXCreateEffectFromFile 4 failed\n",
                        "D3DXCreateEffectFromFile 4 failed"))
            return kFail;
    } else if (s.currentTest >= 7) {
        if (!makeEffect(s, s.mainEffect, s.mainHandles, "OneEffect.fx", "\nD3DXCreateEffectFromFile 5 failed\n",
                        "D3DXCreateEffectFromFile 5 failed"))
            return kFail;
    }
    return kOk;
}

}  // namespace trellisor
