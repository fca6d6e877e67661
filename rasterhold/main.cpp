// Rasterhold: times enlarging, saving, loading, scrolling and rotating
// 24-bit images of doubling size and appends the times to BMPTime.txt.
#include <cstdio>

#include "platform/process/signals.h"
#include "rasterhold/back_ends.h"
#include "rasterhold/startup.h"
#include "rasterhold/test_driver.h"
#include "rasterhold/usage.h"

using namespace rasterhold;

namespace {

// A stop signal gives 128 + its number, as the shell reports a program
// that the signal ended; otherwise the run's own status.
int endStatus(const RasterholdState& s) {
    const int sig = platform::terminationSignal();
    if (!sig) return s.exitStatus;
    std::fprintf(stderr, "rasterhold: ended by signal %d\n", sig);
    return 128 + sig;
}

}  // namespace

int main(int argc, char** argv) {
    // --help, --version and mistyped options, before any X connection.
    if (const int status = support::handleStandardOptions(argc, argv, rasterhold::kProgramDescription); status >= 0)
        return status;
    RasterholdState s;
    // The one back end so far; initInstance ends the program when it found
    // no display.
    openX11BackEnd(s);
    if (!initInstance(s, argc, argv)) return s.exitStatus ? s.exitStatus : 1;

    if (s.settings.autoRun) {
        setWaitCursor(s, true);
        const bool started = startRun(s);
        setWaitCursor(s, false);
        if (!started) return endStatus(s);
    }
    messageLoop(s);

    return s.windowSystem->endStatus("rasterhold", s.window.get(), s.exitStatus);
}
