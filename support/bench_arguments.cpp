#include "support/bench_arguments.h"

#include <cerrno>
#include <cstdlib>

namespace support {

bool parseBenchArguments(int argc, const char* const* argv, double& seconds, int& rounds) {
    if (argc > 3) return false;
    if (argc > 1) {
        char* end = nullptr;
        errno = 0;
        const double s = std::strtod(argv[1], &end);
        if (errno || end == argv[1] || *end || !(s > 0) || s > 600) return false;
        seconds = s;
    }
    if (argc > 2) {
        char* end = nullptr;
        errno = 0;
        const long r = std::strtol(argv[2], &end, 10);
        if (errno || end == argv[2] || *end || r < 1 || r > 100) return false;
        rounds = static_cast<int>(r);
    }
    return true;
}

}  // namespace support
