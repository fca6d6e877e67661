/*
 * Tests the call log's counting, then plays one scripted run from opening the window to the final
 * status and compares its whole log. The script is set before the calls it steers, and the
 * window's close is followed from request through dispatch to handler.
 */
#include "platform/null/null_window_system.h"

#include <gtest/gtest.h>

using platform::null::CallLog;
using platform::null::NullWindowSystem;

TEST(CallLog, KeepsRepeatsOnceWithTheirCount) {
    CallLog log;
    for (const char* c : {"a", "b", "b", "b", "a"}) log.add(c);
    // Only neighbours merge: the two a's stay separate lines, yet count adds them up, and the
    // empty prefix matches all five calls.
    EXPECT_EQ(log.text(), "a\nb x 3\na\n");
    EXPECT_EQ(log.count("a"), 2u);
    EXPECT_EQ(log.count("b"), 3u);
    EXPECT_EQ(log.countStartingWith(""), 5u);
}

TEST(NullWindowSystem, RunsTheScriptOfARun) {
    NullWindowSystem ws;
    ws.escapeAfterPolls = 2;
    ws.closeAfterSpans = 2;
    ws.faultSpan = 1;
    ws.answers = {platform::Answer::Cancel};
    platform::ws::WindowRequest request;
    request.fullScreen = true;
    request.caption = "T";
    auto window = ws.openWindow(request);
    EXPECT_EQ(window->width(), 1024);
    EXPECT_TRUE(window->placement().coversMonitor);
    bool closed = false;
    window->onClose([&] { closed = true; });

    // Read from the server, which does not count as a poll, so the baseline leaves the script's
    // count at 0.
    const int16_t base = ws.escapeKeyStateFromServer();
    EXPECT_EQ(ws.escapeKeyState(), base);
    EXPECT_EQ(ws.escapeKeyState(), base);
    EXPECT_NE(ws.escapeKeyState(), base);  // the third poll sees the key

    window->beginTimedSpan();
    EXPECT_EQ(window->endTimedSpan(), support::ViewFault::covered);
    // One span has ended and closeAfterSpans is 2, so no close waits yet.
    EXPECT_FALSE(ws.eventsPending());
    window->beginTimedSpan();
    EXPECT_EQ(window->endTimedSpan(), support::ViewFault::none);
    EXPECT_TRUE(window->closePending());
    ASSERT_TRUE(ws.eventsPending());
    ws.dispatchPending();
    EXPECT_TRUE(closed);
    EXPECT_EQ(ws.messageBox("Cap", "text", platform::Buttons::OkCancel, platform::Icon::Information),
              platform::Answer::Cancel);
    // The list is empty by now, so the default Ok comes back.
    EXPECT_EQ(ws.messageBox("Cap", "text", platform::Buttons::OkCancel, platform::Icon::Information),
              platform::Answer::Ok);
    EXPECT_EQ(ws.endStatus("t", window.get(), 0), 4);  // a span was not on view
    window.reset();
    EXPECT_EQ(ws.window(), nullptr);
    EXPECT_EQ(ws.log().text(),
              "openWindow 1024x768 fullScreen \"T\"\n"
              "escapeKeyStateFromServer\n"
              "escapeKeyState x 3\n"
              "beginTimedSpan\nendTimedSpan\nbeginTimedSpan\nendTimedSpan\n"
              "close\n"
              "messageBox OkCancel \"Cap\" -> Cancel\n"
              "messageBox OkCancel \"Cap\" -> Ok\n");
}
