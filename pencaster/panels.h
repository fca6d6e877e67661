// The panel display drawn between timed passes.
#pragma once
#include "pencaster/state.h"

namespace platform {
class DrawContext;
}

namespace pencaster {

// Redraws the whole screen; returns 0 without drawing when Escape was
// pressed (then currentTest is 9 and escapePressed set), else 1.
int drawPanels(PencasterState& s, platform::DrawContext& dc);

}  // namespace pencaster
