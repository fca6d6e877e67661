// Rasterhold: times enlarging, saving, loading, scrolling and rotating
// 24-bit images of doubling size and appends the times to BMPTime.txt.
#include <cstdio>

#include "platform/display.h"
#include "platform/window.h"
#include "rasterhold/startup.h"
#include "rasterhold/test_driver.h"

using namespace rasterhold;

int main(int argc, char** argv) {
    RasterholdState s;
    if (!initInstance(s, argc, argv)) return 1;

    if (s.settings.autoRun) {
        setWaitCursor(s, true);
        const bool started = startRun(s);
        setWaitCursor(s, false);
        if (!started) return s.exitStatus;
    }
    messageLoop(s);

    if (s.window->destroyed()) {
        std::fprintf(stderr, "rasterhold: another program destroyed the window; the run ends\n");
        return 3;
    }
    if (platform::xErrorCount() > 0) {
        std::fprintf(stderr, "rasterhold: the X server reported errors; the results may not be sound\n");
        return 3;
    }
    return s.exitStatus;
}
