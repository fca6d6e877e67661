// The display part of the run record against the X server of the test
// (scripts/with-xvfb starts one and sets DISPLAY).
// GoogleTest first: Xlib's macros (None, Bool) would break its headers.
#include <gtest/gtest.h>

#include "platform/x11/run_record_x11.h"

#include <X11/Xatom.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace support {
namespace {

using nlohmann::json;

class DisplaySetup : public testing::Test {
protected:
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X server (run under scripts/with-xvfb)";
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }
    // Runs a shell command against the same server.
    static void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    Display* display = nullptr;
};

TEST_F(DisplaySetup, XvfbScreenAndOneMonitor) {
    const json d = displaySetup(display);
    EXPECT_EQ(d["server"], "Xvfb");
    EXPECT_EQ(d["vendor"], ServerVendor(display));
    // X.Org releases read as dotted versions, as xdpyinfo prints them.
    EXPECT_EQ(vendorReleaseText("The X.Org Foundation", 12101007), "1.21.1.7");
    EXPECT_EQ(vendorReleaseText("The X.Org Foundation", 12100000), "1.21.0");
    EXPECT_EQ(vendorReleaseText("The X.Org Foundation", 12013001), "1.20.13.1");
    EXPECT_EQ(vendorReleaseText("Other vendor", 4711), "4711");
    EXPECT_EQ(d["release"], vendorReleaseText(ServerVendor(display), VendorRelease(display)));
    EXPECT_EQ(d["screen"]["width"], DisplayWidth(display, 0));
    EXPECT_EQ(d["screen"]["height"], DisplayHeight(display, 0));
    ASSERT_EQ(d["monitors"].size(), 1u);
    EXPECT_EQ(d["monitors"][0]["width"], DisplayWidth(display, 0));
    EXPECT_EQ(d["monitors"][0]["x"], 0);
    // Xvfb's modes carry no timings: the refresh rate is unknown, not 0.
    EXPECT_TRUE(d["refresh_hz"].is_null());
    EXPECT_TRUE(d["window_manager"].is_null());
    EXPECT_TRUE(d["compositor"].is_null());
    EXPECT_EQ(d["windows_redirected"], false);
}

// Run under scripts/with-xwayland (which sets SUITE_WESTON_PID): the server
// is known as Xwayland also where it lacks the XWAYLAND extension, and its
// one output is the screen, with the refresh rate of its mode.
TEST_F(DisplaySetup, XwaylandScreenAndItsOutput) {
    if (!std::getenv("SUITE_WESTON_PID")) GTEST_SKIP() << "not on an XWayland desktop";
    const json d = displaySetup(display);
    EXPECT_EQ(d["server"], "Xwayland");
    ASSERT_EQ(d["monitors"].size(), 1u) << d.dump();
    EXPECT_EQ(d["monitors"][0]["width"], DisplayWidth(display, 0));
    EXPECT_EQ(d["monitors"][0]["height"], DisplayHeight(display, 0));
    EXPECT_TRUE(d["monitors"][0]["refresh_hz"].is_number()) << d.dump();
    EXPECT_EQ(d["refresh_hz"], d["monitors"][0]["refresh_hz"]);
    // Xwayland redirects every window: covering one does not skip drawing.
    EXPECT_EQ(d["windows_redirected"], true);
}

TEST_F(DisplaySetup, DepthAndBitsPerPixel) {
    const json d = displaySetup(display);
    const int depth = DefaultDepth(display, 0);
    EXPECT_EQ(d["depth"], depth);
    EXPECT_EQ(d["bits_per_pixel"], depth == 24 ? 32 : depth);
}

TEST_F(DisplaySetup, ScreenSplitIntoTwoMonitors) {
    const int w = DisplayWidth(display, 0), h = DisplayHeight(display, 0);
    const std::string half = std::to_string(w / 2);
    run("xrandr --setmonitor left " + half + "/100x" + std::to_string(h) + "/150+0+0 screen");
    run("xrandr --setmonitor right " + half + "/100x" + std::to_string(h) + "/150+" + half + "+0 none");
    const json d = displaySetup(display);
    run("xrandr --delmonitor left && xrandr --delmonitor right");
    ASSERT_EQ(d["monitors"].size(), 2u) << d.dump();
    json left = d["monitors"][0], right = d["monitors"][1];
    if (left["name"] != "left") std::swap(left, right);
    EXPECT_EQ(left["name"], "left");
    EXPECT_EQ(left["x"], 0);
    EXPECT_EQ(left["width"], w / 2);
    EXPECT_EQ(left["width_mm"], 100);
    EXPECT_EQ(right["name"], "right");
    EXPECT_EQ(right["x"], w / 2);
    EXPECT_EQ(right["height"], h);
    EXPECT_EQ(right["height_mm"], 150);
}

// Sets a WINDOW property as a window manager does.
void setWindowProperty(Display* display, Window on, const char* name, Window value) {
    const Atom atom = XInternAtom(display, name, False);
    XChangeProperty(display, on, atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
}

TEST_F(DisplaySetup, WindowManagerAndCompositorWhenPresent) {
    // Another client plays the window manager: a check window that names
    // itself, with its name, as EWMH asks.
    Display* wm = XOpenDisplay(nullptr);
    ASSERT_NE(wm, nullptr);
    const Window root = DefaultRootWindow(wm);
    const Window check = XCreateSimpleWindow(wm, root, 0, 0, 1, 1, 0, 0, 0);
    setWindowProperty(wm, check, "_NET_SUPPORTING_WM_CHECK", check);
    const char name[] = "testwm";
    XChangeProperty(wm, check, XInternAtom(wm, "_NET_WM_NAME", False), XInternAtom(wm, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(name), std::strlen(name));
    setWindowProperty(wm, root, "_NET_SUPPORTING_WM_CHECK", check);
    XSetSelectionOwner(wm, XInternAtom(wm, "_NET_WM_CM_S0", False), check, CurrentTime);
    XSync(wm, False);

    json d = displaySetup(display);
    EXPECT_EQ(d["window_manager"], "testwm");
    EXPECT_EQ(d["compositor"], "testwm");
    EXPECT_EQ(d["windows_redirected"], true);

    // The manager has gone but left its root property behind: a stale
    // check window is no manager, and the read raises no error.
    XCloseDisplay(wm);
    XSync(display, False);
    d = displaySetup(display);
    EXPECT_TRUE(d["window_manager"].is_null());
    EXPECT_TRUE(d["compositor"].is_null());
    EXPECT_EQ(d["windows_redirected"], false);
    XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
    XSync(display, False);
}

}  // namespace
}  // namespace support
