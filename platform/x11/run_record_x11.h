// The display part of a run record's setup, read from the X server the run
// used: the server's kind (Xorg, Xwayland, Xvfb), vendor and release, the
// screen and its monitors, depth and bits per pixel, refresh rate, the
// window manager and the compositor when there is one. It is the X11
// layer's part of support/run_record.h and keeps that file's namespace.
#pragma once
#include <string_view>

#include <X11/Xlib.h>
#include <nlohmann/json.hpp>

namespace support {

// "Xwayland" when the server has the XWAYLAND extension or, as older
// Xwayland servers without it do, names its RandR outputs "XWAYLAND<n>";
// "Xvfb" when its vendor names Xvfb, it has no RandR outputs, or its only
// outputs are virtual ones (no physical size, modes without timings); else
// "Xorg".
const char* displayServerKind(Display* display);

// X.Org's vendor release number 12101007 as "1.21.1.7" (major, minor, patch
// and, when not 0, the snapshot); other vendors' numbers as they are.
std::string vendorReleaseText(std::string_view vendor, long release);

// Whether the windows of the screen are redirected into pixmaps that a
// compositor puts on screen: an Xwayland server, or a compositing manager
// owning _NET_WM_CM_S<screen>. The server then draws every request into the
// window's pixmap, so a window covered by another one still gets all its
// drawing; on a server that draws to the screen directly it skips what is
// not on view.
bool windowsRedirected(Display* display, int screen);

// The whole display object for RunRecord::setSetup("display", ...). Never
// fails: what the server does not say is left out or null. X errors while
// reading (a window manager's check window that has gone) are caught here
// and do not reach the program's error handler.
nlohmann::json displaySetup(Display* display);

}  // namespace support
