#include "rasterhold/back_ends.h"

#include "platform/ui/widgets.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/image_blit.h"
#include "platform/x11/window_system.h"
#include "support/run_record.h"
#include "platform/x11/run_record_x11.h"

namespace rasterhold {

namespace {

void describeX11Display(support::RunRecord& record) {
    if (Display* display = platform::xDisplay()) record.setSetup("display", support::displaySetup(display));
}

}  // namespace

bool openX11BackEnd(RasterholdState& s) {
    s.windowSystem = platform::x11::openWindowSystem();
    if (!s.windowSystem) return false;
    // The images' pixels are packed from their red, green and blue.
    platform::useLinearColormaps();
    platform::plainTextOnColormappedScreens();
    s.canvas = &platform::x11Canvas2D();
    s.pictureDisplay = &platform::x11Pictures();
    s.widgets = &platform::ui::widgets();
    s.describeDisplay = describeX11Display;
    return true;
}

}  // namespace rasterhold
