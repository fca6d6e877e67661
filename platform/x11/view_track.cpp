#include "platform/x11/view_track.h"

namespace platform {

using support::ViewFault;

namespace {

// Serials wrap (32 bits on a 32-bit build): a is before b when the distance
// from b back to a is short.
bool before(unsigned long a, unsigned long b) { return static_cast<long>(a - b) < 0; }

}  // namespace

ViewFault ViewTrack::fault() const {
    if (!mapped_ || hidden_) return ViewFault::hidden;
    // A window smaller or elsewhere than the monitor it draws for loses
    // drawing also into a pixmap.
    if (placement_ == ViewFault::notFullScreen) return ViewFault::notFullScreen;
    if (redirected_) return ViewFault::none;
    if (placement_ == ViewFault::offScreen) return ViewFault::offScreen;
    switch (visibility_) {
        case Visibility::unobscured: return ViewFault::none;
        case Visibility::partiallyObscured: return obscuredByOwn_ ? ViewFault::none : ViewFault::covered;
        case Visibility::fullyObscured:
        case Visibility::unknown: return ViewFault::covered;
    }
    return ViewFault::covered;
}

// The state after the events of serial n is what this client's requests
// from n + 1 on meet: events of one serial happen between two of its
// requests, so no request meets a state that lasts only within a serial (a
// window manager's frame mapped and taken down at once). A state is noted
// when the serial moves on, if any request that met it belongs to the span.
// from: the serial the state began at (none: from the start); to: the last
// serial it held at (none: it holds still).
bool ViewTrack::metBySpan(const unsigned long* from, const unsigned long* to) const {
    if (!begun_) return false;
    // Its requests are from + 1 to to + 1; the span's first to end - 1.
    const bool startsInTime = !from || !ended_ || before(*from + 1, end_);
    const bool endsInTime = !to || !before(*to + 1, first_);
    return startsInTime && endsInTime;
}

template <class Change>
void ViewTrack::apply(unsigned long serial, Change change) {
    if (heard_ && before(serial, serial_)) serial = serial_;
    if (!heard_ || serial != serial_) {
        const unsigned long last = serial - 1;
        if (metBySpan(heard_ ? &serial_ : nullptr, &last)) note(fault());
        serial_ = serial;
        heard_ = true;
    }
    change();
}

void ViewTrack::visibility(unsigned long serial, Visibility v) {
    apply(serial, [&] {
        visibility_ = v;
        visibilitySerial_ = serial_;
        awaiting_ = false;
        obscuredByOwn_ = false;
        if (v == Visibility::partiallyObscured && (ownMapped() > 0 || framesLeft_ > 0)) {
            obscuredByOwn_ = true;
            // Only a frame left by a window that went can obscure it: the
            // next event tells whether that was all.
            if (ownMapped() == 0) {
                awaiting_ = true;
                awaitingSince_ = serial_;
            }
        }
        // Uncovered: one frame of a window that went is gone.
        if (v == Visibility::unobscured && framesLeft_ > 0) --framesLeft_;
    });
}

void ViewTrack::mapped(unsigned long serial, bool isMapped) {
    apply(serial, [&] {
        mapped_ = isMapped;
        // A window mapped again is told its visibility afresh.
        if (!isMapped) {
            visibility_ = Visibility::unknown;
            obscuredByOwn_ = awaiting_ = false;
        }
    });
}

void ViewTrack::hidden(unsigned long serial, bool isHidden) {
    apply(serial, [&] { hidden_ = isHidden; });
}

void ViewTrack::placement(unsigned long serial, ViewFault fault) {
    apply(serial, [&] { placement_ = fault; });
}

ViewTrack::Own* ViewTrack::own(unsigned long window, bool add) {
    for (int i = 0; i < ownCount_; ++i)
        if (own_[i].window == window) return &own_[i];
    if (!add || ownCount_ == kOwnWindows) return nullptr;
    own_[ownCount_] = Own{window};
    return &own_[ownCount_++];
}

int ViewTrack::ownMapped() const {
    int mapped = 0;
    for (int i = 0; i < ownCount_; ++i) mapped += own_[i].mapped;
    return mapped;
}

// An own window was unmapped or destroyed: its frame, if it had one, may
// show a while longer (or only now), and what it obscured is waited on.
void ViewTrack::ownWindowWent(Own& o) {
    const bool wasMapped = o.mapped;
    o.mapped = false;
    if (o.framed && !o.gone) {
        o.gone = true;
        ++framesLeft_;
    }
    if (wasMapped && ownMapped() == 0 && visibility_ == Visibility::partiallyObscured && obscuredByOwn_) {
        awaiting_ = true;
        awaitingSince_ = serial_;
    }
}

void ViewTrack::ownWindow(unsigned long serial, unsigned long window, OwnEvent what) {
    apply(serial, [&] {
        Own* o = own(window, what != OwnEvent::destroyed);
        if (!o) return;
        switch (what) {
            case OwnEvent::framed: o->framed = true; break;
            case OwnEvent::mapped:
                o->mapped = true;
                o->gone = false;
                awaiting_ = false;
                // A window manager may map the frame before the window: the
                // view it obscured within the same serial is the window's.
                if (visibility_ == Visibility::partiallyObscured && visibilitySerial_ == serial_) obscuredByOwn_ = true;
                break;
            case OwnEvent::unmapped: ownWindowWent(*o); break;
            case OwnEvent::destroyed:
                ownWindowWent(*o);
                *o = own_[--ownCount_];
                break;
        }
    });
}

void ViewTrack::settleAwaiting() {
    if (!awaiting_) return;
    awaiting_ = false;
    obscuredByOwn_ = false;
    framesLeft_ = 0;
    // What covers the window since the program's last window went is
    // another client's: the span met it if that was before its end.
    if (metBySpan(&awaitingSince_, nullptr)) note(fault());
}

void ViewTrack::beginSpan(unsigned long first) {
    begun_ = true;
    ended_ = false;
    first_ = first;
    spanFault_ = ViewFault::none;
}

void ViewTrack::endSpan(unsigned long end) {
    ended_ = true;
    end_ = end;
}

ViewFault ViewTrack::spanFault() const {
    if (spanFault_ != ViewFault::none || !metBySpan(heard_ ? &serial_ : nullptr, nullptr)) return spanFault_;
    return fault();
}

}  // namespace platform
