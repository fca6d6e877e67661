// The frame loop's drawing: render draws one frame of the current test
// (the state's render step); setupMatrices sets its camera, projection and
// world; drawScene draws what the scene's row names.
#pragma once
#include "trellisor/scenes.h"
#include "trellisor/state.h"

namespace trellisor {

void render(D3DTestState& s);
void setupMatrices(D3DTestState& s);
void drawScene(D3DTestState& s, SceneDraw draw);

}  // namespace trellisor
