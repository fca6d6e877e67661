// 24-bit pictures on a program window, as an image program shows them: a
// picture the display holds (made once from the pixels, then copied to the
// window as often as the program likes), or pixels drawn straight from the
// program's memory. Pixels are bottom-up rows of blue, green, red bytes,
// the first stored row being the bottom of the picture; both ways show the
// picture upright. The X11 back end is platform/x11/image_blit (pixmaps and
// XCopyArea, MIT-SHM strips for the pixels); the Wayland one is
// platform/wayland/pictures (frames of wl_shm buffers).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// A picture held by the display, for the window it was made for.
class DevicePicture {
public:
    virtual ~DevicePicture() = default;
    // Copies w x h from (srcX, srcY), counted from the picture's top left,
    // to (destX, destY) of the window.
    virtual void copyTo(int destX, int destY, int w, int h, int srcX, int srcY) const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

namespace ws {

class MainWindow;

// The pictures of one window, and its repaint.
class WindowPictures {
public:
    virtual ~WindowPictures() = default;
    // Makes a width x height picture from the pixels (stride 3 x width);
    // null when the display cannot hold it, which is known on return.
    virtual std::unique_ptr<DevicePicture> makePicture(const uint8_t* pixels, int width, int height) = 0;
    // Draws the picture of h stored rows that starts at bits (stride
    // 3 x rowPixels), columns srcX .. srcX + w - 1, at (destX, destY): its
    // stored row h - 1 at the top. False when nothing can be drawn.
    virtual bool draw(int destX, int destY, int w, int h, const uint8_t* bits, int rowPixels, int srcX) = 0;
    // Whether pixels reach the display through memory shared with it
    // (false: they cross the connection, and drawing times include that).
    virtual bool sharedMemory() const = 0;
    // Waits until the display has shown (or dropped) the last frame drawn,
    // where the display presents frames of its own (a Wayland compositor):
    // the completion read there. False where the display draws into the
    // window as asked and a read-back of the window is the completion read.
    virtual bool awaitShown() { return false; }
};

// Where a window's pictures come from.
class PictureDisplay {
public:
    virtual ~PictureDisplay() = default;
    // The pictures of a shown window. repaint runs from the event loop
    // whenever part of the window must be drawn again (once for each group
    // of expose events), until the returned object goes.
    virtual std::unique_ptr<WindowPictures> picturesFor(MainWindow& window, std::function<void()> repaint) = 0;
};

}  // namespace ws
}  // namespace platform
