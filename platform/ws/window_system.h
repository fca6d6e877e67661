// The one seam between a program and a display. A program asks a
// WindowSystem for its window and its input, and times its tests on that
// window; the back end behind it is chosen once at start-up: the X11 one
// (platform/x11) for a real run, the null one (platform/null), which draws
// nothing and records every call, for the logic tests. Nothing here includes
// a display library, so a program's logic can hold these objects and be
// tested without one.
//
// What a program draws with lives beside this file, one interface per kind
// of drawing: the 2D drawing context (canvas2d.h) and the blit surfaces
// (blitter.h). A timed span's completion read belongs to those.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "support/not_shown.h"

namespace support {
class RunRecord;
}

namespace platform {

// "The screen" of the programs: the primary monitor, its origin where
// full-screen windows go, its size what the tests draw on and count.
struct ScreenFacts {
    int x = 0;              // the primary monitor's origin on its screen
    int y = 0;
    int width = 0;          // and its size
    int height = 0;
    int depth = 0;          // the root window's depth
    int bitsPerPixel = 0;   // of that depth's pixel format (depth 24 reports 32)
    int refreshHz = 0;      // the monitor's current refresh, 0 when unknown
};

// Where a program window really lies on its screen.
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    int screenWidth = 0, screenHeight = 0;  // the screen's (root's) size
    bool onScreen = true;                   // no part of the window off the screen
    bool coversMonitor = false;             // exactly the primary monitor of its screen
    bool redirected = false;                // shown by a compositor from a pixmap
};

// Modal message boxes: their buttons, icon and answer.
enum class Buttons { Ok, OkCancel, YesNo };
enum class Icon { Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };

// The exit status of a program that finds no display.
constexpr int kNoDisplayStatus = 2;

namespace ws {

class Blitter;
class Canvas2D;

// What a program asks of its main window before it is shown.
struct WindowRequest {
    int x = 0, y = 0, width = 0, height = 0;
    const char* caption = "";
    const char* className = nullptr;        // the window's class, nullptr for the default
    bool fullScreen = false;                // full screen on the primary monitor
    bool borderless = false;
    bool blackBackground = false;
    bool maximised = false;                 // resizable, and maximised by the window manager once shown
    int screen = -1;                        // the X screen, -1 for the default
    const unsigned char* iconRgb = nullptr; // iconSize x iconSize RGB pixels, or none
    int iconSize = 0;
};

// A program's main window, where its timed tests draw. (Named so that it
// does not hide Xlib's Window inside the X11 window class that implements it.)
class MainWindow {
public:
    virtual ~MainWindow() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void show() = 0;
    // Returns once the window is on the screen and has the keyboard.
    virtual void waitUntilMapped() = 0;
    virtual void setCaption(const char* caption) = 0;
    virtual void setCursorHidden(bool hidden) = 0;

    // The user (or the window manager) asked the window to close: the
    // handler runs from the event loop; closeRequested stays true after it.
    virtual void onClose(std::function<void()> handler) = 0;
    virtual bool closeRequested() const = 0;
    // A close request or a termination signal that the program has not
    // acted on yet.
    virtual bool closePending() const = 0;
    // Something other than the program destroyed the window.
    virtual bool destroyed() const = 0;

    virtual const WindowPlacement& placement() const = 0;

    // A timed span: begin before the span's first request and its clock,
    // end after its completion read and clock. Neither sends anything; the
    // end says whether the window was all on view while the span was drawn.
    virtual void beginTimedSpan() = 0;
    virtual support::ViewFault endTimedSpan() = 0;
    // Some span of this window was not all on view.
    virtual bool viewFaultSeen() const = 0;
};

// A display, its input and its boxes: one per run, made at start-up.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // "x11", "null": the back end, as the record and the messages name it.
    virtual const char* name() const = 0;

    virtual ScreenFacts screenFacts() = 0;
    // The same for a screen of the display by number (-1: the default), as
    // Blitter::driverScreen gives it.
    virtual ScreenFacts screenFactsOf(int screen) = 0;
    virtual std::unique_ptr<MainWindow> openWindow(const WindowRequest& request) = 0;

    // The 2D drawing on this display's windows (canvas2d.h).
    virtual Canvas2D& canvas2d() = 0;

    // The Escape key: a counter that changes whenever the key is pressed or
    // released, from the events that reached the program and the server's
    // key map (a key held with the focus elsewhere counts). Cheap enough to
    // poll inside a timed loop. The FromServer form always asks the server
    // (a round trip): for the baseline read before the tests.
    virtual int16_t escapeKeyState() = 0;
    virtual int16_t escapeKeyStateFromServer() = 0;

    // The event loop, as the programs' message loops use it.
    virtual bool eventsPending() = 0;   // an event is waiting (nothing removed)
    virtual void dispatchPending() = 0; // handle every event waiting, without blocking
    virtual void waitAndDispatch() = 0; // block until something happens, then handle it

    // The termination signal (SIGINT, SIGTERM, SIGHUP) that arrived during
    // the run, 0 when none did; it counts as closing the program's windows.
    virtual int terminationSignal() = 0;

    // Protocol errors the display reported during the run, and the first one's text.
    virtual unsigned long errorCount() = 0;
    virtual std::string firstErrorText() = 0;
    // Sends every queued request on; waits until the display has handled
    // every request sent (so the errors they caused are counted).
    virtual void flush() = 0;
    virtual void sync() = 0;

    // A modal box: waits for the answer (Escape or closing it answers
    // Cancel, No or Ok). dismissMessageBoxes takes every open box down.
    virtual Answer messageBox(const char* caption, const char* text, Buttons buttons, Icon icon) = 0;
    virtual void dismissMessageBoxes() = 0;
    // The display the boxes and dialogs show on (":0"), for the line that
    // says a program waits at one; empty where no box waits for an answer.
    virtual std::string boxDisplay() { return {}; }

    // The program's exit status from its own and how the run ended: a
    // termination signal (128 + signal), a window destroyed from outside
    // (3), display errors (3), a window not on view (4).
    virtual int endStatus(const char* program, const MainWindow* window, int status) = 0;

    // The blit surfaces of this display (blitter.h).
    virtual Blitter& blitter() = 0;
    // Puts the display's part of a run record's setup into it.
    virtual void describeDisplay(support::RunRecord& record) = 0;
    // Runs cleanup (once) when the connection to the display is lost,
    // before the program ends with status 2: what must not outlive the run
    // (its scratch files) goes then. A back end that cannot lose its
    // display ignores it.
    virtual void onDisplayLost(void (*cleanup)()) { (void)cleanup; }
};

// Says on standard error, just before a program waits at its confirmation
// box or settings dialog, where it is and which keyword starts without it,
// so that a run on a display nobody watches does not wait unexplained:
// "pencaster: waiting for the confirmation box on display :0 (RUN starts
// without it)". Nothing where no box waits.
inline void sayWaitingForBox(WindowSystem& ws, const char* program, const char* box, const char* withoutIt) {
    const std::string display = ws.boxDisplay();
    if (display.empty()) return;
    std::fprintf(stderr, "%s: waiting for %s on display %s (%s)\n", program, box, display.c_str(), withoutIt);
}

}  // namespace ws
}  // namespace platform
