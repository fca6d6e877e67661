#include "pencaster/state.h"

#include "platform/x11/draw2d.h"
#include "platform/x11/window.h"

namespace pencaster {

PencasterState::PencasterState() = default;
PencasterState::~PencasterState() = default;

}  // namespace pencaster
