// The Escape key state on an X server of the test's own: held keys are read
// from the server's key map also while another client has the focus, taps
// that reached the program count once, whether still queued or already
// handled by the event loop, and the key map costs at most one request per
// interval however often the state is polled; a tap the program has seen
// is never left for the event loop, where a box would take it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <FL/Fl.H>

#include "platform/x11/display.h"
#include "platform/x11/window.h"
#include "platform/x11/window_system.h"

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

// Sends a tap into the window without waiting: it reaches the queue while
// the next call that talks to the server waits for its reply.
void tapUnsynced(Window window) {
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
}

// A press and release of Escape sent to the window, as a tap that reached
// the program; waits until both are in its queue.
void tapInto(Window window) {
    tapUnsynced(window);
    XSync(xDisplay(), False);
}

// Shows the window, handles what that brought and takes the baseline.
void showWithBaseline(ProgramWindow& window) {
    window.show();
    window.waitUntilMapped();
    dispatchPending();
    escapeKeyStateFromServer();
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
    showWithBaseline(window);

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

bool escapeQueued() {
    XEvent e;
    const KeyCode escape = XKeysymToKeycode(xDisplay(), XK_Escape);
    auto match = [](Display*, XEvent* ev, XPointer code) -> Bool {
        return (ev->type == KeyPress || ev->type == KeyRelease) &&
               ev->xkey.keycode == *reinterpret_cast<KeyCode*>(code);
    };
    return XCheckIfEvent(xDisplay(), &e, match, reinterpret_cast<XPointer>(const_cast<KeyCode*>(&escape)));
}

TEST_F(EscapeKey, AKeyMapReadTakesTheTapsThatArriveDuringItsRoundTrip) {
    ProgramWindow window(0, 0, 200, 100, "escape");
    showWithBaseline(window);

    afterTheInterval();
    tapUnsynced(window.xid());
    EXPECT_EQ(escapeKeyState(), 1) << "the tap counts in the poll that read the key map";
    EXPECT_FALSE(escapeQueued()) << "and is not left for the event loop to report again";

    tapUnsynced(window.xid());
    EXPECT_EQ(escapeKeyStateFromServer(), 0) << "a tap before the baseline is not part of it";
    EXPECT_FALSE(escapeQueued());
    EXPECT_EQ(escapeKeyState(), 0);
}

// The Escape that ends a run is often still queued when the run's error box
// opens; the box must stay up, and the press still counts.
TEST_F(EscapeKey, AnEscapeTypedBeforeABoxOpensDoesNotAnswerIt) {
    auto windows = x11::openWindowSystem();
    ASSERT_TRUE(windows);
    ProgramWindow window(0, 0, 200, 100, "escape");
    showWithBaseline(window);

    tapInto(window.xid());
    Fl::add_timeout(1.0, [](void* ws) { static_cast<ws::WindowSystem*>(ws)->dismissMessageBoxes(); }, windows.get());
    const auto start = std::chrono::steady_clock::now();
    windows->messageBox("See Log File", "Escape Pressed", Buttons::Ok, Icon::Error);
    const std::chrono::duration<double> up = std::chrono::steady_clock::now() - start;
    EXPECT_GE(up.count(), 0.9) << "the queued Escape closed the box";
    EXPECT_EQ(escapeKeyState(), 1) << "the press still counts";
}

}  // namespace
}  // namespace platform

