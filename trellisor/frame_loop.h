// The frame loop: measureStep renders a calibrated batch of frames and turns
// the count into frames per second; render draws one frame of the current
// test; setupMatrices sets its camera, projection and world.
#pragma once
#include "trellisor/state.h"

namespace trellisor {

void measureStep(D3DTestState& s);
void render(D3DTestState& s);
void setupMatrices(D3DTestState& s);

// The batch size and speed factor for a frame time t1 (seconds), as the
// first batch of a test chooses them.
struct BatchChoice {
    int batchFrames;
    float speedFactor;
};
BatchChoice chooseBatch(double t1);

}  // namespace trellisor
