// The text of the command's --help and --version.
#pragma once
#include "support/standard_options.h"

namespace flitterdeck {

extern const support::ProgramDescription kProgramDescription;

}  // namespace flitterdeck
