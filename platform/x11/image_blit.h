// 24-bit bottom-up pictures (rows of blue, green, red bytes, the first
// stored row being the bottom of the picture) on an X window: as a pixmap
// made from the pixels once and copied to the window with XCopyArea, or
// drawn straight from the pixel array. Both show the picture upright.
//
// Pixels reach the server through MIT-SHM: rows are converted into one of
// two shared strips while the server copies the other one out
// (XShmPutImage), so no pixel goes through the X connection. Where the
// server cannot share memory with us (a remote display) they are sent with
// XPutImage instead; sharedMemoryImages() tells which.
//
// TrueColor and DirectColor screens of 16 and 32 bits per pixel take the
// colour as it is; 8-bit colormapped screens show each pixel as the nearest
// colour of a 6 x 6 x 6 colour cube allocated once in the windows' colormap,
// as a 256-colour display would.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <X11/Xlib.h>

#include "platform/ws/pictures.h"

namespace platform {

// Turns 24-bit pixels into the pixel values of the default visual.
class PixelConverter {
public:
    PixelConverter();
    // False for visuals it cannot draw on.
    bool usable() const { return usable_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    // Converts count pixels of src (B, G, R) into dst.
    void convertRow(const uint8_t* src, uint8_t* dst, int count) const;

private:
    bool usable_ = false;
    bool plain32_ = false;  // 32 bits per pixel with 8-bit red, green, blue fields
    int bytesPerPixel_ = 4;
    uint32_t red_[256] = {}, green_[256] = {}, blue_[256] = {};
    const uint8_t* cube_ = nullptr;  // 8 bits: cube index (red_ + green_ + blue_) -> pixel
};

// The 24-to-32-bit conversion for visuals whose red, green and blue masks
// are 0xFF0000, 0xFF00 and 0xFF: vectorised where the processor has SSSE3,
// the plain loop otherwise (and for the last few pixels).
void convertPlain32(const uint8_t* src, uint32_t* dst, int count);
void convertPlain32Scalar(const uint8_t* src, uint32_t* dst, int count);

// Whether pictures go to the server through shared memory (false on a
// display that cannot share memory with this process). Needs the display.
bool sharedMemoryImages();

// A pixmap holding a whole picture upright, with a GC to copy from it.
class DeviceImage {
public:
    // Makes the pixmap for the window's screen and fills it from the
    // pixels (width x height, stride 3 x width); null when the server cannot
    // make the pixmap, which is found out before returning.
    static std::unique_ptr<DeviceImage> create(Window window, const uint8_t* pixels, int width, int height);
    ~DeviceImage();
    DeviceImage(const DeviceImage&) = delete;
    DeviceImage& operator=(const DeviceImage&) = delete;

    // XCopyArea of w x h from (srcX, srcY), counted from the picture's top
    // left, to (destX, destY) of the window.
    void copyTo(Window window, int destX, int destY, int w, int h, int srcX, int srcY) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    DeviceImage() = default;
    Pixmap pixmap_ = 0;
    GC gc_ = nullptr;
    int width_ = 0, height_ = 0;
};

// Draws from pixel arrays to a window.
class PixelDrawer {
public:
    explicit PixelDrawer(Window window);
    ~PixelDrawer();
    PixelDrawer(const PixelDrawer&) = delete;
    PixelDrawer& operator=(const PixelDrawer&) = delete;

    // Draws the picture of h stored rows that starts at bits (stride
    // 3 x rowPixels), columns srcX .. srcX + w - 1, at (destX, destY): its
    // stored row h - 1 at the top. False when nothing can be drawn.
    bool draw(int destX, int destY, int w, int h, const uint8_t* bits, int rowPixels, int srcX);

private:
    Window window_;
    GC gc_;
    PixelConverter converter_;
};

// Sees the expose events of a window as they are dispatched and calls the
// handler once for each group (the last event of a group).
class ExposeWatch {
public:
    ExposeWatch(Window window, void (*handler)(void* ctx), void* ctx);
    ~ExposeWatch();
    ExposeWatch(const ExposeWatch&) = delete;
    ExposeWatch& operator=(const ExposeWatch&) = delete;

private:
    static int onEvent(void* event, void* data);
    Window window_;
    void (*handler_)(void*);
    void* ctx_;
};

// The pictures of program windows (platform::ProgramWindow) behind
// platform::ws::PictureDisplay: DeviceImage for the pictures the display
// holds, PixelDrawer for the pixels, ExposeWatch for the repaint.
ws::PictureDisplay& x11Pictures();

}  // namespace platform
