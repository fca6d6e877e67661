// The command line of the hand-run layer benchmarks: [SECONDS [ROUNDS]].
#pragma once

namespace support {

// Reads SECONDS (above 0, at most 600) and ROUNDS (1 to 100) where given,
// leaving the defaults otherwise; on anything else prints the usage, with
// the defaults, on standard error and returns false.
bool parseBenchArguments(int argc, const char* const* argv, double& seconds, int& rounds);

}  // namespace support
