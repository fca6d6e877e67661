// Whether a window was all on view while the server drew a span of this
// client's requests (a timed test). An X server that draws to the screen
// itself skips every request's drawing where the window is covered, hidden
// or off the screen, so a test drawn there runs fast on nothing. The track
// takes what the server said of the window (visibility, map state, the
// window manager's hidden state, its placement) in the order it said it,
// each with its serial, and places every change before, inside or after
// the span by that serial. Pure logic: platform/x11/window.cpp feeds it
// from the X events.
#pragma once
#include "platform/ws/window_system.h"
#include "support/not_shown.h"

namespace platform {


enum class Visibility { unknown, unobscured, partiallyObscured, fullyObscured };

class ViewTrack {
public:
    // The events of the watched window, with their serial: the last request
    // of this client the server had processed when it made the event. A
    // change at serial n is seen by this client's requests from n + 1 on.
    void visibility(unsigned long serial, Visibility v);
    // An unmapped window counts as hidden; so does one that the window
    // manager says is minimised or iconic (hidden()), which it may keep
    // mapped inside a frame it has unmapped.
    void mapped(unsigned long serial, bool isMapped);
    void hidden(unsigned long serial, bool isHidden);
    // Another top-level window of this program (a progress panel, a message
    // box) was mapped, unmapped, destroyed, or put into a frame by a window
    // manager. What it covers of the watched window the program draws there
    // itself, so a view partly obscured by it counts as on view. A window
    // manager shows a frame around such a window and takes it down a moment
    // after the window went, or maps it only then: a framed own window that
    // went may still account for a partly obscured view, until the view is
    // unobscured once for it (a frame that never shows is settled by
    // settleAwaiting).
    enum class OwnEvent { mapped, unmapped, destroyed, framed };
    void ownWindow(unsigned long serial, unsigned long window, OwnEvent what);
    // Where the window lies: none, offScreen or notFullScreen from serial on.
    void placement(unsigned long serial, support::ViewFault fault);
    // The server draws the window into a pixmap that a compositor shows:
    // covering and parts off the screen then skip no drawing.
    void setRedirected(bool redirected) { redirected_ = redirected; }

    // The span of requests from first (the serial of its first request) to
    // before end (the serial of the first request after it). A new span
    // forgets the last one.
    void beginSpan(unsigned long first);
    void endSpan(unsigned long end);

    // The view is partly obscured by what can only be the program's own
    // windows' frames (none of its windows is mapped any more): only the
    // next visibility event tells whether something else covers it too.
    // True while that is open.
    bool awaitingVisibility() const { return awaiting_; }
    // No such event came: what covers the window since then is another
    // client's.
    void settleAwaiting();

    // The first fault the span's requests met; none when the window was all
    // on view from its first request to its end (or to now, before the end).
    support::ViewFault spanFault() const;
    // The fault of the window's state now.
    support::ViewFault fault() const;
    bool visibilityKnown() const { return visibility_ != Visibility::unknown; }

private:
    template <class Change>
    void apply(unsigned long serial, Change change);
    bool metBySpan(const unsigned long* from, const unsigned long* to) const;
    void note(support::ViewFault f) {
        if (spanFault_ == support::ViewFault::none) spanFault_ = f;
    }

    struct Own {
        unsigned long window = 0;
        bool mapped = false, framed = false, gone = false;
    };
    Own* own(unsigned long window, bool add);
    void ownWindowWent(Own& o);
    int ownMapped() const;
    static constexpr int kOwnWindows = 16;
    bool mapped_ = false;
    bool hidden_ = false;
    bool redirected_ = false;
    Visibility visibility_ = Visibility::unknown;
    unsigned long visibilitySerial_ = 0;  // the serial of its last change
    support::ViewFault placement_ = support::ViewFault::none;
    // Partly obscured by the program's own windows (or their frames).
    bool obscuredByOwn_ = false;
    bool awaiting_ = false;
    unsigned long awaitingSince_ = 0;
    Own own_[kOwnWindows];
    int ownCount_ = 0;
    // Framed own windows that went, whose frames may still show.
    int framesLeft_ = 0;

    // The serial of the last event, and whether there was one.
    unsigned long serial_ = 0;
    bool heard_ = false;

    bool begun_ = false, ended_ = false;
    unsigned long first_ = 0, end_ = 0;
    support::ViewFault spanFault_ = support::ViewFault::none;
};

}  // namespace platform
