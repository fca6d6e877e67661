/*
 * Defines the run state's defaulted constructor and destructor out of line.
 */
#include "flitterdeck/state.h"


namespace flitterdeck {

FlitterdeckState::FlitterdeckState() = default;
FlitterdeckState::~FlitterdeckState() = default;

}  // namespace flitterdeck
