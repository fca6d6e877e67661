// What pencaster --help and --version print.
#include "pencaster/usage.h"

#include <string>

#include "support/log_switches.h"

namespace pencaster {

namespace {

// The SAVE keywords' lines come from their table, shared with the other
// programs that log by them.
const std::string kUsage =
    "Usage: pencaster [KEYWORD]...\n"
    "Times the X server's 2D drawing on the whole primary monitor and appends\n"
    "the rates to VideoLog.txt in the current directory.\n"
    "\n"
    "Keywords may stand anywhere, in any case, also inside longer words\n"
    "(RUNSECS 10 is RUN and SECS 10):\n"
    "  RUN        run unattended: no confirmation box\n"
    "  SECS n     n seconds per test, 1 to 900 (default 5); also unattended\n" +
    support::saveKeywordHelp() +
    "\n"
    "Tests:\n"
    "  1  BitBlt from memory     MP/s     5  LineTo                MP/s\n"
    "  2  Ellipse                MP/s     6  BitBlt from screen    MP/s\n"
    "  3  Fill rectangle         MP/s     7  10000 lines           frames/s\n"
    "  4  SetPixel               MP/s     8  1000 ellipses         frames/s\n"
    "Hold down Escape to end a run early (also while another window has the\n"
    "focus).\n"
    "Keep the window on view: a test during which another window covers part\n"
    "of it, or it is hidden or partly off the screen, ends the run without\n"
    "rates (exit status 4), as the X server skips that drawing; a compositing\n"
    "desktop draws covered windows whole, so there covering does not matter.\n"
    "\n";

}  // namespace

const support::ProgramDescription kProgramDescription{"pencaster", "Windows Video Test Version 3.2x", kUsage.c_str(),
                                                       "pencaster"};

}  // namespace pencaster
