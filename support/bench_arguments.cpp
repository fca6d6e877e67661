/*
 * Parses two optional numbers into copies and commits them together, so a bad ROUNDS also discards
 * a good SECONDS and the usage text still shows the caller's defaults.
 */
#include "support/bench_arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace support {

namespace {

bool readArguments(int argc, const char* const* argv, double& seconds, int& rounds) {
    if (argc > 3) return false;
    if (argc > 1) {
        char* end = nullptr;
        // strtod leaves errno alone on success, so an old value would look like a failure.
        errno = 0;
        const double s = std::strtod(argv[1], &end);
        // !(s > 0) also refuses NaN, which s <= 0 would let through; *end refuses trailing text
        // such as "5s".
        if (errno || end == argv[1] || *end || !(s > 0) || s > 600) return false;
        seconds = s;
    }
    if (argc > 2) {
        char* end = nullptr;
        errno = 0;
        const long r = std::strtol(argv[2], &end, 10);
        // The range is checked while the value is still a long, so the cast below cannot lose
        // digits.
        if (errno || end == argv[2] || *end || r < 1 || r > 100) return false;
        rounds = static_cast<int>(r);
    }
    return true;
}

}  // namespace

bool parseBenchArguments(int argc, const char* const* argv, double& seconds, int& rounds) {
    double s = seconds;
    int r = rounds;
    if (readArguments(argc, argv, s, r)) {
        seconds = s;
        rounds = r;
        return true;
    }
    std::fprintf(stderr,
                 "usage: %s [SECONDS [ROUNDS]]\n"
                 "  SECONDS per side per round (above 0, at most 600; default %g)\n"
                 "  ROUNDS  1..100 (default %d)\n",
                 argc > 0 ? argv[0] : "bench", seconds, rounds);
    return false;
}

}  // namespace support
