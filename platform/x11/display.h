// The X display the programs run on: opening it, the screen's facts, the
// X error handlers and the Escape key state.
#pragma once
#include <cstdint>
#include <string>

#include <X11/Xlib.h>

#include "platform/ws/window_system.h"

namespace platform {


// Opens the display (through FLTK, which then shares the connection) and
// installs error handlers: a protocol error is printed on standard error,
// a lost connection prints a message and exits with status 2. Returns false,
// after printing why on standard error, when no display is named (DISPLAY
// unset or empty) or the one named cannot be opened; the program then ends
// with kNoDisplayStatus.
bool openDisplay();

// Runs cleanup (once) when the connection is lost, before the message and
// the exit with status 2 (nullptr: none).
void setDisplayLostCleanup(void (*cleanup)());

// On a screen of 8 bits or fewer, FLTK's text is drawn with core requests
// and without smoothing: composited text there maps the colours around its
// letters through a palette that lacks the ones the dialogs use, and labels
// come out as dark bars. Call before any window exists.
void plainTextOnColormappedScreens();

Display* xDisplay();
int xScreen();
Visual* xVisual();
int xDepth();

// The facts of X screen number screen (the default screen when -1). The
// primary monitor is the XRandR 1.5 monitor marked primary, else the first;
// without monitors, the primary output's CRTC; without XRandR, the whole
// X screen.
ScreenFacts screenFacts(int screen = -1);
// Bits per pixel of the root depth's pixmap format (depth 24 reports 32),
// from the formats Xlib keeps: no round trip.
int xBitsPerPixel();
// The same for another depth (the depth itself when no format has it).
int bitsPerPixelOfDepth(int depth);

// The part of the primary monitor of X screen number screen (-1: the
// default one) that the desktop's panels leave free: the window manager's
// work area (_NET_WORKAREA of the current desktop) within the monitor, the
// whole monitor when no window manager says; x, y, width, height.
struct AreaRect {
    int x = 0, y = 0, width = 0, height = 0;
};
AreaRect freeAreaOfMonitor(int screen = -1);

// Whether a window manager runs on the default screen
// (_NET_SUPPORTING_WM_CHECK names a live window).
bool windowManagerRunning();

// Number of X protocol errors seen so far.
unsigned long xErrorCount();
// The first of them (outside an XErrorTrap) named with its request, for
// example "BadMatch (invalid parameter attributes) in X_CopyArea"; empty
// when there was none. The names are looked up when this is called, not in
// the error handler, which must not make requests.
std::string firstXErrorText();
// Waits until the server has handled every request sent so far, so that the
// errors they caused have been counted.
void syncDisplay();

// The Escape key as a signed 16-bit state: bit 15 while the key is held,
// bit 0 when a press of it arrived since the last call. The held state comes
// from the server's key map, so a key held while another window has the
// focus counts too; the presses come from the key events that reached the
// program, those waiting in the queue and those the event loop has already
// handled, so a tap between two polls counts. Reading the key map is a round
// trip, which also waits for the server to finish the drawing queued before
// it: it is read at most once every kEscapeKeymapIntervalMs (from
// CLOCK_MONOTONIC_COARSE), and in between the held state is the last read's,
// moved on by the key events; the queued events are taken at every call. So
// a test may poll this after every batch of its drawing.
int16_t escapeKeyState();
constexpr int kEscapeKeymapIntervalMs = 50;
// The same with the key map read now, for the state read once before the
// tests, when a key may already be down. Presses the event loop handled
// before it (an Escape that closed a dialog) are forgotten, not reported.
int16_t escapeKeyStateFromServer();
// Takes the Escape events already queued for the event loop into the
// state (a press counts as one since the last read) without a request, so
// that an Escape typed into the program's window before a box opened
// neither answers the box nor goes unseen.
void takeQueuedEscapeKeys();
// What one poll of escapeKeyState() costs in clock time, for the layer
// benchmarks (the programs poll after every timed call or iteration,
// outside the work timed): a poll that only takes the queued key events,
// and one that also reads the server's key map, as a poll does at most
// once an interval.
struct EscapePollCost {
    double queueUs = 0, keymapUs = 0;
};
EscapePollCost escapePollCost();


}  // namespace platform

namespace platform {

// While one exists, X protocol errors are counted here instead of printed;
// failed() completes every request made so far and tells whether any failed.
class XErrorTrap {
public:
    XErrorTrap();
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
    bool failed();
    unsigned char lastErrorCode() const;

private:
    XErrorTrap* outer_;
};

}  // namespace platform
