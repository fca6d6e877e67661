// The text of the command's --help and --version.
#pragma once
#include "support/standard_options.h"

namespace rasterhold {

extern const support::ProgramDescription kProgramDescription;

}  // namespace rasterhold
