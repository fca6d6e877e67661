// The device of each test: made by InitD3D with its presentation interval,
// render states and light, released with every scene object by cleanup.
#pragma once
#include "trellisor/state.h"

namespace trellisor {

constexpr int kOk = 0;
constexpr int kFail = -1;         // E_FAIL
constexpr int kOutOfMemory = -2;  // E_OUTOFMEMORY

int InitD3D(D3DTestState& s);
void setupLights(D3DTestState& s);
// Releases what exists and forgets it; safe to call at any time, also twice.
void cleanup(D3DTestState& s);

}  // namespace trellisor
