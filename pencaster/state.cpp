#include "pencaster/state.h"

#include "platform/draw2d.h"
#include "platform/window.h"

namespace pencaster {

PencasterState::PencasterState() = default;
PencasterState::~PencasterState() = default;

}  // namespace pencaster
