// The monitors of an X screen and the one the programs call "the screen":
// a desktop with two monitors is one X screen spanning both, and a test
// that took the whole X screen would count pixels nobody sees. Pure
// geometry, so the choice can be checked without a display.
#pragma once
#include <vector>

namespace platform {

struct MonitorRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// The monitor marked primary, else the first one with an area; the whole
// screen when there is none.
MonitorRect choosePrimaryMonitor(const std::vector<MonitorRect>& monitors, const MonitorRect& wholeScreen);

// The index of the rectangle in screens (in FLTK's screen order) that is
// exactly the monitor, else the one that overlaps it most; -1 when none
// overlaps it.
int matchingScreenIndex(const std::vector<MonitorRect>& screens, const MonitorRect& monitor);

}  // namespace platform
