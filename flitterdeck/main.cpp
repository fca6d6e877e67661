// Flitterdeck: times blits on the X server (tiles from off-screen pixmaps,
// stretched blits, colour fills, fills paced by the vertical blank, copies
// from system memory) and appends the rates to VideoLog.txt.
#include "flitterdeck/display_x11.h"
#include "flitterdeck/startup.h"
#include "flitterdeck/usage.h"

int main(int argc, char** argv) {
    // --help, --version and mistyped options, before any X connection.
    if (const int status = support::handleStandardOptions(argc, argv, flitterdeck::kProgramDescription); status >= 0)
        return status;
    const std::unique_ptr<platform::ws::WindowSystem> ws = flitterdeck::openX11WindowSystem();
    if (!ws) return platform::kNoDisplayStatus;
    flitterdeck::FlitterdeckState s;
    return flitterdeck::runProgram(*ws, s, argc, argv);
}
