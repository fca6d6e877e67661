// What trellisor --help and --version print.
#include "trellisor/usage.h"

#include <string>

#include "support/backend_choice.h"
#include "support/test_names.h"
#include "trellisor/state.h"

namespace trellisor {

namespace {

// Put together once, during static initialisation. The first piece has to be a std::string, since
// two literals or character pointers cannot be joined with +. The parentheses round the
// conditional are needed too, as + binds tighter than ?:, and the 32-bit line appears only where
// pointers are four bytes wide. The test table and the backend help come from support, while the
// limits and defaults quoted for the keywords are plain text here: changing them alters the help
// and nothing else.
const std::string kUsage = std::string(
    "Usage: trellisor [--backend x11|wayland|auto] [KEYWORD]...\n"
    "Times OpenGL rendering of eight 3D scenes in frames per second and\n"
    "appends the rates to VideoLog.txt in the current directory.\n"
    "\n"
    "Keywords are words of their own, separated by blanks or commas, in any\n"
    "case; the first letter of a word counts:\n"
    "  A          run unattended: no confirmation box, no message boxes\n"
    "  T n        run test n only (1 to 8); without it tests 1 to 8 run\n"
    "  S n        n seconds per test, at least 5 (default 10)\n"
    "  W n, H n   a window n pixels wide / high (100 to 5000) instead of\n"
    "             the whole primary monitor\n"
    "  P1 ... P4  with W or H: the window top left, bottom left, top right,\n"
    "             bottom right\n"
    "  L name     the log file (default VideoLog.txt)\n"
    "  F1 ... F5 name   the texture files of tests 4 to 8\n"
    "  NOH        no log header\n"
    "  NOC        no run details at the end\n"
    "\n"
    "Tests:\n") +
    support::testTableHelp(support::kTrellisorTestNames, 8) + std::string(
    "Press Escape to end a run early (also while another window has the\n"
    "focus). Each finished test prints a line with its rate to standard\n"
    "output and, when the run ends, the log's path; errors go to standard\n"
    "error.\n"
    "Keep the window on view: a test during which another window covers part\n"
    "of it, or it is hidden or partly off the screen, ends the run without\n"
    "rates (exit status 4), as the X server skips that drawing; a compositing\n"
    "desktop draws covered windows whole, so there covering does not matter.\n"
    "\n"
    "Display:\n") + support::kBackendHelp +
    (sizeof(void*) == 4 ? "                    This 32-bit build draws through X11 only.\n" : "") +
    "On Wayland the window is full screen on the output the compositor gives\n"
    "(W x H: a window of that size) and the log's title says \"on Wayland\".\n"
    "Test 2 is paced by the compositor's frame callbacks (EGL swap interval\n"
    "1): its rate is the frames the compositor presented. The other tests\n"
    "swap unpaced and count frames the GL drew, shown or not: the compositor\n"
    "discards those a later frame replaced, and the run record gives each\n"
    "test's frames committed, presented and discarded. A test's time ends\n"
    "when its last frame was presented or discarded. Wayland tells no client\n"
    "whether its window is covered, so there the only view fault is losing\n"
    "the full-screen state.\n"
    "\n";

}  // namespace

// Has to stay below kUsage: objects in one source file are initialised in order of definition, and
// c_str() needs the finished string. The pointer leads into kUsage's own buffer, which stays valid
// because the string is const and lives as long as the program. Static initialisers in other files
// must not rely on this object, since the order between files is not fixed.
const support::ProgramDescription kProgramDescription{sizeof(void*) == 4 ? "trellisor32" : "trellisor", kVersionText,
                                                      kUsage.c_str(), "trellisor"};

}  // namespace trellisor
