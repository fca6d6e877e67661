// Test tool: stands for a lock screen, a notification or a full-screen
// video over a running program: an override-redirect window (no window
// manager places or frames it) over a rectangle of the screen, raised
// again every 100 ms so that it stays on top, until the tool is killed.
//   x-cover X Y WIDTH HEIGHT
// Prints "covering" on standard output once the window is on screen.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <X11/Xlib.h>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: x-cover X Y WIDTH HEIGHT\n");
        return 64;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    if (w <= 0 || h <= 0) {
        std::fprintf(stderr, "x-cover: the width and height must be above 0\n");
        return 64;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "x-cover: cannot open display\n");
        return 69;
    }
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = 0x808080;
    const Window cover = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w),
                                       static_cast<unsigned>(h), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attrs);
    XStoreName(d, cover, "x-cover");
    XMapRaised(d, cover);
    XSync(d, False);
    std::puts("covering");
    std::fflush(stdout);
    const timespec pause{0, 100 * 1000 * 1000};
    for (;;) {
        nanosleep(&pause, nullptr);
        XRaiseWindow(d, cover);
        XSync(d, False);
    }
}
