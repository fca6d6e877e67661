// A swapchain of XRGB8888 wl_shm buffers for one surface: the buffers lie
// in one memfd pool; a buffer committed belongs to the compositor until it
// releases it (BufferSlots keeps the account). Each present asks the
// compositor for presentation feedback, which goes to the FrameClock, and,
// for a paced loop, for a frame callback (the compositor's "now is a good
// time to draw the next frame").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wayland/buffer_slots.h"
#include "platform/wayland/frame_clock.h"

struct wl_surface;
struct wl_shm_pool;
struct wl_buffer;
struct wl_callback;
struct wp_presentation_feedback;

namespace platform::wayland {

class Connection;

class ShmSwapchain {
public:
    // count buffers of width x height pixels for surface. ok() says whether
    // they were made (error() why not).
    ShmSwapchain(Connection& connection, wl_surface* surface, int width, int height, int count);
    ~ShmSwapchain();
    ShmSwapchain(const ShmSwapchain&) = delete;
    ShmSwapchain& operator=(const ShmSwapchain&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int strideBytes() const { return width_ * 4; }

    // A buffer to draw into: pixels (0x00RRGGBB, strideBytes() a row) and
    // its slot; slot -1 and no pixels when the compositor holds them all.
    struct Frame {
        int slot = -1;
        uint32_t* pixels = nullptr;
    };
    // Takes a free buffer; when none is free and wait is true, handles
    // events until the compositor releases one (or the connection fails).
    Frame acquire(bool wait);
    // Gives back a buffer acquired and not presented.
    void abandon(const Frame& frame);
    // Attaches the buffer, damages all of it (or the box x, y, width,
    // height of it when width > 0), asks for feedback (and a frame callback
    // when paced), commits and sends: the frame's number in the clock.
    uint64_t present(const Frame& frame, bool paced, int x = 0, int y = 0, int width = 0, int height = 0);
    // A frame callback asked for has not come yet.
    bool framePending() const { return frameCallback_ != nullptr; }
    // Handles events until the frame callback came; false when the
    // connection failed first.
    bool waitForFrame();
    // Handles events until frame's feedback came (presented or discarded):
    // the completion read of a timed run. False when the connection failed,
    // or the compositor has no presentation feedback.
    bool waitSettled(uint64_t frame);

    const FrameClock& clock() const { return clock_; }
    FrameClock& clock() { return clock_; }
    const BufferSlots& slots() const { return slots_; }
    uint64_t frameCallbacks() const { return frameCallbacks_; }

private:
    struct Buffer {
        ShmSwapchain* chain = nullptr;
        int slot = 0;
        wl_buffer* proxy = nullptr;
        uint32_t* pixels = nullptr;
    };
    struct Feedback {
        ShmSwapchain* chain = nullptr;
        struct wp_presentation_feedback* proxy = nullptr;
        uint64_t frame = 0;
    };
    Connection& connection_;
    wl_surface* surface_;
    int width_, height_;
    std::string error_;
    void* memory_ = nullptr;
    size_t poolBytes_ = 0;
    wl_shm_pool* pool_ = nullptr;
    std::vector<Buffer> buffers_;
    BufferSlots slots_;
    FrameClock clock_;
    // Feedback waiting, in a ring reused frame after frame: no allocation
    // of ours per present.
    std::vector<Feedback> feedback_;
    size_t nextFeedback_ = 0;
    wl_callback* frameCallback_ = nullptr;
    uint64_t frameCallbacks_ = 0;
    Feedback* takeFeedbackSlot();
    friend struct SwapchainEvents;
};

}  // namespace platform::wayland
