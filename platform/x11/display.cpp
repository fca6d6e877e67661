/*
 * Opens the X connection, hands it to FLTK, and answers questions about its screens, window
 * manager, errors and Escape key. openDisplay() comes first: it sets gDisplay, which the queries
 * here read, and installs the error handlers and the event hook. An X error reaches onXError,
 * which adds it to the active XErrorTrap's count or, with no trap, to the program's running count.
 * Escape events reach one shared held-and-pressed state by two routes, the event loop's hook and
 * direct polling of the queue, and a periodic keymap read corrects the held part.
 */
#include "platform/x11/display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <unistd.h>

#include <vector>

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include "platform/x11/monitors.h"
#include "platform/x11/window.h"

namespace platform {

namespace {

Display* gDisplay = nullptr;
// Errors that arrived outside any trap; trapped ones are expected by the code that set the trap
// and are left out.
unsigned long gErrorCount = 0;
XErrorTrap* gTrap = nullptr;
int gTrapErrors = 0;
unsigned char gTrapLastCode = 0;
KeyCode gEscapeKeycode = 0;
XErrorEvent gFirstError{};

// Only printing stops at this limit; counting goes on, so xErrorCount() stays exact.
constexpr unsigned long kPrintedErrorLimit = 20;

int onXError(Display* display, XErrorEvent* e) {
    if (gTrap) {
        ++gTrapErrors;
        gTrapLastCode = e->error_code;
        return 0;
    }
    ++gErrorCount;
    // Later errors are often consequences of the first, so that one is kept whole for
    // firstXErrorText().
    if (gErrorCount == 1) gFirstError = *e;
    if (gErrorCount <= kPrintedErrorLimit) {
        char text[160];
        XGetErrorText(display, e->error_code, text, sizeof text);
        std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code,
                     e->minor_code, e->resourceid);
        if (gErrorCount == kPrintedErrorLimit) std::fprintf(stderr, "X error: further errors not shown\n");
    }
    return 0;
}

void (*gDisplayLostCleanup)() = nullptr;

[[noreturn]] int onXIOError(Display*) {
    if (void (*cleanup)() = gDisplayLostCleanup) {
        // Cleared before the call, so that a cleanup which touches the dead connection and lands
        // here again goes straight to the exit instead of recursing.
        gDisplayLostCleanup = nullptr;
        cleanup();
    }
    std::fprintf(stderr, "Lost the connection to the X server; the run ends.\n");
    // _exit runs no exit handlers or static destructors, which might still use the dead
    // connection. It does not flush stdio either, so buffered output is written out here.
    std::fflush(nullptr);
    _exit(2);
}

// Sees the Escape key's events that the event loop handles (below, with
// the Escape key state).
int onEventLoopEvent(void* event, void*);

}  // namespace

bool openDisplay() {
    if (gDisplay) return true;
    // Tested before connecting, so that an unset variable and an unreachable server get different
    // messages.
    const char* named = std::getenv("DISPLAY");
    if (!named || !*named) {
        std::fprintf(stderr, "No X display: DISPLAY is not set; set it to a running X server.\n");
        return false;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "Cannot open the X display \"%s\": set DISPLAY to a running X server.\n", named);
        return false;
    }
    // FLTK works on this same connection, so its windows and the queries here share one event
    // queue and one error stream.
    fl_open_display(d);
    gDisplay = d;
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    // Looked up once, since polling compares keycodes. It is 0 when no key carries Escape, and the
    // tests below then match nothing.
    gEscapeKeycode = XKeysymToKeycode(d, XK_Escape);
    Fl::add_system_handler(onEventLoopEvent, nullptr);
    watchTerminationSignals();
    return true;
}

Display* xDisplay() { return gDisplay; }

void setDisplayLostCleanup(void (*cleanup)()) { gDisplayLostCleanup = cleanup; }

void plainTextOnColormappedScreens() {
    // Depths above 8 keep the user's own text settings.
    if (!gDisplay || xDepth() > 8) return;
    // Xft takes its defaults from the display's resources when it first
    // draws: these come before any window exists.
    const char* current = XResourceManagerString(gDisplay);
    std::string resources = current ? current : "";
    // Added at the end because a later entry replaces an earlier one of the same name. The leading
    // newline ends a last line that has no newline of its own.
    resources += "\nXft.render: false\nXft.antialias: false\n";
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources.c_str())) XrmSetDatabase(gDisplay, db);
}
int xScreen() { return DefaultScreen(gDisplay); }
Visual* xVisual() { return DefaultVisual(gDisplay, xScreen()); }
int xDepth() { return DefaultDepth(gDisplay, xScreen()); }

namespace {

// The primary monitor of X screen s, as screenFacts() describes.
MonitorRect primaryMonitor(int s) {
    // Asks in order of preference: the monitor list of RandR 1.5, the outputs and CRTCs of 1.3,
    // then the whole screen. Each step falls through to the next when it yields no monitor.
    const Window root = RootWindow(gDisplay, s);
    const MonitorRect whole{0, 0, DisplayWidth(gDisplay, s), DisplayHeight(gDisplay, s), true};
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(gDisplay, &eventBase, &errorBase) || !XRRQueryVersion(gDisplay, &major, &minor))
        return whole;
    std::vector<MonitorRect> monitors;
    if (major > 1 || minor >= 5) {
        int count = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(gDisplay, root, True, &count)) {
            for (int i = 0; i < count; ++i)
                monitors.push_back({list[i].x, list[i].y, list[i].width, list[i].height, list[i].primary != 0});
            XRRFreeMonitors(list);
        }
        if (!monitors.empty()) return choosePrimaryMonitor(monitors, whole);
    }
    if (major > 1 || minor >= 3) {
        // The "Current" request returns what the server already knows, without the slow probing of
        // the hardware that the plain one may cause.
        if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(gDisplay, root)) {
            const RROutput primary = XRRGetOutputPrimary(gDisplay, root);
            for (int i = 0; i < res->noutput; ++i) {
                XRROutputInfo* out = XRRGetOutputInfo(gDisplay, res, res->outputs[i]);
                if (!out) continue;
                // An output without a CRTC shows nothing, so it has no place on the screen to
                // report.
                if (out->crtc) {
                    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(gDisplay, res, out->crtc)) {
                        monitors.push_back({crtc->x, crtc->y, static_cast<int>(crtc->width),
                                            static_cast<int>(crtc->height), res->outputs[i] == primary});
                        XRRFreeCrtcInfo(crtc);
                    }
                }
                XRRFreeOutputInfo(out);
            }
            XRRFreeScreenResources(res);
        }
    }
    return choosePrimaryMonitor(monitors, whole);
}

}  // namespace

ScreenFacts screenFacts(int screen) {
    ScreenFacts f;
    // A negative number stands for the default screen.
    const int s = screen < 0 ? xScreen() : screen;
    const MonitorRect monitor = primaryMonitor(s);
    f.x = monitor.x;
    f.y = monitor.y;
    f.width = monitor.width;
    f.height = monitor.height;
    f.depth = DefaultDepth(gDisplay, s);
    f.bitsPerPixel = bitsPerPixelOfDepth(f.depth);
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(gDisplay, &eventBase, &errorBase)) {
        if (XRRScreenConfiguration* config = XRRGetScreenInfo(gDisplay, RootWindow(gDisplay, s))) {
            f.refreshHz = XRRConfigCurrentRate(config);
            XRRFreeScreenConfigInfo(config);
        }
    }
    return f;
}

int xBitsPerPixel() { return bitsPerPixelOfDepth(xDepth()); }

int bitsPerPixelOfDepth(int depth) {
    // The depth itself is the answer when the server lists no format for it. The two often differ:
    // depth 24 is commonly stored in 32 bits per pixel.
    int bits = depth, count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(gDisplay, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
        XFree(formats);
    }
    return bits;
}

bool windowManagerRunning() {
    const Window root = RootWindow(gDisplay, xScreen());
    const Atom check = XInternAtom(gDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    auto supportingWindow = [&](Window w) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window found = None;
        XErrorTrap trap;  // the window named may be gone
        if (XGetWindowProperty(gDisplay, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            type == XA_WINDOW && format == 32 && count == 1)
            found = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        // The round trip in failed() brings in the error for a window that has vanished, which
        // then counts as no window.
        if (trap.failed()) found = None;
        return found;
    };
    // The window manager's own window names itself, which tells a live one
    // from a property left behind by one that has gone.
    const Window w = supportingWindow(root);
    return w != None && supportingWindow(w) == w;
}

unsigned long xErrorCount() { return gErrorCount; }

void syncDisplay() {
    // After this round trip the errors of all requests sent so far have reached onXError, so the
    // count is up to date.
    if (gDisplay) XSync(gDisplay, False);
}

std::string firstXErrorText() {
    if (gErrorCount == 0 || !gDisplay) return {};
    const XErrorEvent& e = gFirstError;
    char error[160] = "";
    XGetErrorText(gDisplay, e.error_code, error, sizeof error);
    // A core request's name comes from Xlib's database; an extension's is
    // its name and minor number, found from its major opcode.
    char request[96] = "";
    char number[16];
    std::snprintf(number, sizeof number, "%d", e.request_code);
    // Core requests have major opcodes below 128; extensions are given theirs from 128 up when the
    // server starts.
    if (e.request_code < 128) {
        XGetErrorDatabaseText(gDisplay, "XRequest", number, "", request, sizeof request);
    } else {
        int count = 0;
        if (char** names = XListExtensions(gDisplay, &count)) {
            for (int i = 0; i < count && !request[0]; ++i) {
                int major = 0, event = 0, err = 0;
                if (XQueryExtension(gDisplay, names[i], &major, &event, &err) && major == e.request_code) {
                    char key[96];
                    std::snprintf(key, sizeof key, "%s.%d", names[i], e.minor_code);
                    // The key doubles as the default text, so a request the database does not know
                    // still appears as, say, "MIT-SHM.3".
                    XGetErrorDatabaseText(gDisplay, "XRequest", key, key, request, sizeof request);
                }
            }
            XFreeExtensionList(names);
        }
    }
    char text[280];
    if (request[0])
        std::snprintf(text, sizeof text, "%s in %s", error, request);
    else
        std::snprintf(text, sizeof text, "%s in request %d.%d", error, e.request_code, e.minor_code);
    return text;
}

namespace {

bool gEscapeHeld = false;
// Kept apart from gEscapeHeld so that a tap begun and ended between two polls is still reported.
bool gEscapePressed = false;  // a press seen since the state was last taken
uint64_t gKeymapReadAt = 0;   // CLOCK_MONOTONIC_COARSE nanoseconds
bool gKeymapEverRead = false;

constexpr uint64_t kKeymapInterval = uint64_t{kEscapeKeymapIntervalMs} * 1'000'000;

// The coarse clock is read from memory the kernel keeps, without a system
// call, and its few milliseconds of resolution are plenty for the interval.
uint64_t coarseNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(t.tv_nsec);
}

bool isEscapeKeyEvent(const XEvent* e) {
    // The keycode is tested for 0 first, so an unmapped Escape never matches.
    return (e->type == KeyPress || e->type == KeyRelease) && gEscapeKeycode && e->xkey.keycode == gEscapeKeycode;
}

void noteEscapeEvent(const XEvent* e) {
    gEscapeHeld = e->type == KeyPress;
    // A release leaves the pressed mark standing; only taking the state clears it.
    gEscapePressed = gEscapePressed || gEscapeHeld;
}

// Sees every event the event loop handles, before FLTK does; the Escape
// key's events go on to FLTK as well.
int onEventLoopEvent(void* event, void*) {
    const XEvent* e = static_cast<const XEvent*>(event);
    if (isEscapeKeyEvent(e)) noteEscapeEvent(e);
    return 0;
}

// Takes every Escape press and release that has reached the client, without
// a round trip.
void takeQueuedEscapeEvents() {
    XEvent ev;
    // Events that do not match stay in the queue, in order, for the event loop. Xlib forbids
    // calling it from inside this predicate, which therefore only reads the event.
    auto isEscape = [](Display*, XEvent* e, XPointer) -> Bool { return isEscapeKeyEvent(e); };
    while (XCheckIfEvent(gDisplay, &ev, isEscape, nullptr)) noteEscapeEvent(&ev);
}

void readKeymap(uint64_t now) {
    takeQueuedEscapeEvents();
    char keys[32];
    XQueryKeymap(gDisplay, keys);
    // The events the server sent before its reply arrive during the round
    // trip: their presses count now, so that a key the map shows held
    // leaves no press behind for the event loop (or a box) to take later.
    // The map is newer than any of them and says whether the key is held.
    takeQueuedEscapeEvents();
    // The map has one bit per keycode, lowest bit first: keycode 9 is bit 1 of byte 1, mask 0x02.
    // This overrides what the events said, which matters when a press or release went to another
    // client's window.
    gEscapeHeld = gEscapeKeycode && (keys[gEscapeKeycode / 8] & (1 << (gEscapeKeycode % 8)));
    gKeymapReadAt = now;
    gKeymapEverRead = true;
}

int16_t takeEscapeState() {
    // The high bit means held now, the low bit pressed since the last take. A new press still held
    // gives 0x8001, a finished tap gives 1, and a key held since an earlier take gives 0x8000,
    // which is negative as int16_t.
    const int16_t state = static_cast<int16_t>((gEscapeHeld ? 0x8000 : 0) | (gEscapePressed ? 1 : 0));
    gEscapePressed = false;
    return state;
}

}  // namespace

int16_t escapeKeyState() {
    if (!gDisplay) return 0;
    takeQueuedEscapeEvents();
    const uint64_t now = coarseNanoseconds();
    // Between keymap reads a poll costs no round trip. The flag forces the read on the first call,
    // when gKeymapReadAt means nothing yet.
    if (!gKeymapEverRead || now - gKeymapReadAt >= kKeymapInterval) readKeymap(now);
    return takeEscapeState();
}

EscapePollCost escapePollCost() {
    // Measuring uses the real polling functions, so it also consumes Escape presses that arrive
    // meanwhile.
    constexpr int kPolls = 2000, kKeymapReads = 200;
    using Clock = std::chrono::steady_clock;
    const auto microseconds = [](Clock::duration d, int count) {
        return std::chrono::duration<double, std::micro>(d).count() / count;
    };
    EscapePollCost cost;
    escapeKeyStateFromServer();  // the polls below fall within the interval
    auto start = Clock::now();
    for (int i = 0; i < kPolls; ++i) escapeKeyState();
    cost.queueUs = microseconds(Clock::now() - start, kPolls);
    start = Clock::now();
    for (int i = 0; i < kKeymapReads; ++i) escapeKeyStateFromServer();
    cost.keymapUs = microseconds(Clock::now() - start, kKeymapReads);
    return cost;
}

int16_t escapeKeyStateFromServer() {
    if (!gDisplay) return 0;
    readKeymap(coarseNanoseconds());
    // Drops presses gathered so far, so the result is 0x8000 or 0 and the next poll does not
    // report an old press.
    gEscapePressed = false;
    return takeEscapeState();
}

void takeQueuedEscapeKeys() {
    // Moves the events into the shared state without clearing it, so the next escapeKeyState()
    // still reports the press.
    if (gDisplay) takeQueuedEscapeEvents();
}

XErrorTrap::XErrorTrap() : outer_(gTrap) {
    // Nested traps share one count, which only the outermost resets. An error caught by an inner
    // trap therefore also makes failed() true for the outer one.
    if (!outer_) {
        XSync(gDisplay, False);  // errors of earlier requests are not ours
        gTrapErrors = 0;
    }
    gTrap = this;
}

XErrorTrap::~XErrorTrap() {
    // Errors arrive asynchronously, so those of the trapped requests are awaited before the outer
    // trap, or none, takes over. Traps must end in the reverse order of their making.
    XSync(gDisplay, False);
    gTrap = outer_;
}

bool XErrorTrap::failed() {
    XSync(gDisplay, False);
    return gTrapErrors != 0;
}

// Meaningful only after failed() has returned true, since a new trap does not reset the code.
unsigned char XErrorTrap::lastErrorCode() const { return gTrapLastCode; }

}  // namespace platform

namespace platform {

namespace {

// Up to want 32-bit CARDINAL values of a root window property.
std::vector<long> cardinals(Window root, const char* name, long want) {
    std::vector<long> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(gDisplay, root, XInternAtom(gDisplay, name, False), 0, want, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        // Xlib hands over 32-bit property items as longs, even where a long has 64 bits. The
        // result is empty for a missing or differently typed property, and may be shorter than
        // asked.
        const long* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
}

}  // namespace

AreaRect freeAreaOfMonitor(int screen) {
    const ScreenFacts monitor = screenFacts(screen);
    AreaRect area{monitor.x, monitor.y, monitor.width, monitor.height};
    if (!gDisplay || !windowManagerRunning()) return area;
    const Window root = RootWindow(gDisplay, screen < 0 ? xScreen() : screen);
    const std::vector<long> current = cardinals(root, "_NET_CURRENT_DESKTOP", 1);
    const long desktop = current.empty() ? 0 : current[0];
    // The property holds x, y, width and height for each desktop in turn. For desktop 2 this asks
    // for 12 values and uses those from index 8.
    const std::vector<long> work = cardinals(root, "_NET_WORKAREA", 4 * (desktop + 1));
    if (work.size() < static_cast<size_t>(4 * (desktop + 1))) return area;
    const long* w = &work[4 * desktop];
    // The work area may span several monitors, so it is cut to this one. A 1920x1080 monitor at
    // 0,0 and a work area of 3840x1050 at 0,30 give 1920x1050 at 0,30.
    const long left = std::max<long>(area.x, w[0]), top = std::max<long>(area.y, w[1]);
    const long right = std::min<long>(area.x + area.width, w[0] + w[2]);
    const long bottom = std::min<long>(area.y + area.height, w[1] + w[3]);
    // A work area that misses this monitor altogether leaves the whole monitor as the answer.
    if (right <= left || bottom <= top) return area;
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

}  // namespace platform
