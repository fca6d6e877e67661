// What pencaster --help and --version print.
#include "pencaster/usage.h"

#include <string>

#include "support/backend_choice.h"
#include "support/log_switches.h"
#include "support/test_names.h"

namespace pencaster {

namespace {

// The SAVE keywords' lines come from their table, shared with the other
// programs that log by them.
const std::string kUsage =
    "Usage: pencaster [--backend NAME] [KEYWORD]...\n"
    "Times the X server's 2D drawing on the whole primary monitor (or, natively\n"
    "on Wayland, the program's own drawing committed as frames) and appends the\n"
    "rates to VideoLog.txt in the current directory.\n"
    "\n" +
    std::string(support::kBackendHelp) +
    "\n"
    "Keywords may stand anywhere, in any case, also inside longer words\n"
    "(RUNSECS 10 is RUN and SECS 10):\n"
    "  RUN        run unattended: no confirmation box\n"
    "  SECS n     n seconds per test, 1 to 900 (default 5); also unattended\n" +
    support::saveKeywordHelp() +
    "\n"
    "Tests:\n" +
    support::testTableHelp(support::kPencasterTestNames, 8) +
    "Hold down Escape to end a run early (also while another window has the\n"
    "focus).\n"
    "Keep the window on view: a test during which another window covers part\n"
    "of it, or it is hidden or partly off the screen, ends the run without\n"
    "rates (exit status 4), as the X server skips that drawing; a compositing\n"
    "desktop draws covered windows whole, so there covering does not matter.\n"
    "\n"
    "Natively on Wayland there is no server that draws: the program draws into\n"
    "its own image with cairo and pixman and commits it to the compositor, one\n"
    "frame per pass, each pass ended when the compositor presented (or dropped)\n"
    "that frame; test 7's frames are committed without waiting. Tests 1, 2, 3,\n"
    "5, 7 and 8 then time the client's drawing and the compositor's pacing, not\n"
    "an X server's, so their figures are not X figures. Tests 4 and 6 have no\n"
    "meaning there (single pixels are stores into the program's memory; a copy\n"
    "from the screen is a copy within its own image): they are not run, their\n"
    "cells read n/a and the record says why. The block's title ends in \"on\n"
    "Wayland\"; the record's display server is \"wayland\" with the compositor.\n"
    "The confirmation box needs an X server (XWayland); with none, a run\n"
    "without RUN or SECS prints its text and ends as if cancelled.\n"
    "\n";

}  // namespace

// Must stay below kUsage: objects in one source file are initialised in the order they are
// defined, and c_str() needs the string already built. The pointer then stays valid until the
// program's static objects are destroyed, since kUsage is const and its buffer is never
// reallocated. The help text is assembled at run time because saveKeywordHelp and testTableHelp
// supply parts of it, so initialisers in other source files must not count on this object being
// ready. In that expression, adjacent literals join first, and each + needs a std::string on one
// side, which is why kBackendHelp is wrapped in one.
const support::ProgramDescription kProgramDescription{"pencaster", "Windows Video Test Version 3.2x", kUsage.c_str(),
                                                       "pencaster"};

}  // namespace pencaster
