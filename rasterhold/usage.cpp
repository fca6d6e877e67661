// What rasterhold --help and --version print.
#include "rasterhold/usage.h"

namespace rasterhold {

const support::ProgramDescription kProgramDescription{
    "rasterhold", "BMP Benchmark Version 2.2x",
    "Usage: rasterhold [KEYWORD]...\n"
    "Times enlarging, saving, loading (past the file cache), scrolling and\n"
    "rotating 24-bit images of doubling size and appends the times to\n"
    "BMPTime.txt in the current directory. The image files B408x408.bmp ...\n"
    "are written to the current directory and deleted at the end.\n"
    "Without AUTO the settings dialog opens first.\n"
    "\n"
    "Keywords may stand anywhere, in any case:\n"
    "  AUTO       run at once without boxes and exit at the end\n"
    "  MAXSIZE n  largest image n MB (1 to 512)\n"
    "  RUNSECS n  seconds of the scroll test per size, 1 to 900 (default 2)\n"
    "  MINTIME    only enlarge, save and load\n"
    "  DEBUG      log the free memory at every phase\n"
    "  WRITETHRU  write the image files with O_DSYNC as well\n"
    "  NOVESA     accepted, does nothing\n"
    "\n"
    "Each image size gets one line: enlarge/display, save, load/display,\n"
    "scroll and rotate times, in the log and on standard output, which also\n"
    "names the log at the end. Hold down Escape to end a run early.\n"
    "A run needs about twice its largest image of free disk.\n"
    "\n"
    "Exit status:\n"
    "  0    the run completed, was cancelled, ended with Escape or by closing the window\n"
    "  1    a failure: a test or its set-up failed, the log could not be written,\n"
    "       or another run uses this folder\n"
    "  2    the X server could not be opened or was lost; or an unknown option\n"
    "  3    another program destroyed the window, or the X server reported errors\n"
    "       (the results may not be sound)\n"
    "  128+N  ended by signal N (SIGINT, SIGTERM, SIGHUP, SIGPIPE); the log gets its\n"
    "       end block and the image files are deleted\n"
    "\n"
    "Options: --help, -h  this text;  --version  the version and build.\n"
    "See the manual page rasterhold(1).\n"};

}  // namespace rasterhold
