/*
 * Builds a JSON description of the X display by querying the server through Xlib and RandR.
 * displaySetup drives the work: it holds one QuietXErrors for its whole run, then collects the
 * connection facts, the monitors with their refresh rates, and finally the window manager and
 * compositor. The helpers that read window properties take that same guard and ask it whether
 * their requests failed, while the RandR helpers share a resources object that their caller
 * fetches and frees. The server kind also decides whether windows count as redirected.
 */
#include "platform/x11/run_record_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace support {

namespace {

// Catches the X errors of the queries below (a property read on a window
// that has gone), so the program's own handler never sees them.
int xErrorsSeen = 0;
// Returning is enough to go on after an error, since Xlib ignores the value; its default handler
// would end the program.
int countXError(Display*, XErrorEvent*) {
    ++xErrorsSeen;
    return 0;
}

// Xlib keeps one error handler for the whole process and the count is a global, so two of these
// must not overlap: an inner one would clear the errors counted for the outer one.
class QuietXErrors {
public:
    explicit QuietXErrors(Display* display) : display_(display) {
        // Errors arrive asynchronously. Waiting here first delivers those of earlier requests to
        // the old handler, so they are not counted as ours.
        XSync(display_, False);
        previous_ = XSetErrorHandler(countXError);
        xErrorsSeen = 0;
    }
    ~QuietXErrors() {
        // Errors of requests still on their way must arrive while countXError is installed;
        // restoring first would pass them to the program's handler.
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    // True when a request since the last call failed.
    bool failed() {
        XSync(display_, False);
        const bool any = xErrorsSeen != 0;
        xErrorsSeen = 0;
        return any;
    }

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

// A WINDOW property's first value, or None.
Window windowProperty(Display* display, Window window, Atom property, QuietXErrors& errors) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window result = None;
    // The length 1 is in 32-bit units, enough for one window id. Asking for XA_WINDOW makes a
    // property of another type come back without its value, which the type test then rejects.
    const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                          &after, &data);
    // failed() stands first so that it runs, and clears the count, even when the status is bad.
    // Xlib returns format 32 items as longs, 8 bytes each on 64-bit systems, hence the cast to
    // unsigned long.
    if (!errors.failed() && status == Success && type == XA_WINDOW && format == 32 && count == 1 && data)
        result = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    // Xlib may hand over a buffer that the tests above rejected, so freeing depends on the pointer
    // alone.
    if (data) XFree(data);
    return result;
}

// A window's name: _NET_WM_NAME (UTF-8), else WM_NAME; empty when none.
std::string windowName(Display* display, Window window, QuietXErrors& errors) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    const int status =
        XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &count, &after, &data);
    // With format 8 the count is in bytes. The 256 requested units are 32 bits each, so at most
    // 1024 bytes of the name are read.
    if (!errors.failed() && status == Success && type == utf8 && format == 8 && data)
        name.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    if (!name.empty()) return name;
    XTextProperty text{};
    // Text whose format is not 8 is passed over and the name stays empty, which displaySetup
    // records as "unnamed".
    if (XGetWMName(display, window, &text) && !errors.failed() && text.value && text.format == 8)
        name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    if (text.value) XFree(text.value);
    return name;
}

// Depth counts the significant bits of a pixel, while images may store it in a wider unit: a
// format entry with depth 24 and 32 bits per pixel gives 32.
int bitsPerPixelOfDepth(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    // The depth itself is the answer when the server lists no format for it.
    int bits = depth;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    return bits;
}

bool hasRandr15(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor)) return false;
    // The monitor requests came with RandR 1.5: 1.4 gives false, 1.5 and 2.0 give true.
    return major > 1 || (major == 1 && minor >= 5);
}

// Refresh rate of a CRTC's current mode in Hz; 0 when the mode has no timings.
double crtcRefresh(Display* display, XRRScreenResources* resources, RRCrtc crtc) {
    // An output that is switched off has no CRTC, so None is an ordinary input here.
    if (!resources || crtc == None) return 0;
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc);
    double hz = 0;
    if (info) {
        for (int m = 0; m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            // The CRTC gives only a mode id; the timings are in the screen's mode list. A CRTC
            // without a mode matches nothing and leaves 0, and skipping zero totals avoids a
            // division by zero.
            if (mode.id != info->mode || mode.hTotal == 0 || mode.vTotal == 0) continue;
            // The totals include blanking, so a dot clock of 148500000 with 2200 by 1125 gives 60
            // Hz. It is a double because halving 1125 for an interlaced mode must keep 562.5.
            double vTotal = mode.vTotal;
            // Double scan sends each line twice, which halves the rate; interlacing sends half the
            // lines per field, so the result is the field rate.
            if (mode.modeFlags & RR_DoubleScan) vTotal *= 2;
            if (mode.modeFlags & RR_Interlace) vTotal /= 2;
            hz = static_cast<double>(mode.dotClock) / (mode.hTotal * vTotal);
        }
        XRRFreeCrtcInfo(info);
    }
    return hz;
}

// Keeps two decimals, so 59.951 becomes 59.95; an unknown rate becomes JSON null instead of 0.
nlohmann::json rounded(double hz) {
    if (hz <= 0) return nullptr;
    return std::round(hz * 100) / 100;
}

// Whether every output of the screen is a virtual one: no physical size and
// no mode with timings (what Xvfb's single "screen" output looks like).
bool onlyVirtualOutputs(Display* display, XRRScreenResources* resources, int& outputs) {
    outputs = resources ? resources->noutput : 0;
    // Having no outputs, or no resources to read, counts as virtual too.
    if (!resources || resources->noutput == 0) return true;
    for (int o = 0; o < resources->noutput; ++o) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[o]);
        if (!info) continue;
        const bool physical = info->mm_width != 0 || info->mm_height != 0;
        XRRFreeOutputInfo(info);
        if (physical) return false;
    }
    // A missing physical size is not enough: one mode with a dot clock anywhere in the screen's
    // list makes the answer false.
    for (int m = 0; m < resources->nmode; ++m)
        if (resources->modes[m].dotClock != 0) return false;
    return true;
}

// Whether an output of the screen is one of Xwayland's: Xwayland servers
// older than the XWAYLAND extension (22.1, Debian 12's, is one) name each
// output "XWAYLAND" and a number.
bool hasXwaylandOutput(Display* display, XRRScreenResources* resources) {
    if (!resources) return false;
    for (int o = 0; o < resources->noutput; ++o) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[o]);
        if (!info) continue;
        // Comparing 8 characters accepts any suffix, such as "XWAYLAND0". The result is taken
        // before the free because the name belongs to info.
        const bool xwayland = info->name && std::strncmp(info->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(info);
        if (xwayland) return true;
    }
    return false;
}

}  // namespace

std::string vendorReleaseText(std::string_view vendor, long release) {
    char text[48];
    // Smaller numbers would give a major version of 0, so they are printed unchanged, as are those
    // of other vendors.
    if (vendor.find("X.Org") != std::string_view::npos && release >= 10000000) {
        // The decimal digits are split from the left: 12013000 gives major 1, 120 % 100 = 20,
        // 12013 % 100 = 13 and snapshot 0, so the text is "1.20.13".
        const long major = release / 10000000, minor = release / 100000 % 100, patch = release / 1000 % 100,
                   snap = release % 1000;
        if (snap) std::snprintf(text, sizeof text, "%ld.%ld.%ld.%ld", major, minor, patch, snap);
        else std::snprintf(text, sizeof text, "%ld.%ld.%ld", major, minor, patch);
    } else {
        std::snprintf(text, sizeof text, "%ld", release);
    }
    return text;
}

// The result is a string literal, so callers must not free it and should compare its text, not its
// pointer.
const char* displayServerKind(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) return "Xwayland";
    const char* vendor = ServerVendor(display);
    if (vendor && std::strstr(vendor, "Xvfb")) return "Xvfb";
    int event2 = 0, error2 = 0;
    if (!XRRQueryExtension(display, &event2, &error2)) return "Xorg";
    // The Current variant returns what the server already knows and does not make it probe the
    // hardware for changes.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    int outputs = 0;
    const char* kind = "Xorg";
    // The name test must come before the virtual one, or an Xwayland output without size and
    // timings would be reported as Xvfb.
    if (hasXwaylandOutput(display, resources)) kind = "Xwayland";
    else if (onlyVirtualOutputs(display, resources, outputs)) kind = "Xvfb";
    if (resources) XRRFreeScreenResources(resources);
    return kind;
}

bool windowsRedirected(Display* display, int screen) {
    if (std::strcmp(displayServerKind(display), "Xwayland") == 0) return true;
    // Each screen has a selection of its own: screen 0 uses "_NET_WM_CM_S0". An owner of None
    // means that no compositing manager has claimed it.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
}

nlohmann::json displaySetup(Display* display) {
    nlohmann::json out = nlohmann::json::object();
    if (!display) return out;
    // Must precede the first request and live until the return, because the window reads below may
    // name windows that are already gone.
    QuietXErrors errors(display);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const char* vendor = ServerVendor(display);
    out["server"] = displayServerKind(display);
    out["vendor"] = vendor ? vendor : "";
    out["release"] = vendorReleaseText(vendor ? vendor : "", VendorRelease(display));
    out["protocol"] = std::to_string(ProtocolVersion(display)) + "." + std::to_string(ProtocolRevision(display));
    if (const char* name = DisplayString(display)) out["name"] = name;
    out["screens"] = ScreenCount(display);
    out["screen"] = {
        {"number", screen},
        {"width", DisplayWidth(display, screen)},
        {"height", DisplayHeight(display, screen)},
        {"width_mm", DisplayWidthMM(display, screen)},
        {"height_mm", DisplayHeightMM(display, screen)},
    };
    const int depth = DefaultDepth(display, screen);
    out["depth"] = depth;
    out["bits_per_pixel"] = bitsPerPixelOfDepth(display, depth);

    // Monitors and the refresh rate of each one's first output.
    nlohmann::json monitors = nlohmann::json::array();
    nlohmann::json refresh = nullptr;
    // Without RandR 1.5 the monitors stay an empty array and the refresh rate stays null.
    if (hasRandr15(display)) {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        int count = 0;
        // True asks for active monitors only.
        XRRMonitorInfo* list = XRRGetMonitors(display, root, True, &count);
        for (int i = 0; i < count; ++i) {
            const XRRMonitorInfo& m = list[i];
            char* name = m.name != None ? XGetAtomName(display, m.name) : nullptr;
            double hz = 0;
            // A monitor can span several outputs, and the first one stands for all of them. With
            // no output the rate stays 0 and is stored as null.
            if (resources && m.noutput > 0) {
                XRROutputInfo* output = XRRGetOutputInfo(display, resources, m.outputs[0]);
                if (output) {
                    hz = crtcRefresh(display, resources, output->crtc);
                    XRRFreeOutputInfo(output);
                }
            }
            monitors.push_back({
                {"name", name ? name : ""},
                {"primary", m.primary != 0},
                {"x", m.x},
                {"y", m.y},
                {"width", m.width},
                {"height", m.height},
                {"width_mm", m.mwidth},
                {"height_mm", m.mheight},
                {"refresh_hz", rounded(hz)},
            });
            if (name) XFree(name);
            // The first monitor's rate is provisional and a primary one replaces it: 60 Hz first
            // and a primary at 144 Hz second gives 144.
            if (m.primary || (i == 0 && refresh.is_null())) refresh = rounded(hz);
        }
        if (list) XRRFreeMonitors(list);
        if (resources) XRRFreeScreenResources(resources);
    }
    out["monitors"] = monitors;
    out["refresh_hz"] = refresh;

    // Window manager: the root names a check window, which names itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window wmWindow = windowProperty(display, root, check, errors);
    // The root's property can outlive the window manager that set it. Requiring the named window
    // to point back at itself rejects such a leftover, even if the id now belongs to another
    // window.
    if (wmWindow != None && windowProperty(display, wmWindow, check, errors) == wmWindow) {
        const std::string name = windowName(display, wmWindow, errors);
        // "unnamed" means a window manager is running but gives no name; null is kept for when
        // none was found.
        out["window_manager"] = name.empty() ? nlohmann::json("unnamed") : nlohmann::json(name);
    } else {
        out["window_manager"] = nullptr;
    }

    // Compositor: whoever owns the compositing-manager selection of the screen.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(screen);
    // The owner is a window of the compositor, so its name is read in the same way as the window
    // manager's.
    const Window owner = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
    if (owner != None) {
        const std::string name = windowName(display, owner, errors);
        out["compositor"] = name.empty() ? nlohmann::json("unnamed") : nlohmann::json(name);
    } else {
        out["compositor"] = nullptr;
    }
    // Redirected windows get all their drawing even where another window
    // covers them, so a covered test there is still a result.
    out["windows_redirected"] = windowsRedirected(display, screen);
    return out;
}

}  // namespace support
