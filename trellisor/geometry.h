// The scene objects of each test: the egg mesh with its materials and
// textures (InitGeometry); the 500 cubes, the shapes, the 3D text, the
// tunnel, the object cubes, the textures and the effects (InitVB).
#pragma once
#include "trellisor/state.h"

namespace trellisor {

int InitGeometry(D3DTestState& s);
int InitVB(D3DTestState& s);

}  // namespace trellisor
