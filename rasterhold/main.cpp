// Rasterhold: times enlarging, saving, loading, scrolling and rotating
// 24-bit images of doubling size and appends the times to BMPTime.txt.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/process/signals.h"
#include "rasterhold/back_ends.h"
#include "rasterhold/command_line.h"
#include "rasterhold/startup.h"
#include "rasterhold/test_driver.h"
#include "rasterhold/usage.h"
#include "support/command_text.h"
#include "support/progress_lines.h"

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

// Reads the keywords once before the display is opened: says on standard
// error what they change or leave out, and returns whether they ask for an
// unattended run (AUTO).
bool readKeywordsFirst(int argc, char** argv) {
    RunSettings probe;
    storeCommandLine(probe, support::joinCommandLine(argc, argv, kCommandLineMax).c_str());
    support::printCommandNotes("rasterhold",
                               support::commandLineNotes(argc, argv, kCommandLineMax,
                                                         probe.commandLine[0] ? parseKeywords(probe)
                                                                              : std::vector<std::string>{}));
    return probe.autoRun;
}

}  // namespace

int main(int argc, char** argv) {
    // --backend first, so that --help works beside it and the keywords
    // never see it; then --help, --version and mistyped options, before
    // any display connection.
    support::Backend backend = support::Backend::automatic;
    std::string backendError;
    if (!support::takeBackendOption(argc, argv, backend, backendError)) {
        std::fprintf(stderr, "rasterhold: %s\n", backendError.c_str());
        return 2;
    }
    if (const int status = support::handleStandardOptions(argc, argv, rasterhold::kProgramDescription); status >= 0)
        return status;
    const bool unattended = readKeywordsFirst(argc, argv);
    RasterholdState s;
    if (!openBackEnd(s, backend, unattended)) return s.exitStatus;
    if (!initInstance(s, argc, argv)) return s.exitStatus ? s.exitStatus : 1;
    s.progress.on = support::stdoutIsTerminal();

    if (s.settings.autoRun) {
        setWaitCursor(s, true);
        const bool started = startRun(s);
        setWaitCursor(s, false);
        if (!started) return endStatus(s);
    }
    messageLoop(s);

    // The Wayland back end leaves termination signals to the program.
    if (std::string_view(s.windowSystem->name()) == "wayland" && platform::terminationSignal()) return endStatus(s);
    return s.windowSystem->endStatus("rasterhold", s.window.get(), s.exitStatus);
}
