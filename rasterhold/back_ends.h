// The display back ends Rasterhold runs on, each filling the state's window
// system and the factories of its window's drawing, pictures and widgets.
// main chooses one; the logic tests use none.
#pragma once
#include "rasterhold/state.h"

namespace rasterhold {

// The X11 back end: opens the display named by DISPLAY with linear colours
// for the images' packed pixels and plain text on colormapped screens.
// False, after saying why on standard error, when there is no display.
bool openX11BackEnd(RasterholdState& s);

}  // namespace rasterhold
