// The program's main window and the event loop around it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "platform/ws/window_system.h"
#include "platform/x11/view_track.h"
#include "support/run_record.h"

class Fl_Window;
class Fl_Widget;

namespace platform {

class ProgramWindow : public ws::MainWindow {
public:
    // A window at (x, y) with the given size and caption. Its own drawing
    // does nothing and it has no background, so what the program draws
    // stays while the window is uncovered; it has no backing store either,
    // so what another window covers is lost until the program paints it
    // again (platform::ExposeWatch calls its paint handler).
    ProgramWindow(int x, int y, int width, int height, const char* caption);
    ~ProgramWindow() override;
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // The X screen the window is made on (before requestFullScreen() and
    // show()); the default screen unless set.
    void setScreen(int screen);
    // Full screen on the primary monitor (before show()): the window
    // manager is asked for the full-screen state there; without one the
    // window is placed and sized on it.
    void requestFullScreen();
    // No title bar or frame (before show()).
    void setBorderless();
    // A black background (before show()): what the window shows where the
    // program has not drawn, and what the server paints where another
    // window uncovers it.
    void setBlackBackground();
    // A maximised window (before show()): it may be resized, the drawing
    // area below a menu bar taking the new size; once it is on screen,
    // waitUntilMapped() asks the window manager for the maximised state
    // (_NET_WM_STATE) and waits up to a second for the new size.
    void setMaximised();
    // Takes a menu bar along the top and the drawing area below it (before
    // show(); platform/ui/menu_bar.h makes them): the window's xid(),
    // width() and height() are then the drawing area's.
    void adoptMenuBar(Fl_Widget* menuBar, Fl_Window* drawingArea);
    int menuBarHeight() const;
    Fl_Widget* menuBar() const { return menuBar_; }
    void show() override;
    // Waits until the window is on screen, then gives it the input focus.
    void waitUntilMapped() override;
    void setCaption(const char* caption) override;
    // The window's class (WM_CLASS), which window managers and tools match
    // on (before show()); the text must outlive the window.
    void setClassName(const char* name);
    // The window's icon: w x h pixels of 3 bytes (red, green, blue), copied.
    void setIcon(const unsigned char* rgb, int w, int h);
    void setCursorHidden(bool hidden) override;
    Window xid() const;
    int width() const override;
    int height() const override;
    bool shown() const;

    // Called when the user or the window manager closes the window, or
    // another client destroys it; the default handler only records it
    // (closeRequested()).
    void onClose(std::function<void()> handler) override;
    // A termination signal counts as a close request too (signals.h).
    bool closeRequested() const override;
    // closeRequested(), or a close request or destruction of the window
    // waiting in the event queue (left there for the event loop): for a
    // test that polls between its drawing batches. It reads what has
    // reached the program; it sends nothing of its own when no request is
    // waiting to be sent.
    bool closePending() const override;
    // True once another client has destroyed the window.
    bool destroyed() const override { return destroyed_; }

    // Where the window lies, read once waitUntilMapped() has seen it on
    // screen (and again when a window manager moved it).
    const WindowPlacement& placement() const override { return placement_; }

    // A timed span of the program's drawing: beginTimedSpan() before its
    // first request (before the timer starts), endTimedSpan() after its last
    // one and the completion read (after the timer is read). Neither sends
    // anything: the span is known by the serials of its requests, and the
    // X events about the window (its visibility, map state, the window
    // manager's hidden state, its place) are read from the queue after the
    // completion read, which brought in every event made before it; a span
    // that ended without one gets a round trip there, outside the timing.
    // endTimedSpan() returns what kept part of the window from view while
    // the server drew the span, none when it was all on view; an X server
    // that draws to the screen skips drawing where a window is not on view,
    // so such a span measured less than it counted. The drawing area below
    // a menu bar is on view where its window is. Afterwards viewFaultSeen()
    // is true and runEndStatus gives status 4.
    void beginTimedSpan() override;
    support::ViewFault endTimedSpan() override;
    bool viewFaultSeen() const override { return viewFaultSeen_; }

    Fl_Window* flWindow() { return win_; }

protected:
    // Takes over an FLTK window made by a derived class.
    explicit ProgramWindow(Fl_Window* window);

private:
    Fl_Window* win_;
    Fl_Window* client_ = nullptr;  // the drawing area below a menu bar
    Fl_Widget* menuBar_ = nullptr;
    std::function<void()> closeHandler_;
    bool closeRequested_ = false;
    bool destroyed_ = false;
    bool fullScreen_ = false;
    bool blackBackground_ = false;
    int screen_ = -1;
    int screenOfWindow() const;
    bool maximised_ = false;
    void waitForMap();
    void requestMaximised();
    // The view of the window: its events go to view_ as they are handled;
    // a change of its state properties or its place is read outside the
    // timed spans.
    void watchView();
    void readPlacement(bool report);
    bool readHidden();
    void probeVisibility();
    ViewTrack view_;
    Window watched_ = None;
    Window watchedRoot_ = None;
    bool viewPropertyChanged_ = false;
    bool configured_ = false;
    bool viewFaultSeen_ = false;
    WindowPlacement placement_;
    friend struct ProgramWindowAccess;
};

// Whether a window is plain: no backing store, and no compositing manager
// redirecting the windows of its screen into pixmaps (either would make
// every request cost a copy more). False with the reason when it is not.
bool windowIsPlain(Window window, std::string& reason);

// Marks every program window as asked to close and runs its close handler,
// as a termination signal does.
void closeAllProgramWindows();

// Hides every modal and non-modal window (the message boxes and dialogs
// that wait in loops of their own), each answering as Escape would.
void hideModalWindows();

// Makes the event loop watch the termination signals' pipe: woken by a
// signal, it closes every program window (unless the program asked for
// its signals to take another path) and hides the modal windows. openDisplay
// calls it; later calls do nothing.
void watchTerminationSignals();

// The status a program exits with at the end of its run: 128 + the signal
// when a termination signal ended it; 3, with the reason on standard error,
// when another client destroyed the window or the X server reported errors
// (the results may then not be sound); 4 when status is 4, or 0 while a
// timed span of the window was not all on view (ProgramWindow::endTimedSpan;
// the program has said so), also with X errors, which requests on a window
// not on view cause; otherwise status. program names the program in the
// message.
int runEndStatus(const char* program, const ws::MainWindow* window, int status);

// The event loop, as the programs' message loops use it.
bool eventsPending();        // an event is waiting (peek, nothing removed)
void dispatchPending();      // handle every event that is waiting, without blocking
void waitAndDispatch();      // block until something happens, then handle it

}  // namespace platform
