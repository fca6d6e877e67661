// The look-up rule of the long operations on a fake clock: every 10 ms of
// work, whatever the size of a unit; and a rotation that Escape stops
// within that time of the press.
#include <gtest/gtest.h>

#include <cstring>

#include "rasterhold/bmp_layout.h"
#include "rasterhold/image_files.h"
#include "rasterhold/image_operations.h"
#include "rasterhold/poll_rule.h"

namespace rasterhold {
namespace {

uint64_t fakeNow = 0;
uint64_t fakeStep = 0;  // how far each reading moves the clock
uint64_t fakeClock() { return fakeNow += fakeStep; }

TEST(PollRule, LooksUpEveryTenMillisecondsOfWork) {
    const struct {
        uint64_t unitNs;
        int units;
        int lookUps;
        int firstAfter;  // units before the first look-up
    } cases[] = {
        {1'000'000, 100, 10, 10},    // 1 ms a unit: every tenth
        {100'000, 1000, 10, 100},    // 0.1 ms a unit: every hundredth
        {25'000'000, 4, 4, 1},       // units longer than 10 ms: after each
        {10'000, 500, 0, 0},         // 5 ms of work in all: none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unitNs);
        fakeNow = 0;
        fakeStep = c.unitNs;
        PollRule rule(fakeClock);  // reading the start moves the clock too
        int lookUps = 0, first = 0, counted = 0;
        for (int i = 1; i <= c.units; ++i)
            if (rule.unitDone()) {
                if (lookUps++ == 0) first = i;
                counted += rule.takePending();
            }
        EXPECT_EQ(lookUps, c.lookUps);
        EXPECT_EQ(first, c.firstAfter);
        EXPECT_EQ(counted + rule.takePending(), c.units);  // every unit reaches the bar
    }
}

// Escape pressed while row 200 of 816 is being turned, each row taking
// 1 ms on the fake clock: the rotation stops within the next 10 rows.
RasterholdState* pressState = nullptr;
uint64_t pressAt = 0;
uint64_t clockThatPressesEscape() {
    fakeNow += 1'000'000;
    if (fakeNow >= pressAt && pressState) pressState->escapeLatched = true;
    return fakeNow;
}

TEST(PollRule, EscapeStopsARotationWithinTenMillisecondsOfWork) {
    RasterholdState s;
    s.k = 4;
    s.settings.ladderEnd = 5;
    const int n = SizeLadder[4].dimension;
    ASSERT_TRUE(s.evenSlot.buffer.allocate(SizeLadder[4].bufferBytes));
    writeBmpHeaders(s.evenSlot.buffer.data(), n);
    std::memset(s.evenSlot.buffer.data() + kPixelOffset, 7, static_cast<size_t>(n) * n * 3);
    s.currentSource = &s.evenSlot;
    ASSERT_TRUE(makeImageBuffer(s));
    fakeNow = 0;
    pressAt = 200'000'000;  // the clock is read once at the start, then once a row
    pressState = &s;
    s.pollClock = clockThatPressesEscape;
    const bool rotated = rotate90(s);
    pressState = nullptr;
    EXPECT_FALSE(rotated);
    EXPECT_STREQ(s.errorText, "Escape Pressed");
    // Source row i became output column i; the first untouched column is
    // the number of rows turned.
    const uint8_t* out = s.outputImage.buffer.data() + kPixelOffset;
    int turned = 0;
    while (turned < n && out[static_cast<size_t>(n - 1) * n * 3 + turned * 3] == 7) ++turned;
    EXPECT_GE(turned, 199);
    EXPECT_LE(turned, 210);
}

}  // namespace
}  // namespace rasterhold
