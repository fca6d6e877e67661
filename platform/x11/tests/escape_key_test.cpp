// The Escape key state on an X server of the test's own: held keys are read
// from the server's key map also while another client has the focus, taps
// that reached the program count once, whether still queued or already
// handled by the event loop, and the key map costs at most one request per
// interval however often the state is polled.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "platform/x11/display.h"
#include "platform/x11/window.h"

namespace platform {
namespace {

constexpr int16_t kHeld = static_cast<int16_t>(0x8000);

void afterTheInterval() { std::this_thread::sleep_for(std::chrono::milliseconds(kEscapeKeymapIntervalMs + 20)); }

// Escape goes down or up as the keyboard would (XTest, through xdotool), to
// whichever window has the focus: none of this program's.
void keyboardEscape(const char* action) {
    const std::string command = std::string("xdotool ") + action + " Escape";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A press and release of Escape sent to the window, as a tap that reached
// the program; waits until both are in its queue.
void tapInto(Window window) {
    Display* d = xDisplay();
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.window = window;
        e.xkey.root = RootWindow(d, xScreen());
        e.xkey.keycode = XKeysymToKeycode(d, XK_Escape);
        e.xkey.same_screen = True;
        XSendEvent(d, window, False, 0, &e);
    }
    XSync(d, False);
}

class EscapeKey : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openDisplay()); }
};

TEST_F(EscapeKey, TheKeyMapIsReadAtMostOncePerInterval) {
    Display* d = xDisplay();
    escapeKeyStateFromServer();
    const auto start = std::chrono::steady_clock::now();
    const unsigned long before = XNextRequest(d);
    for (int i = 0; i < 200; ++i) escapeKeyState();
    // A machine that stalls the loop past the interval may read the key map
    // once an interval gone by, never more often.
    const auto intervals = (std::chrono::steady_clock::now() - start) /
                           std::chrono::milliseconds(kEscapeKeymapIntervalMs);
    EXPECT_LE(XNextRequest(d) - before, static_cast<unsigned long>(intervals))
        << "polls within the interval send nothing";
    afterTheInterval();
    const unsigned long afterPolls = XNextRequest(d);
    escapeKeyState();
    EXPECT_EQ(XNextRequest(d), afterPolls + 1) << "one key map request once the interval has passed";
    escapeKeyStateFromServer();
    EXPECT_EQ(XNextRequest(d), afterPolls + 2) << "the baseline always reads it";
}

TEST_F(EscapeKey, HeldWhileAnotherWindowHasTheFocusCounts) {
    escapeKeyStateFromServer();
    afterTheInterval();
    EXPECT_EQ(escapeKeyState(), 0);
    keyboardEscape("keydown");
    EXPECT_EQ(escapeKeyStateFromServer(), kHeld) << "a baseline taken with the key down";
    afterTheInterval();
    EXPECT_EQ(escapeKeyState(), kHeld);
    keyboardEscape("keyup");
    afterTheInterval();
    EXPECT_EQ(escapeKeyState(), 0) << "let go: no press reached the program, nothing held";
}

TEST_F(EscapeKey, ATapCountsOnceQueuedOrHandledByTheEventLoop) {
    ProgramWindow window(0, 0, 200, 100, "escape");
    window.show();
    window.waitUntilMapped();
    dispatchPending();
    escapeKeyStateFromServer();

    tapInto(window.xid());
    EXPECT_EQ(escapeKeyState(), 1) << "a tap still in the queue: pressed since, not held";
    EXPECT_EQ(escapeKeyState(), 0) << "and reported once";

    tapInto(window.xid());
    dispatchPending();
    EXPECT_EQ(escapeKeyState(), 1) << "a tap the event loop took from the queue";
    EXPECT_EQ(escapeKeyState(), 0);

    // An Escape handled before the baseline (one that closed a dialog) is
    // not part of the baseline: otherwise the first poll would differ.
    tapInto(window.xid());
    dispatchPending();
    EXPECT_EQ(escapeKeyStateFromServer(), 0);
    EXPECT_EQ(escapeKeyState(), 0);
}

}  // namespace
}  // namespace platform
