#include "platform/x11/display.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

namespace platform {

namespace {

Display* gDisplay = nullptr;
unsigned long gErrorCount = 0;
XErrorTrap* gTrap = nullptr;
int gTrapErrors = 0;
unsigned char gTrapLastCode = 0;
KeyCode gEscapeKeycode = 0;

constexpr unsigned long kPrintedErrorLimit = 20;

int onXError(Display* display, XErrorEvent* e) {
    if (gTrap) {
        ++gTrapErrors;
        gTrapLastCode = e->error_code;
        return 0;
    }
    ++gErrorCount;
    if (gErrorCount <= kPrintedErrorLimit) {
        char text[160];
        XGetErrorText(display, e->error_code, text, sizeof text);
        std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code,
                     e->minor_code, e->resourceid);
        if (gErrorCount == kPrintedErrorLimit) std::fprintf(stderr, "X error: further errors not shown\n");
    }
    return 0;
}

[[noreturn]] int onXIOError(Display*) {
    std::fprintf(stderr, "Lost the connection to the X server; the run ends.\n");
    std::fflush(nullptr);
    _exit(2);
}

}  // namespace

bool openDisplay() {
    if (gDisplay) return true;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        const char* name = XDisplayName(nullptr);
        std::fprintf(stderr, "Cannot open the X display \"%s\": set DISPLAY to a running X server.\n",
                     name ? name : "");
        return false;
    }
    fl_open_display(d);
    gDisplay = d;
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    gEscapeKeycode = XKeysymToKeycode(d, XK_Escape);
    return true;
}

Display* xDisplay() { return gDisplay; }
int xScreen() { return DefaultScreen(gDisplay); }
Visual* xVisual() { return DefaultVisual(gDisplay, xScreen()); }
int xDepth() { return DefaultDepth(gDisplay, xScreen()); }

ScreenFacts screenFacts() {
    ScreenFacts f;
    const int s = xScreen();
    f.width = DisplayWidth(gDisplay, s);
    f.height = DisplayHeight(gDisplay, s);
    f.depth = DefaultDepth(gDisplay, s);
    f.bitsPerPixel = xBitsPerPixel();
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(gDisplay, &eventBase, &errorBase)) {
        if (XRRScreenConfiguration* config = XRRGetScreenInfo(gDisplay, RootWindow(gDisplay, s))) {
            f.refreshHz = XRRConfigCurrentRate(config);
            XRRFreeScreenConfigInfo(config);
        }
    }
    return f;
}

int xBitsPerPixel() {
    const int depth = xDepth();
    int bits = depth, count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(gDisplay, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
        XFree(formats);
    }
    return bits;
}

unsigned long xErrorCount() { return gErrorCount; }

namespace {

bool gEscapeHeld = false;

// Takes every Escape press and release that has reached the client, without
// a round trip, and keeps the held state from them; true when a press was
// among them.
bool takeEscapeEvents() {
    XEvent ev;
    auto isEscape = [](Display*, XEvent* e, XPointer) -> Bool {
        return (e->type == KeyPress || e->type == KeyRelease) && e->xkey.keycode == gEscapeKeycode;
    };
    bool pressed = false;
    while (XCheckIfEvent(gDisplay, &ev, isEscape, nullptr)) {
        gEscapeHeld = ev.type == KeyPress;
        pressed = pressed || gEscapeHeld;
    }
    return pressed;
}

int16_t escapeBits(bool pressed) { return static_cast<int16_t>((gEscapeHeld ? 0x8000 : 0) | (pressed ? 1 : 0)); }

}  // namespace

int16_t escapeKeyState() { return escapeBits(takeEscapeEvents()); }

int16_t escapeKeyStateFromServer() {
    const bool pressed = takeEscapeEvents();
    char keys[32];
    XQueryKeymap(gDisplay, keys);
    gEscapeHeld = gEscapeKeycode && (keys[gEscapeKeycode / 8] & (1 << (gEscapeKeycode % 8)));
    return escapeBits(pressed);
}

XErrorTrap::XErrorTrap() : outer_(gTrap) {
    if (!outer_) {
        XSync(gDisplay, False);  // errors of earlier requests are not ours
        gTrapErrors = 0;
    }
    gTrap = this;
}

XErrorTrap::~XErrorTrap() {
    XSync(gDisplay, False);
    gTrap = outer_;
}

bool XErrorTrap::failed() {
    XSync(gDisplay, False);
    return gTrapErrors != 0;
}

unsigned char XErrorTrap::lastErrorCode() const { return gTrapLastCode; }

}  // namespace platform
