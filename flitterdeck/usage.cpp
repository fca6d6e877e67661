// What flitterdeck --help and --version print.
#include "flitterdeck/usage.h"

#include <string>

#include "support/log_switches.h"

namespace flitterdeck {

namespace {

// The SAVE keywords' lines come from their table, shared with the other
// programs that log by them.
const std::string kUsage =
    "Usage: flitterdeck [KEYWORD]...\n"
    "Times blits on the X server in the current display mode and appends the\n"
    "rates to VideoLog.txt in the current directory.\n"
    "\n"
    "Keywords may stand anywhere, in any case, also inside longer words:\n"
    "  RUN        run unattended: no confirmation box, no error boxes\n"
    "  SECS n     n seconds per test, 1 to 900 (default 5; the vertical-blank\n"
    "             test always runs 2 seconds)\n"
    "  T1 ... T5  run only that test\n"
    "  G2         use the second display driver (another X screen or GPU)\n" +
    support::saveKeywordHelp() +
    "\n"
    "Tests:\n"
    "  1  64 x 64 tiles from off-screen pixmaps   MP/s and frames/s\n"
    "  2  stretched blits (XRender)               MP/s\n"
    "  3  colour-filled bands                     MP/s\n"
    "  4  fills paced by the vertical blank       MP/s and the refresh rate\n"
    "  5  copies from system memory (MIT-SHM)     MP/s and frames/s\n"
    "Press Escape to end a run early (also while another window has the\n"
    "focus). A test whose blits fail ends the run with an ERROR MESSAGE block.\n"
    "Keep the window on view: a test during which another window covers part\n"
    "of it, or it is hidden or partly off the screen, ends the run without\n"
    "rates (exit status 4), as the X server skips that drawing; a compositing\n"
    "desktop draws covered windows whole, so there covering does not matter.\n"
    "\n";

}  // namespace

const support::ProgramDescription kProgramDescription{"flitterdeck", "Direct Draw Test Version 4.1x", kUsage.c_str(),
                                                       "flitterdeck"};

}  // namespace flitterdeck
