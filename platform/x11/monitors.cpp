/*
 * Picks the primary monitor from a list and finds the screen rectangle that matches a given
 * monitor, by plain comparison of coordinates.
 */
#include "platform/x11/monitors.h"

#include <algorithm>

namespace platform {

MonitorRect choosePrimaryMonitor(const std::vector<MonitorRect>& monitors, const MonitorRect& wholeScreen) {
    const MonitorRect* first = nullptr;
    for (const MonitorRect& m : monitors) {
        if (m.width <= 0 || m.height <= 0) continue;
        if (m.primary) return m;
        if (!first) first = &m;
    }
    return first ? *first : wholeScreen;
}

int matchingScreenIndex(const std::vector<MonitorRect>& screens, const MonitorRect& monitor) {
    int best = -1;
    long bestArea = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        const MonitorRect& s = screens[i];
        if (s.x == monitor.x && s.y == monitor.y && s.width == monitor.width && s.height == monitor.height)
            return static_cast<int>(i);
        // Width of the overlap, zero or negative when there is none: a screen from 1900 to 2000
        // and a monitor from 0 to 1920 share 20.
        const long w = std::min(s.x + s.width, monitor.x + monitor.width) - std::max(s.x, monitor.x);
        const long h = std::min(s.y + s.height, monitor.y + monitor.height) - std::max(s.y, monitor.y);
        // Both sides are tested, as two negative ones would multiply to a positive area. Equal
        // areas keep the earlier screen.
        if (w > 0 && h > 0 && w * h > bestArea) {
            bestArea = w * h;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace platform
