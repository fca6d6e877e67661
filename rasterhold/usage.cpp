// What rasterhold --help and --version print.
#include "rasterhold/usage.h"

#include <string>

#include "support/backend_choice.h"
#include "support/test_names.h"

namespace rasterhold {

namespace {

// Joined once, while the program's static objects are set up, so the column names and backend help
// taken from support must be usable that early. The std::string around each run of literals makes
// + join strings; two bare literals cannot be added. The 7 is the number of columns after Mbytes
// in the log and must go with the names table. Limits, defaults and exit statuses are typed here
// as plain text, so a change to them in the code needs the same change here. The first file named,
// B408x408.bmp, holds 408 x 408 x 3 = 499,392 pixel bytes, the 0.5 MB size.
const std::string kUsage = std::string(
    "Usage: rasterhold [--backend x11|wayland|auto] [KEYWORD]...\n"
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
    "Each image size gets one line in the log and on standard output, which\n"
    "also names the log at the end; its columns, by the log's headings:\n") +
    support::testTableHelp(support::kRasterholdColumnNames, 7, false) + std::string(
    "With MINTIME: Enlarge/Display, Save, Load (not shown) and Use Fast BitBlt.\n"
    "Hold down Escape to end a run early (also while another window has the\n"
    "focus).\n"
    "Keep the window on view: a test during which another window covers part\n"
    "of it, or it is hidden or partly off the screen, ends the run without\n"
    "times (exit status 4), as the X server skips that drawing; a compositing\n"
    "desktop draws covered windows whole, so there covering does not matter.\n"
    "A run needs about twice its largest image of free disk. A second run in\n"
    "the same folder ends at once with status 1. A signal (SIGINT, SIGTERM,\n"
    "SIGHUP) still gives the log its end block and deletes the image files;\n"
    "a closed standard output does not end the run.\n"
    "\n"
    "The display it draws through:\n") + support::kBackendHelp + std::string(
    "On native Wayland only unattended runs (AUTO) go: the settings dialog,\n"
    "menu and panels are drawn through X, so an interactive run chosen by the\n"
    "session goes to X11 (XWayland) and one asked for Wayland is an error.\n"
    "There the window is maximised by the compositor and each drawing of an\n"
    "image is one frame: its part of the window copied into a shared-memory\n"
    "(wl_shm) buffer and committed once the compositor called the previous\n"
    "frame back. Enlarge/display, load/display and rotate end when the\n"
    "compositor presented the image; a scroll step is one presented frame,\n"
    "so the scroll times read the compositor's presentation rate (about 38\n"
    "frames a second on weston's headless output), not the speed of copying\n"
    "on the server as on X. Saving and reading the files are as on X. The log's\n"
    "title line then says \"on Wayland\", and the run record names the\n"
    "compositor and the frames it presented.\n"
    "\n");

}  // namespace

// Keeps only a pointer into kUsage, not a copy. Objects in one source file are set up in the order
// they are defined, so kUsage has to stay above this line, and its text must not be modified
// afterwards or the pointer could dangle. The title has the same wording as the log header's
// version line, which the header test spells out.
const support::ProgramDescription kProgramDescription{
    "rasterhold", "BMP Benchmark Version 2.2x", kUsage.c_str(), "rasterhold"};

}  // namespace rasterhold
