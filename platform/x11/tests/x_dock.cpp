// Test tool: a desktop panel. Maps a dock window along the top or bottom
// edge of the screen, THICKNESS pixels high from x = X, WIDTH pixels wide,
// that reserves that strip (_NET_WM_STRUT_PARTIAL) as a taskbar does, so a
// window manager keeps its ordinary windows out of it. Prints "ready" once
// the window is on screen, then stays until it is killed.
//   x-dock top|bottom X WIDTH THICKNESS
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(int argc, char** argv) {
    const bool top = argc == 5 && std::strcmp(argv[1], "top") == 0;
    if (argc != 5 || (!top && std::strcmp(argv[1], "bottom") != 0)) {
        std::fprintf(stderr, "usage: x-dock top|bottom X WIDTH THICKNESS\n");
        return 64;
    }
    const int x = std::atoi(argv[2]), width = std::atoi(argv[3]), thickness = std::atoi(argv[4]);
    if (x < 0 || width < 1 || thickness < 1) {
        std::fprintf(stderr, "x-dock: bad geometry\n");
        return 64;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x-dock: cannot open display\n");
        return 69;
    }
    const int screen = DefaultScreen(d);
    const int y = top ? 0 : DisplayHeight(d, screen) - thickness;
    XSetWindowAttributes attrs{};
    attrs.background_pixel = WhitePixel(d, screen);
    attrs.event_mask = StructureNotifyMask;
    const Window w = XCreateWindow(d, RootWindow(d, screen), x, y, width, thickness, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel | CWEventMask, &attrs);
    XStoreName(d, w, "x-dock");
    XSizeHints hints{};
    hints.flags = PPosition | PSize;
    hints.x = x;
    hints.y = y;
    hints.width = width;
    hints.height = thickness;
    XSetWMNormalHints(d, w, &hints);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom, then the start and end of each edge's strip.
    long strut[12] = {};
    if (top) {
        strut[2] = thickness;
        strut[8] = x;
        strut[9] = x + width - 1;
    } else {
        strut[3] = thickness;
        strut[10] = x;
        strut[11] = x + width - 1;
    }
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    // A window manager that is still starting can drop the map request:
    // it is asked again every 200 ms until the window is on screen.
    XMapWindow(d, w);
    XFlush(d);
    for (bool mapped = false; !mapped;) {
        while (!mapped && XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            mapped = e.type == MapNotify;
        }
        if (mapped) break;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        if (poll(&fd, 1, 200) == 0) {
            XMapWindow(d, w);
            XFlush(d);
        }
    }
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) pause();
}
