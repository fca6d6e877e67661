// Pencaster: times 2D drawing on the whole screen (the X server's, or the
// program's own on native Wayland) and appends the rates to VideoLog.txt.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "pencaster/command_line.h"
#include "pencaster/main_loop.h"
#include "pencaster/usage.h"
#include "platform/process/signals.h"
#include "platform/ui/message_box.h"
#include "platform/x11/display.h"
#include "platform/x11/window_system.h"
#include "support/backend_choice.h"
#include "support/command_text.h"

#include "support/progress_lines.h"
#include "support/standard_options.h"
#ifdef PENCASTER_WAYLAND
#include "platform/wayland/window_system.h"
#endif

using namespace pencaster;

namespace {

using support::Backend;

// The one place the display's back end is chosen and opened: the option,
// then SUITE_BACKEND, then the session (Wayland when its compositor
// answers). Returns false, after saying why on standard error, when the
// choice is not valid or the chosen back end cannot be opened.
bool openChosenBackEnd(PencasterState& s, Backend option) {
    std::unique_ptr<platform::ws::WindowSystem> wayland;
    std::string waylandWhy = "this build has no Wayland back end (its packages were not installed)";
#ifdef PENCASTER_WAYLAND
    // The probe is the connection itself, kept when it answers; it says
    // nothing, since an X run does not care why no compositor answered.
    auto connectWayland = [&] {
        if (!wayland) {
            if (auto connection = platform::wayland::Connection::open(waylandWhy))
                wayland = std::make_unique<platform::wayland::WaylandWindowSystem>(std::move(connection));
        }
        return wayland != nullptr;
    };
#else
    auto connectWayland = [] { return false; };
#endif
    std::string error;
    const Backend chosen = support::chooseBackend(option, std::getenv("SUITE_BACKEND"), connectWayland, error);
    if (!error.empty()) {
        std::fprintf(stderr, "pencaster: %s\n", error.c_str());
        return false;
    }
    if (chosen == Backend::wayland) {
        if (!connectWayland()) {
            std::fprintf(stderr, "pencaster: cannot draw on Wayland: %s\n", waylandWhy.c_str());
            return false;
        }
#ifdef PENCASTER_WAYLAND
        // The boxes are FLTK's, which draws through X only: where an X
        // server is there too (XWayland) they show there; with none, a
        // box is its text on standard error.
        const char* x = std::getenv("DISPLAY");
        if (x && *x && platform::openDisplay())
            static_cast<platform::wayland::WaylandWindowSystem&>(*wayland).setMessageBoxes(platform::messageBox,
                                                                                         platform::dismissMessageBoxes);
#endif
        s.windowSystem = std::move(wayland);
        s.onWayland = true;
        return true;
    }
    wayland.reset();
    s.windowSystem = platform::x11::openWindowSystem();  // says why it failed
    if (!s.windowSystem) std::fprintf(stderr, "pencaster: cannot draw through X11\n");
    return s.windowSystem != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // The back end's option goes first, so that neither --help nor the
    // keywords see it.
    Backend option = Backend::automatic;
    std::string error;
    if (!support::takeBackendOption(argc, argv, option, error)) {
        std::fprintf(stderr, "pencaster: %s\n", error.c_str());
        return 2;
    }
    // --help, --version and mistyped options, before any display connection.
    if (const int status = support::handleStandardOptions(argc, argv, pencaster::kProgramDescription); status >= 0)
        return status;
    // What the keywords change or leave out, before anything else is said.
    support::printCommandNotes("pencaster", commandLineWarnings(argc, argv));
    PencasterState s;
    if (!openChosenBackEnd(s, option)) return platform::kNoDisplayStatus;
    platform::installTerminationSignals();
    s.progressLines = support::stdoutIsTerminal();
    return runPencaster(s, argc, argv);
}
