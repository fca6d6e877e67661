// The scenes' draw functions, named by their rows in the scene table, and
// the object drawers they share.
#include "trellisor/frame_loop.h"
#include "trellisor/gl_objects.h"
#include "trellisor/scene_objects.h"
#include "trellisor/scenes.h"
#include "trellisor/state.h"
#include "trellisor/vertex_data.h"

#include <glm/ext/matrix_transform.hpp>

namespace trellisor {

namespace {

// The mesh stays owned by s.gl. A cube has none, because drawObject draws it straight from vertex
// buffers, and any other shape may be null when the scene has not made it.
platform::Mesh* meshOf(D3DTestState& s, Shape shape) {
    switch (shape) {
        case Shape::Text: return s.gl->textMesh.get();
        case Shape::Box: return s.gl->boxMesh.get();
        case Shape::Cylinder: return s.gl->cylinderMesh.get();
        case Shape::Polygon: return s.gl->polygonMesh.get();
        case Shape::Torus: return s.gl->torusMesh.get();
        case Shape::Teapot: return s.gl->teapotMesh.get();
        case Shape::Sphere: return s.gl->sphereMesh.get();
        case Shape::Cube: return nullptr;
    }
    return nullptr;
}

// Untextured belongs to the text drawer alone, and drawObject draws text without an effect, so the
// null for it does not reach setTexture.
const platform::Texture* textureOf(D3DTestState& s, TextureSlot slot) {
    switch (slot) {
        case TextureSlot::Windows: return s.gl->texWindows.get();
        case TextureSlot::Tile1: return s.gl->texTile1.get();
        case TextureSlot::Tile2: return s.gl->texTile2.get();
        case TextureSlot::Tile4: return s.gl->texTile4.get();
        case TextureSlot::ATile: return s.gl->texATile.get();
        case TextureSlot::Untextured: return nullptr;
    }
    return nullptr;
}

// One object at (x, y, z), turned by its slot's angle about the drawer's
// axis: in vertex colours in a scene of that look (and the text always),
// else through the scene's effect with the drawer's texture. An effect
// that has WorldViewProj gets it for every object.
void drawObject(D3DTestState& s, const Scene& scene, const Drawer& d, float x, float y, float z) {
    platform::Device& dev = *s.gl->device;
    // A reference, so the turn at the end is kept for the next frame. drawList must have set
    // objectSlot and angleStep for this object first.
    float& angle = s.angles[s.objectSlot];
    const glm::vec3 axis = d.axis == Axis::X ? glm::vec3(1, 0, 0) : d.axis == Axis::Y ? glm::vec3(0, 1, 0)
                                                                                       : glm::vec3(0, 0, 1);
    // The rotation applies first, about the object's own centre, and then the move; the other
    // order would swing the object around the world's origin.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)) * glm::rotate(glm::mat4(1.0f), angle, axis);
    dev.setTransform(platform::TransformType::World, world);

    // The flag matters to cubes only, whose two looks lie in separate buffers with different
    // vertex sizes, 20 and 16 bytes. A mesh draws the same way for both.
    auto drawShape = [&](bool textured) {
        if (d.shape != Shape::Cube) {
            if (platform::Mesh* m = meshOf(s, d.shape)) m->drawSubset(0);
        } else if (textured) {
            dev.setStreamSource(s.gl->texCubeVB.get(), 0, 20);
            dev.setFVF(kTexVertexFormat);
            // Six faces of four vertices each, starting at 0, 4, 8, 12, 16 and 20; each strip
            // gives two triangles.
            for (uint32_t start = 0; start <= 20; start += 4)
                dev.drawPrimitive(platform::PrimitiveType::TriangleStrip, start, 2);
        } else {
            // The buffer holds the coloured cubes set after set, so colourSet 2 starts two sets
            // in; 12 triangles then read 36 vertices.
            dev.setStreamSource(s.gl->plainCubesVB.get(), static_cast<uint32_t>(d.colourSet * s.plainCubeSetBytes), 16);
            dev.setFVF(kPlainVertexFormat);
            dev.drawPrimitive(platform::PrimitiveType::TriangleList, 0, 12);
        }
    };

    if (scene.look == ObjectLook::VertexColours || d.shape == Shape::Text) {
        drawShape(false);
    } else {
        // Under a shader effect the backdrop polygon keeps the plain texture.
        const bool second = d.shape == Shape::Polygon && underShaderEffect(scene.effect);
        platform::Effect* effect = second ? s.gl->secondEffect.get() : s.gl->mainEffect.get();
        const EffectHandles& h = second ? s.secondHandles : s.mainHandles;
        if (effect) {
            effect->setTexture(h.texture0, textureOf(s, d.texture));
            // Read from the right: world, then view, then projection. A negative handle means the
            // effect has no such parameter.
            if (h.worldViewProj >= 0) effect->setMatrix(h.worldViewProj, s.projMatrix * s.viewMatrix * world);
            effect->begin(nullptr);
            effect->beginPass(0);
            drawShape(true);
            effect->endPass();
            effect->end();
        }
    }

    // Done after drawing, and also when no effect was there to draw with, so the object keeps
    // turning.
    advanceAngle(angle, d.turn, s.angleStep);
}

// The scene's objects in order; under the shader sweep each may first set
// its colour pattern into f4Vary.
void drawList(D3DTestState& s, const Scene& scene, bool sweep) {
    // Order matters under the sweep, since Keep leaves the colour set by an earlier object. In
    // kSceneObjects slot 6 sets Red, slots 7 to 13 keep it, and slot 14 changes to Blue.
    for (int i = 0; i < scene.objects.count; ++i) {
        const PlacedObject& p = scene.objects.objects[i];
        if (sweep && p.f4Vary != F4Pattern::Keep) {
            setF4Pattern(s.f4Vary, p.f4Vary, s.fVary);
            s.gl->mainEffect->setFloatArray(s.mainHandles.f4Vary, s.f4Vary, 4);
        }
        s.objectSlot = p.slot;
        s.angleStep = p.speed * s.speedFactor;
        drawObject(s, scene, *p.drawer, p.x, p.y, p.z);
    }
}

void drawTunnelHalf(D3DTestState& s, const platform::Texture* texture, platform::VertexBuffer* vb) {
    platform::Effect& e = *s.gl->mainEffect;
    e.setTechnique(s.mainHandles.technique);
    e.setTexture(s.mainHandles.texture0, texture);
    e.begin(nullptr);
    e.beginPass(0);
    s.gl->device->setStreamSource(vb, 0, 20);
    s.gl->device->setFVF(kTexVertexFormat);
    // Each group of four vertices is one strip of two triangles. The bound stops before an
    // incomplete group: with 10 vertices the starts are 0 and 4, and the last two are left out.
    // Both halves use the same count, so both buffers must hold that many.
    for (int start = 0; start < s.tunnelVertexCount - 3; start += 4)
        s.gl->device->drawPrimitive(platform::PrimitiveType::TriangleStrip, static_cast<uint32_t>(start), 2);
    e.endPass();
    e.end();
}

void drawEgg(D3DTestState& s) {
    platform::Device& dev = *s.gl->device;
    // One index ties material, texture and mesh subset together, so the three must be kept in the
    // same order.
    for (int i = 0; i < s.eggMaterialCount; ++i) {
        dev.setMaterial(s.eggMaterials[i]);
        dev.setTexture(s.gl->eggTextures[i].get());
        s.gl->eggMesh->drawSubset(static_cast<uint32_t>(i));
    }
}

void drawEggAndCubes(D3DTestState& s) {
    drawEgg(s);
    platform::Device& dev = *s.gl->device;
    dev.setFVF(kPlainVertexFormat);
    dev.setStreamSource(s.gl->cubes500VB.get(), 0, 16);
    // A triangle list uses three vertices for each triangle, hence the division.
    dev.drawPrimitive(platform::PrimitiveType::TriangleList, 0, kCubes500Vertices / 3);
}

void drawTunnel(D3DTestState& s) {
    // The halves set no World transform and use the one in force, which drawObject replaces, so
    // they are drawn before the objects.
    drawTunnelHalf(s, s.gl->texTile2.get(), s.gl->tunnelWallsVB.get());
    drawTunnelHalf(s, s.gl->texATile.get(), s.gl->tunnelRoofVB.get());
    drawList(s, sceneOf(s.currentTest), false);
}

void drawObjects(D3DTestState& s) {
    // Without an effect this is skipped, and drawObject then leaves out the objects that need one.
    if (s.gl->mainEffect) s.gl->mainEffect->setTechnique(s.mainHandles.technique);
    drawList(s, sceneOf(s.currentTest), false);
}

void drawShaderObjects(D3DTestState& s) {
    // The sweep moves first, so the whole frame uses one new value. Both effects must exist by
    // now.
    advanceFVary(s);
    s.f4Vary[3] = 1.0f;
    s.gl->secondEffect->setTechnique(s.secondHandles.technique);
    const float v = s.fVary;
    // Green is the colour of the first six objects, which carry Keep. At v = 0.25 the four values
    // are 0.75, 0.25, 0.75 and 1, the last set above because the patterns leave it alone.
    setF4Pattern(s.f4Vary, F4Pattern::Green, v);
    s.gl->mainEffect->setTechnique(s.mainHandles.technique);
    s.gl->mainEffect->setFloatArray(s.mainHandles.f4Vary, s.f4Vary, 4);
    s.gl->mainEffect->setFloat(s.mainHandles.fVary, v);
    drawList(s, sceneOf(s.currentTest), true);
}

}  // namespace

// The draw must be that of the current test's row, because the functions with an object list look
// the list up by currentTest.
void drawScene(D3DTestState& s, SceneDraw draw) {
    switch (draw) {
        case SceneDraw::Egg: drawEgg(s); return;
        case SceneDraw::EggAndCubes: drawEggAndCubes(s); return;
        case SceneDraw::Tunnel: drawTunnel(s); return;
        case SceneDraw::Objects: drawObjects(s); return;
        case SceneDraw::ShaderObjects: drawShaderObjects(s); return;
    }
}

}  // namespace trellisor
