// The GL side of a run, which the driver owns for the state: the GL window,
// the GL system and device of the current test and its scene objects.
// attachGlObjects gives a state its GL objects and the device's steps of the
// phases; every driver function reaches the objects as s.gl->...
#pragma once
#include <memory>

#include "platform/gl/device.h"
#include "platform/gl/effect.h"
#include "platform/gl/mesh.h"
#include "platform/gl/window.h"
#include "trellisor/state.h"

namespace trellisor {

struct GlObjects {
    GlObjects() = default;
    GlObjects(const GlObjects&) = delete;
    GlObjects& operator=(const GlObjects&) = delete;
    // The scene objects go before the device, the device before the window.
    ~GlObjects();

    std::unique_ptr<platform::GlWindow> window;

    // Device (set up per test).
    std::unique_ptr<platform::GlSystem> d3d;
    std::unique_ptr<platform::Device> device;

    // Scene objects (made per test).
    std::unique_ptr<platform::Mesh> eggMesh;
    std::unique_ptr<std::unique_ptr<platform::Texture>[]> eggTextures;
    std::unique_ptr<platform::VertexBuffer> cubes500VB;
    std::unique_ptr<platform::Mesh> sphereMesh, teapotMesh, torusMesh, polygonMesh, cylinderMesh, boxMesh;
    std::unique_ptr<platform::Mesh> textMesh;
    std::unique_ptr<platform::VertexBuffer> tunnelWallsVB, tunnelRoofVB, plainCubesVB, texCubeVB;
    std::unique_ptr<platform::Texture> texWindows, texTile1, texTile2, texTile4, texATile;
    std::unique_ptr<platform::Effect> mainEffect, secondEffect;
};

// Gives the state its GL objects (once; later calls keep them) and the
// device's steps: set-up (InitD3D, InitGeometry and the scene's own), the
// present check and the release (cleanup); render too, unless a stand-in is
// there already.
GlObjects& attachGlObjects(D3DTestState& s);

// Makes the GL window at (x, y) with the size and caption given, as the
// state's window.
platform::GlWindow& makeGlWindow(D3DTestState& s, int x, int y, int width, int height, const char* caption);

}  // namespace trellisor
