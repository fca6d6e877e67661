#include "flitterdeck/state.h"

#include "platform/blit.h"
#include "platform/window.h"

namespace flitterdeck {

FlitterdeckState::FlitterdeckState() = default;
FlitterdeckState::~FlitterdeckState() = default;

}  // namespace flitterdeck
