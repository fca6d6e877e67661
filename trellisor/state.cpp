#include "trellisor/state.h"

namespace trellisor {

D3DTestState::D3DTestState() { heldLogText.reserve(4096); }

// The window, device and scene objects go before the display.
D3DTestState::~D3DTestState() {
    window = nullptr;
    gl.reset();
    windowSystem.reset();
}

}  // namespace trellisor
