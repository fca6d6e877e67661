// Another client of the test's X server, for tests of what a program does
// when something outside it acts: a window mapped over the program's (as a
// lock screen or a notification is), and a request of the program's own
// connection that the server refuses.
#pragma once
#include <X11/Xlib.h>

#include "platform/x11/display.h"

namespace platform::testing {

// An override-redirect window of a connection of its own, mapped raised at
// (x, y) until it goes; valid() is false when no connection could be made.
class CoverWindow {
public:
    CoverWindow(int x, int y, int width, int height) : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        const Window cover = XCreateWindow(display_, DefaultRootWindow(display_), x, y, width, height, 0,
                                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attrs);
        XMapRaised(display_, cover);
        XSync(display_, False);
    }
    ~CoverWindow() {
        if (display_) XCloseDisplay(display_);
    }
    CoverWindow(const CoverWindow&) = delete;
    CoverWindow& operator=(const CoverWindow&) = delete;
    bool valid() const { return display_ != nullptr; }

private:
    Display* display_;
};

// Sends, on the layer's connection, a request that fails (freeing a pixmap
// that does not exist); the error reaches the program only later.
inline void sendAFailingRequest() {
    XFreePixmap(xDisplay(), 1);
    XFlush(xDisplay());
}

}  // namespace platform::testing
