// Pencaster: times the X server's 2D drawing on the whole screen and appends
// the rates to VideoLog.txt.
#include "pencaster/main_loop.h"
#include "pencaster/usage.h"
#include "platform/x11/display.h"
#include "platform/process/signals.h"
#include "platform/x11/window_system.h"
#include "platform/x11/run_record_x11.h"
#include "support/standard_options.h"

using namespace pencaster;

namespace {

// The display part of the run record, from the X server the run drew on.
nlohmann::json x11DisplaySetup() {
    Display* display = platform::xDisplay();
    return display ? support::displaySetup(display) : nlohmann::json();
}

}  // namespace

int main(int argc, char** argv) {
    // --help, --version and mistyped options, before any X connection.
    if (const int status = support::handleStandardOptions(argc, argv, pencaster::kProgramDescription); status >= 0)
        return status;
    // The one place the display's back end is chosen.
    PencasterState s;
    s.windowSystem = platform::x11::openWindowSystem();
    if (!s.windowSystem) return platform::kNoDisplayStatus;
    platform::installTerminationSignals();
    return runPencaster(s, argc, argv, x11DisplaySetup);
}
