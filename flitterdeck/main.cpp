// Flitterdeck: times blits (tiles from off-screen surfaces, stretched
// blits, colour fills, fills paced by the vertical blank, copies from
// system memory) on the X server or natively on a Wayland compositor, and
// appends the rates to VideoLog.txt.
#include <cstdio>
#include <string>

#include "flitterdeck/back_ends.h"
#include "flitterdeck/command_line.h"
#include "flitterdeck/startup.h"
#include "flitterdeck/usage.h"
#include "support/command_text.h"

#include "support/progress_lines.h"

int main(int argc, char** argv) {
    // --backend first, so that --help works beside it and the keywords
    // never see it; then --help, --version and mistyped options, before any
    // display is opened.
    support::Backend backend = support::Backend::automatic;
    std::string error;
    if (!support::takeBackendOption(argc, argv, backend, error)) {
        std::fprintf(stderr, "flitterdeck: %s\nTry 'flitterdeck --help' for the options it takes.\n", error.c_str());
        return 2;
    }
    if (const int status = support::handleStandardOptions(argc, argv, flitterdeck::kProgramDescription); status >= 0)
        return status;
    // What the keywords change or leave out, before anything else is said.
    support::printCommandNotes("flitterdeck", flitterdeck::commandLineWarnings(argc, argv));
    const std::unique_ptr<platform::ws::WindowSystem> ws = flitterdeck::openWindowSystem(backend);
    if (!ws) return platform::kNoDisplayStatus;
    flitterdeck::FlitterdeckState s;
    s.progressLines = support::stdoutIsTerminal();
    return flitterdeck::runProgram(*ws, s, argc, argv);
}
