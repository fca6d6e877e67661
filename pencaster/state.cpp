/*
 * Constructor and destructor live here, where the classes behind the unique_ptr members are
 * complete.
 */
#include "pencaster/state.h"

#include "platform/ws/canvas2d.h"
#include "platform/ws/window_system.h"

namespace pencaster {

PencasterState::PencasterState() = default;
PencasterState::~PencasterState() = default;

}  // namespace pencaster
