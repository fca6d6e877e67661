#include "flitterdeck/state.h"

#include "platform/x11/blit.h"
#include "platform/x11/window.h"

namespace flitterdeck {

FlitterdeckState::FlitterdeckState() = default;
FlitterdeckState::~FlitterdeckState() = default;

}  // namespace flitterdeck
