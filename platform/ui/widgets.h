// The FLTK widgets behind platform::ws::Widgets (platform/ws/widgets.h):
// the menu bar, progress panels, wait cursor, dialogs and file chooser of
// this folder, and pictures drawn offscreen with FLTK's drawing calls. For
// windows of the X11 back end (platform::ProgramWindow).
#pragma once
#include "platform/ws/widgets.h"

namespace platform::ui {

// The one set of widgets; the display must be open before it is used.
ws::Widgets& widgets();

}  // namespace platform::ui
