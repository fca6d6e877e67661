// Trellisor: times OpenGL rendering of up to eight 3D scenes, one after the
// other in one window, and appends the frame rates to VideoLog.txt.
#include <cstdio>
#include <string>

#include "support/backend_choice.h"
#include "support/command_text.h"
#include "trellisor/command_line.h"

#include "support/progress_lines.h"
#include "trellisor/back_ends.h"
#include "trellisor/run_record.h"
#include "trellisor/startup.h"
#include "trellisor/usage.h"

using namespace trellisor;

int main(int argc, char** argv) {
    // The back end's option first, so that --help works beside it and the
    // keywords never see it.
    support::Backend backend = support::Backend::automatic;
    std::string error;
    if (!support::takeBackendOption(argc, argv, backend, error)) {
        std::fprintf(stderr, "trellisor: %s\n", error.c_str());
        return 2;
    }
    // --help, --version and mistyped options, before any display connection.
    if (const int status = support::handleStandardOptions(argc, argv, trellisor::kProgramDescription); status >= 0)
        return status;
    // What the keywords change or leave out, before anything else is said.
    support::printCommandNotes(trellisor::kProgramDescription.name, commandLineWarnings(argc, argv));
    D3DTestState s;
    int status = 0;
    const BackEnd* backEnd = openBackEnd(s, backend, status);
    if (!backEnd) return status;
    if (!startUp(s, *backEnd, argc, argv, status)) return status;
    noteRunStart(s);
    s.progressLines = support::stdoutIsTerminal();
    while (!s.runEnded) {
        // On X a termination signal wakes the event loop, which closes the
        // window; elsewhere the loop ends the run the same way itself.
        if (s.windowSystem->eventsPending()) s.windowSystem->dispatchPending();
        else if (s.windowSystem->terminationSignal()) endAsClosed(s);
        else phaseStep(s);
    }
    writeRunRecord(s);
    return exitStatus(s);
}
