/*
 * Stands in for pictures on a window: picturesFor keeps the repaint handler and returns a maker,
 * which logs each request and either refuses it by size or returns a picture that holds its
 * dimensions and no pixels. The maker, its pictures and the display write to one log by reference,
 * so the display and the log must outlive them.
 */
#include "platform/null/null_pictures.h"

#include <cstdio>

namespace platform::null {

namespace {

class NullPicture final : public DevicePicture {
public:
    NullPicture(CallLog& log, int width, int height) : log_(log), width_(width), height_(height) {}
    // Only the call: a scroll test's copies differ in place alone and are
    // kept once with their count.
    void copyTo(int, int, int, int, int, int) const override { log_.add("copyTo"); }
    int width() const override { return width_; }
    int height() const override { return height_; }

private:
    CallLog& log_;
    int width_, height_;
};

}  // namespace

class NullWindowPictures final : public ws::WindowPictures {
public:
    explicit NullWindowPictures(NullPictureDisplay& display) : display_(display) {}
    std::unique_ptr<DevicePicture> makePicture(const uint8_t*, int width, int height) override {
        char text[64];
        const long pixels = static_cast<long>(width) * height;
        // A negative limit refuses nothing, and a picture exactly at the limit is made: with 100,
        // 10x10 passes and 101x1 gets nullptr.
        const bool refused = display_.refuseAbovePixels >= 0 && pixels > display_.refuseAbovePixels;
        std::snprintf(text, sizeof text, "makePicture %dx%d%s", width, height, refused ? " refused" : "");
        display_.log_.add(text);
        if (refused) return nullptr;
        return std::make_unique<NullPicture>(display_.log_, width, height);
    }
    bool draw(int, int, int w, int h, const uint8_t* bits, int, int) override {
        display_.log_.add("draw");
        // Nothing is painted; the result is false for null bits or an empty size.
        return bits && w > 0 && h > 0;
    }
    bool sharedMemory() const override { return true; }

private:
    NullPictureDisplay& display_;
};

std::unique_ptr<ws::WindowPictures> NullPictureDisplay::picturesFor(ws::MainWindow&, std::function<void()> repaint) {
    log_.add("picturesFor");
    repaint_ = std::move(repaint);
    return std::make_unique<NullWindowPictures>(*this);
}

}  // namespace platform::null
