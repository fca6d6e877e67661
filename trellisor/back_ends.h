// The display back ends Trellisor runs on. main chooses one and opens it
// here, in one place; start-up asks it for what differs between them: where
// a window of its own size may go, the program window and its GL surface.
#pragma once
#include "support/backend_choice.h"
#include "trellisor/state.h"

namespace trellisor {

struct BackEnd {
    // The part of the primary monitor a window of its own size may take
    // (x, y, width, height).
    void (*freeArea)(D3DTestState& s, int area[4]);
    // Makes the program window of the state's size and place (full screen
    // unless a size was asked for), as the state's window.
    void (*makeWindow)(D3DTestState& s, const char* caption, const char* className);
    // Whether GL windows can be had (false on an 8-bit X screen: the window
    // is then never shown and the first test's device fails).
    bool (*glVisual)();
    // The window was shown and mapped: the GL surface where it is made then.
    void (*windowShown)(D3DTestState& s);
};

// Opens the back end chosen from the --backend option, SUITE_BACKEND and
// the session (support/backend_choice.h) into s.windowSystem; null after
// saying why on standard error, with status set: 2 for a back end this
// build lacks or an unknown SUITE_BACKEND, kNoDisplayStatus for no display.
const BackEnd* openBackEnd(D3DTestState& s, support::Backend option, int& status);

}  // namespace trellisor
