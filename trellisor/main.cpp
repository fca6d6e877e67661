// Trellisor: times OpenGL rendering of up to eight 3D scenes, one after the
// other in one window, and appends the frame rates to VideoLog.txt.
#include "trellisor/run_record.h"
#include "trellisor/startup.h"
#include "trellisor/usage.h"

using namespace trellisor;

int main(int argc, char** argv) {
    // --help, --version and mistyped options, before any X connection.
    if (const int status = support::handleStandardOptions(argc, argv, trellisor::kProgramDescription); status >= 0)
        return status;
    D3DTestState s;
    int status = 0;
    if (!startUp(s, argc, argv, status)) return status;
    noteRunStart(s);
    while (!s.runEnded) {
        if (s.windowSystem->eventsPending()) s.windowSystem->dispatchPending();
        else phaseStep(s);
    }
    writeRunRecord(s);
    return exitStatus(s);
}
