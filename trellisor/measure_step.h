// The timing of a test's frames: measureStep renders a calibrated batch of
// frames through the state's render step and turns the count into frames
// per second.
#pragma once
#include "trellisor/state.h"

namespace trellisor {

void measureStep(D3DTestState& s);

// The batch size and speed factor for a frame time t1 (seconds), as the
// first batch of a test chooses them.
struct BatchChoice {
    int batchFrames;
    float speedFactor;
};
BatchChoice chooseBatch(double t1);

}  // namespace trellisor
