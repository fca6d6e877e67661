/*
 * Checks on hand-made rectangles which monitor is chosen as primary, with the whole screen as
 * fallback, and which screen index a rectangle maps to.
 */
#include <gtest/gtest.h>

#include "platform/x11/monitors.h"

namespace platform {
namespace {

// Leaves the primary flag out, so choosing rightPrimary still matches the expected right, whose
// flag is false.
bool sameRect(const MonitorRect& a, const MonitorRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST(Monitors, PrimaryElseFirstElseWholeScreen) {
    const MonitorRect whole{0, 0, 2048, 768, false};
    const MonitorRect left{0, 0, 1024, 768, false}, right{1024, 0, 1024, 768, false};
    MonitorRect rightPrimary = right;
    rightPrimary.primary = true;
    // Flagged primary but without area, and listed first below, so neither the flag nor the
    // position may win for it.
    const MonitorRect empty{0, 0, 0, 0, true};
    struct Case {
        const char* name;
        std::vector<MonitorRect> monitors;
        MonitorRect expected;
    } cases[] = {
        {"no monitors", {}, whole},
        {"none primary: the first", {left, right}, left},
        {"the primary one", {left, rightPrimary}, right},
        {"an empty primary is passed over", {empty, right}, right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameRect(choosePrimaryMonitor(c.monitors, whole), c.expected));
    }
}

TEST(Monitors, ScreenIndexExactElseMostOverlap) {
    const std::vector<MonitorRect> screens{{0, 0, 1024, 768}, {1024, 0, 1024, 768}};
    EXPECT_EQ(matchingScreenIndex(screens, {1024, 0, 1024, 768}), 1);
    // Spans x 900 to 1924: 124 columns on screen 0, 900 on screen 1.
    EXPECT_EQ(matchingScreenIndex(screens, {900, 0, 1024, 768}), 1);
    // Both screens overlap equally; the tie goes to the lower index.
    EXPECT_EQ(matchingScreenIndex(screens, {0, 0, 2048, 768}), 0);
    EXPECT_EQ(matchingScreenIndex(screens, {5000, 0, 10, 10}), -1);
    EXPECT_EQ(matchingScreenIndex({}, {0, 0, 10, 10}), -1);
}

}  // namespace
}  // namespace platform
