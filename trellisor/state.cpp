#include "trellisor/state.h"

#include "platform/gl/device.h"
#include "platform/gl/effect.h"
#include "platform/gl/mesh.h"
#include "platform/gl/window.h"

namespace trellisor {

D3DTestState::D3DTestState() { heldLogText.reserve(4096); }

// The scene objects go before the device, the device before the window.
D3DTestState::~D3DTestState() {
    texWindows.reset();
    texTile1.reset();
    texTile4.reset();
    texATile.reset();
    texTile2.reset();
    secondEffect.reset();
    mainEffect.reset();
    tunnelRoofVB.reset();
    tunnelWallsVB.reset();
    texCubeVB.reset();
    plainCubesVB.reset();
    cubes500VB.reset();
    eggMaterials.reset();
    eggTextures.reset();
    eggMesh.reset();
    textMesh.reset();
    boxMesh.reset();
    cylinderMesh.reset();
    polygonMesh.reset();
    torusMesh.reset();
    teapotMesh.reset();
    sphereMesh.reset();
    device.reset();
    d3d.reset();
    window.reset();
}

}  // namespace trellisor
