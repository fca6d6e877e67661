// What flitterdeck --help and --version print.
#include "flitterdeck/usage.h"

#include <string>

#include "support/backend_choice.h"
#include "support/log_switches.h"
#include "support/test_names.h"

namespace flitterdeck {

namespace {

// The SAVE keywords' lines come from their table, shared with the other
// programs that log by them.
const std::string kUsage =
    "Usage: flitterdeck [--backend x11|wayland|auto] [KEYWORD]...\n"
    "Times blits on the X server in the current display mode, or natively on a\n"
    "Wayland compositor, and appends the rates to VideoLog.txt in the current\n"
    "directory.\n"
    "\n"
    "Keywords may stand anywhere, in any case, also inside longer words:\n"
    "  RUN        run unattended: no confirmation box, no error boxes\n"
    "  SECS n     n seconds per test, 1 to 900 (default 5; the vertical-blank\n"
    "             test always runs 2 seconds)\n"
    "  T1 ... T5  run only that test\n"
    "  G2         use the second display driver (another X screen or GPU; on\n"
    "             Wayland the second output)\n" +
    support::saveKeywordHelp() +
    "\n"
    "Back end:\n" +
    std::string(support::kBackendHelp) +
    "\n"
    "Tests:\n" +
    support::testTableHelp(support::kFlitterdeckTestNames, 5) +
    "\n"
    "On Wayland (the block's title says \"on Wayland\") the program draws into\n"
    "wl_shm buffers of a full-screen window and the compositor shows them: tiles,\n"
    "stretches and fills are drawn by pixman in the program's own memory and\n"
    "committed at each completion read, which waits until the compositor has\n"
    "presented (or dropped) that frame; test 4 waits for the compositor's frame\n"
    "callback, so its refresh is the compositor's pace (headless weston: about\n"
    "38 a second), not the output's advertised mode; test 5 commits one buffer a\n"
    "copy, and the run record adds how many of them were presented. These are\n"
    "not X figures: no X server draws, the compositor's repaints set the pace.\n"
    "\n"
    "Press Escape to end a run early (also while another window has the\n"
    "focus). A test whose blits fail ends the run with an ERROR MESSAGE block.\n"
    "Keep the window on view: a test during which another window covers part\n"
    "of it, or it is hidden or partly off the screen, ends the run without\n"
    "rates (exit status 4), as the X server skips that drawing; a compositing\n"
    "desktop draws covered windows whole, so there covering does not matter.\n"
    "\n";

}  // namespace

// The third field is a raw pointer into kUsage, so kUsage must stay above this definition: objects
// of one source file are constructed in the order they are written, and the pointer would be taken
// from a string not yet built. The text is put together at start-up, since saveKeywordHelp() and
// testTableHelp() are calls, and must not be changed later, or the pointer could go stale.
// Initialisers in other source files can't count on this object being ready. The extern
// declaration in usage.h gives it external linkage; without that include a const object would be
// private to this source file.
const support::ProgramDescription kProgramDescription{"flitterdeck", "Direct Draw Test Version 4.1x", kUsage.c_str(),
                                                       "flitterdeck"};

}  // namespace flitterdeck
