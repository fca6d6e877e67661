// Pictures on a window with no display: every call written to a CallLog
// (a window system's), pictures that can be refused for a test of the path
// that draws from pixels instead.
#pragma once
#include "platform/null/call_log.h"
#include "platform/ws/pictures.h"

namespace platform::null {

class NullPictureDisplay final : public ws::PictureDisplay {
public:
    explicit NullPictureDisplay(CallLog& log) : log_(log) {}

    // The script: pictures of more than this many pixels are refused (as a
    // display short of memory refuses them); -1 takes every one.
    long refuseAbovePixels = -1;

    std::unique_ptr<ws::WindowPictures> picturesFor(ws::MainWindow& window, std::function<void()> repaint) override;

    // What the last window's pictures would repaint with (empty when none).
    const std::function<void()>& repaintHandler() const { return repaint_; }

private:
    friend class NullWindowPictures;
    CallLog& log_;
    std::function<void()> repaint_;
};

}  // namespace platform::null
