// Modal message boxes with a caption, a text, buttons and an icon.
#pragma once
#include "platform/ws/window_system.h"

namespace platform {


// Shows the box and waits for the answer. Escape or closing the box answers
// Cancel (OkCancel), No (YesNo) or Ok (Ok).
// The box is centred on the primary monitor and never wider than it (long
// lines wrap).
Answer messageBox(const char* caption, const char* text, Buttons buttons, Icon icon);

// Takes down every message box that is up, each answering as Escape would
// (a closed program window ends the box waiting over it).
void dismissMessageBoxes();

}  // namespace platform
