// The display back ends Rasterhold runs on, each filling the state's window
// system and the factories of its window's drawing, pictures and widgets.
// main chooses one; the logic tests use none.
#pragma once
#include "rasterhold/state.h"
#include "support/backend_choice.h"

namespace rasterhold {

// The X11 back end: opens the display named by DISPLAY with linear colours
// for the images' packed pixels and plain text on colormapped screens.
// False, after saying why on standard error, when there is no display.
bool openX11BackEnd(RasterholdState& s);

// The back end of this run: --backend (option), then SUITE_BACKEND, then
// the session (native Wayland when WAYLAND_DISPLAY names a compositor that
// answers). Rasterhold's dialogs, menu and panels are FLTK's, which draws
// through X only: an interactive run (no AUTO) chosen by the session goes
// to X11 (XWayland on a Wayland desktop), and one asked for Wayland is an
// error. On Wayland an unattended run has no widgets (nothing is asked of
// the user) and no 2D drawing context: its pictures (platform/wayland/
// pictures) draw the window and give the completion read. False, after
// saying why on standard error with exitStatus 2, when the chosen back end
// cannot be opened.
bool openBackEnd(RasterholdState& s, support::Backend option, bool unattended);

}  // namespace rasterhold
