/*
 * Manages the single panel held in s.panel, takes memory samples and tells long operations when to
 * stop. Opening either kind of panel closes the one before it, and without a window or widgets the
 * work goes on with no panel. takeEscapeBaseline has to run before the stopRequested checks that
 * depend on it, since it clears the latch and sets the state they compare with.
 */
#include "rasterhold/panels.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/io/memory_status.h"
#include "rasterhold/memory_lines.h"
#include "rasterhold/test_driver.h"
#include "platform/process/signals.h"

namespace rasterhold {

void sampleMemory(RasterholdState& s) {
    s.sample = sampleFrom(platform::readMemoryFigures());
    updateWorst(s.worst, s.sample);
}

void openWaitPanel(RasterholdState& s) {
    closePanels(s);
    if (!s.window || !s.widgets) return;
    s.panel = s.widgets->openPanel(
        *s.window, "Progress Panel", s.panelText,
        {"System Activity - WAIT - Or Kill Via Windows", "WARNING: Killing might not erase large BMP files"});
}

void closePanels(RasterholdState& s) {
    if (s.panel) s.panel->destroyBar();
    s.panel.reset();
}

bool startProgress(RasterholdState& s, int range) {
    closePanels(s);
    if (!s.window || !s.widgets) return true;  // no display to show progress on
    s.panel = s.widgets->openPanel(*s.window, "Progress Panel", s.panelText, {"Press ESC to terminate program"});
    const bool made = s.panel && s.panel->createBar(range);
    // createBar is reached only if the panel exists; a missing panel and a missing bar both count
    // as failure.
    if (!made) {
        const int code = s.panel ? EINVAL : ENOMEM;  // no bar without its panel
        sampleMemory(s);
        std::snprintf(s.errorText, sizeof s.errorText, "Create Progress Window Failed Error %d 0x%8.8lx", code,
                      static_cast<unsigned long>(code));
        failRun(s);
        return false;
    }
    s.panel->setStep(10);
    return true;
}

void stepProgress(RasterholdState& s) {
    if (s.panel) s.panel->stepIt();
}

// Moves the bar in a single stepIt: 7 units set the step to 7, step once, then put the step back
// to 1.
void stepProgressBy(RasterholdState& s, int units) {
    if (!s.panel || units <= 0) return;
    s.panel->setStep(units);
    s.panel->stepIt();
    s.panel->setStep(1);
}

bool stopRequested(RasterholdState& s) {
    // Checked before Escape, so a signal also stops a run without a window.
    if (platform::terminationSignal()) {
        std::snprintf(s.errorText, sizeof s.errorText, "Interrupted");
        return true;
    }
    // The latch keeps a press that was seen, even if the key state later matches the baseline
    // again.
    if (s.window && s.windowSystem->escapeKeyState() != s.escapeBaseline) s.escapeLatched = true;
    if (!s.escapeLatched) return false;
    std::snprintf(s.errorText, sizeof s.errorText, "Escape Pressed");
    return true;
}

void takeEscapeBaseline(RasterholdState& s) {
    s.escapeLatched = false;
    if (s.window) s.escapeBaseline = s.windowSystem->escapeKeyStateFromServer();
}

}  // namespace rasterhold
