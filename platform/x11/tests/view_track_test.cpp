// Whether a span of requests met its window all on view, from the events the
// server sent and their serials; no display.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/x11/view_track.h"

namespace platform {
namespace {

using support::ViewFault;

// One event as the window layer passes it on: what, its serial, a value
// (the visibility, mapped or hidden, the placement fault, the own window's
// id with its state).
struct Event {
    // 'v' visibility, 'm' mapped, 'h' hidden, 'p' placement; an own window
    // 'o' mapped, 'u' unmapped, 'd' destroyed, 'f' put into a frame
    char what;
    unsigned long serial;
    int value = 0;
};

constexpr int U = static_cast<int>(Visibility::unobscured);
constexpr int P = static_cast<int>(Visibility::partiallyObscured);
constexpr int F = static_cast<int>(Visibility::fullyObscured);

void feed(ViewTrack& t, const Event& e) {
    switch (e.what) {
        case 'v': t.visibility(e.serial, static_cast<Visibility>(e.value)); break;
        case 'm': t.mapped(e.serial, e.value != 0); break;
        case 'h': t.hidden(e.serial, e.value != 0); break;
        case 'p': t.placement(e.serial, static_cast<ViewFault>(e.value)); break;
        case 'o': t.ownWindow(e.serial, static_cast<unsigned long>(e.value), ViewTrack::OwnEvent::mapped); break;
        case 'u': t.ownWindow(e.serial, static_cast<unsigned long>(e.value), ViewTrack::OwnEvent::unmapped); break;
        case 'd': t.ownWindow(e.serial, static_cast<unsigned long>(e.value), ViewTrack::OwnEvent::destroyed); break;
        case 'f': t.ownWindow(e.serial, static_cast<unsigned long>(e.value), ViewTrack::OwnEvent::framed); break;
    }
}

struct Case {
    const char* name;
    bool redirected;
    std::vector<Event> seen;     // handled before the span began
    unsigned long first, end;    // the span
    std::vector<Event> queued;   // read after it ended, any serial
    bool settle;                 // no visibility event came after the program's windows went
    ViewFault want;
};

// The window shown at serial 5 (mapped, unobscured) for most cases.
const std::vector<Event> kShown = {{'m', 5, 1}, {'v', 5, U}};

std::vector<Event> shownAnd(std::vector<Event> more) {
    std::vector<Event> all = kShown;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

TEST(ViewTrack, SpansAndTheirFaults) {
    const int off = static_cast<int>(ViewFault::offScreen);
    const int notFull = static_cast<int>(ViewFault::notFullScreen);
    const Case cases[] = {
        {"nothing heard of the window yet", false, {}, 100, 200, {}, false, ViewFault::hidden},
        {"mapped, but its visibility not yet told", false, {{'m', 5, 1}}, 100, 200, {}, false, ViewFault::covered},
        {"all on view throughout", false, kShown, 100, 200, {}, false, ViewFault::none},
        {"covered during the span", false, kShown, 100, 200, {{'v', 150, P}}, false, ViewFault::covered},
        {"covered and uncovered again during it", false, kShown, 100, 200, {{'v', 120, F}, {'v', 130, U}}, false,
         ViewFault::covered},
        // A change at serial n reaches requests n + 1 on: the span's first
        // request already met a cover made at first - 1.
        {"covered just before its first request", false, kShown, 100, 200, {{'v', 99, P}}, false,
         ViewFault::covered},
        {"uncovered just before its first request, the event still queued", false, shownAnd({{'v', 50, P}}), 100,
         200, {{'v', 99, U}}, false, ViewFault::none},
        // Mapped and taken down between two of the program's requests: no
        // request met it.
        {"covered and uncovered within one serial", false, kShown, 100, 200, {{'v', 150, P}, {'v', 150, U}}, false,
         ViewFault::none},
        {"covered at the span's last serial", false, kShown, 100, 200, {{'v', 199, P}}, false, ViewFault::none},
        {"covered after its end", false, kShown, 100, 200, {{'v', 200, P}, {'v', 250, F}}, false, ViewFault::none},
        {"covered before and uncovered after it", false, shownAnd({{'v', 50, F}}), 100, 200, {{'v', 210, U}},
         false, ViewFault::covered},
        {"minimised during it", false, kShown, 100, 200, {{'h', 160, 1}}, false, ViewFault::hidden},
        {"unmapped and mapped again during it", false, kShown, 100, 200, {{'m', 110, 0}, {'m', 111, 1},
         {'v', 111, U}}, false, ViewFault::hidden},
        {"partly off the screen from the start", false, shownAnd({{'p', 6, off}}), 100, 200, {}, false,
         ViewFault::offScreen},
        {"not covering its monitor", false, shownAnd({{'p', 6, notFull}}), 100, 200, {}, false,
         ViewFault::notFullScreen},
        // The program's own panel over its window, taken down during the
        // span; the server says unobscured once it is gone.
        {"own panel up and down", false, kShown, 100, 200,
         {{'o', 110, 7}, {'v', 110, P}, {'u', 150, 7}, {'v', 150, U}}, false, ViewFault::none},
        // A window manager takes the panel's frame down a moment after the
        // panel: the unobscured event comes later, here after the span.
        {"own panel's frame gone after the span", false, kShown, 100, 200,
         {{'o', 110, 7}, {'v', 111, P}, {'u', 190, 7}, {'v', 205, U}}, false, ViewFault::none},
        // Something else covered the window while the panel was up (no event:
        // it was partly obscured already) and stays when the panel goes.
        // Seen with openbox: the panel destroyed before its frame was shown,
        // which shows only then, for a moment.
        {"own panel's frame shown after the panel went", false, kShown, 100, 200,
         {{'f', 110, 7}, {'d', 111, 7}, {'v', 115, P}, {'v', 140, U}}, false, ViewFault::none},
        {"another window stays in an own panel's frame's place", false, kShown, 100, 200,
         {{'f', 110, 7}, {'d', 111, 7}, {'v', 115, P}}, true, ViewFault::covered},
        {"framed panel mapped and taken down", false, kShown, 100, 200,
         {{'f', 110, 7}, {'o', 112, 7}, {'v', 112, P}, {'u', 150, 7}, {'d', 150, 7}, {'v', 152, U}}, false,
         ViewFault::none},
        {"own panel's frame mapped before the panel", false, kShown, 100, 200,
         {{'v', 110, P}, {'o', 110, 7}, {'u', 150, 7}, {'v', 150, U}}, false, ViewFault::none},
        {"another window stays when the own panel goes", false, kShown, 100, 200,
         {{'o', 110, 7}, {'v', 110, P}, {'u', 150, 7}}, true, ViewFault::covered},
        {"the own panel goes only after the span", false, kShown, 100, 200,
         {{'o', 110, 7}, {'v', 110, P}, {'u', 220, 7}}, true, ViewFault::none},
        {"another window before the own panel came", false, kShown, 100, 200,
         {{'v', 105, P}, {'o', 110, 7}, {'u', 150, 7}, {'v', 150, U}}, false, ViewFault::covered},
        {"fully covered while the own panel is up", false, kShown, 100, 200,
         {{'o', 110, 7}, {'v', 110, P}, {'v', 120, F}}, false, ViewFault::covered},
        // Redirected windows get their drawing under covers and off the
        // screen, not when unmapped or smaller than their monitor.
        {"redirected and covered", true, kShown, 100, 200, {{'v', 150, F}}, false, ViewFault::none},
        {"redirected and off the screen", true, shownAnd({{'p', 6, off}}), 100, 200, {}, false, ViewFault::none},
        {"redirected and unmapped", true, kShown, 100, 200, {{'m', 150, 0}}, false, ViewFault::hidden},
        {"redirected and not covering its monitor", true, shownAnd({{'p', 6, notFull}}), 100, 200, {}, false,
         ViewFault::notFullScreen},
        {"fully covered at its start, uncovered during it", false, {{'m', 5, 1}, {'v', 6, F}}, 100, 200,
         {{'v', 150, U}}, false, ViewFault::covered},
    };
    for (const Case& c : cases) {
        ViewTrack t;
        t.setRedirected(c.redirected);
        for (const Event& e : c.seen) feed(t, e);
        t.beginSpan(c.first);
        t.endSpan(c.end);
        for (const Event& e : c.queued) feed(t, e);
        if (c.settle) {
            EXPECT_TRUE(t.awaitingVisibility()) << c.name;
            t.settleAwaiting();
        }
        EXPECT_EQ(t.spanFault(), c.want) << c.name;
    }
}

// Events handled while the span runs (a program that dispatches between its
// frames) count as the queued ones do, and a span still open takes the state
// up to now.
TEST(ViewTrack, EventsDuringAnOpenSpan) {
    ViewTrack t;
    for (const Event& e : kShown) feed(t, e);
    t.beginSpan(100);
    feed(t, {'v', 140, F});
    feed(t, {'v', 160, U});
    EXPECT_EQ(t.spanFault(), ViewFault::covered);
    // The next span starts afresh.
    t.beginSpan(300);
    EXPECT_EQ(t.spanFault(), ViewFault::none);
    t.endSpan(400);
    EXPECT_EQ(t.spanFault(), ViewFault::none);
    EXPECT_EQ(t.fault(), ViewFault::none);
}

// Serials wrap on a 32-bit build; the order across the wrap still holds.
TEST(ViewTrack, SerialsAcrossTheWrap) {
    ViewTrack t;
    const unsigned long top = ULONG_MAX - 5;
    feed(t, {'m', top - 10, 1});
    feed(t, {'v', top - 10, U});
    t.beginSpan(top);
    t.endSpan(top + 20);  // past the wrap
    feed(t, {'v', top + 10, P});
    EXPECT_EQ(t.spanFault(), ViewFault::covered);
    ViewTrack later;
    feed(later, {'m', top - 10, 1});
    feed(later, {'v', top - 10, U});
    later.beginSpan(top);
    later.endSpan(top + 20);
    feed(later, {'v', top + 30, P});
    EXPECT_EQ(later.spanFault(), ViewFault::none);
}

}  // namespace
}  // namespace platform
