/*
 * Draws reach a Wayland surface through shared-memory buffers: acquire hands out a free one,
 * present commits it, and the compositor's release event makes it free again. Listener callbacks
 * receive a pointer to a Buffer, a Feedback entry or the chain itself, and through it update the
 * slot account, the frame clock and the pending frame callback. The waiting methods dispatch
 * events until those callbacks have changed that state. Each acquired frame must go to either
 * present or abandon.
 */
#include "platform/wayland/swapchain.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <wayland-client.h>

#include "platform/wayland/connection.h"
#include "presentation-time-client-protocol.h"

namespace platform::wayland {

struct SwapchainEvents {
    static void release(void* data, wl_buffer*) {
        auto* b = static_cast<ShmSwapchain::Buffer*>(data);
        b->chain->slots_.released(b->slot);
    }
    static constexpr wl_buffer_listener bufferListener{release};

    static void frameDone(void* data, wl_callback* callback, uint32_t) {
        auto* chain = static_cast<ShmSwapchain*>(data);
        wl_callback_destroy(callback);
        if (chain->frameCallback_ == callback) chain->frameCallback_ = nullptr;
        ++chain->frameCallbacks_;
    }
    static constexpr wl_callback_listener frameListener{frameDone};

    // A null proxy marks the ring entry as free, so takeFeedbackSlot can hand it out again.
    static void done(ShmSwapchain::Feedback* f) {
        wp_presentation_feedback_destroy(f->proxy);
        f->proxy = nullptr;
    }
    // Does nothing, but the entry must exist: libwayland aborts when an event arrives for a null
    // handler.
    static void syncOutput(void*, struct wp_presentation_feedback*, wl_output*) {}
    // The protocol splits 64-bit values into two 32-bit halves. Seconds 5 and nsec 250 become
    // 5000000250 ns; seqHi 1 and seqLo 2 become 4294967298.
    static void presented(void* data, struct wp_presentation_feedback*, uint32_t secHi, uint32_t secLo, uint32_t nsec,
                          uint32_t refresh, uint32_t seqHi, uint32_t seqLo, uint32_t) {
        auto* f = static_cast<ShmSwapchain::Feedback*>(data);
        const uint64_t seconds = (uint64_t(secHi) << 32) | secLo;
        const uint64_t msc = (uint64_t(seqHi) << 32) | seqLo;
        f->chain->clock_.presented(f->frame, seconds * 1000000000ull + nsec, refresh, msc);
        done(f);
    }
    static void discarded(void* data, struct wp_presentation_feedback*) {
        auto* f = static_cast<ShmSwapchain::Feedback*>(data);
        f->chain->clock_.discarded(f->frame);
        done(f);
    }
    static constexpr wp_presentation_feedback_listener feedbackListener{syncOutput, presented, discarded};
};

ShmSwapchain::ShmSwapchain(Connection& connection, wl_surface* surface, int width, int height, int count)
    : connection_(connection), surface_(surface), width_(width), height_(height), slots_(count), feedback_(64) {
    if (width <= 0 || height <= 0 || count <= 0) {
        error_ = "a swapchain needs a size and at least one buffer";
        return;
    }
    const size_t bufferBytes = size_t(width) * size_t(height) * 4;
    poolBytes_ = bufferBytes * size_t(count);
    const int fd = memfd_create("swapchain", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(poolBytes_)) != 0) {
        // The message is built before close, which may overwrite errno.
        error_ = std::string("no shared memory for the buffers: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        return;
    }
    memory_ = mmap(nullptr, poolBytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory_ == MAP_FAILED) {
        // MAP_FAILED is not null, so it is replaced to keep the destructor from unmapping it.
        memory_ = nullptr;
        error_ = std::string("the buffers' memory cannot be mapped: ") + std::strerror(errno);
        close(fd);
        return;
    }
    pool_ = wl_shm_create_pool(connection.shm(), fd, int32_t(poolBytes_));
    close(fd);  // the compositor has its own descriptor once the request is sent
    // Sized once, before any listener is added: the listeners keep the addresses of these
    // elements, which a later reallocation would leave dangling.
    buffers_.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        Buffer& b = buffers_[size_t(i)];
        b.chain = this;
        b.slot = i;
        // Buffers lie back to back, and the same offset serves our mapping and the compositor's:
        // at 640 x 480 each takes 1228800 bytes, so slot 2 starts at 2457600.
        b.pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(memory_) + bufferBytes * size_t(i));
        b.proxy = wl_shm_pool_create_buffer(pool_, int32_t(bufferBytes * size_t(i)), width, height, width * 4,
                                            WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(b.proxy, &SwapchainEvents::bufferListener, &b);
    }
    for (Feedback& f : feedback_) f.chain = this;
}

ShmSwapchain::~ShmSwapchain() {
    // Destroying the proxies first ensures no later event reaches a callback with a pointer into
    // this object.
    if (frameCallback_) wl_callback_destroy(frameCallback_);
    for (Feedback& f : feedback_) {
        if (f.proxy) wp_presentation_feedback_destroy(f.proxy);
    }
    for (Buffer& b : buffers_) {
        if (b.proxy) wl_buffer_destroy(b.proxy);
    }
    if (pool_) wl_shm_pool_destroy(pool_);
    if (memory_) munmap(memory_, poolBytes_);
    wl_display_flush(connection_.display());
}

ShmSwapchain::Frame ShmSwapchain::acquire(bool wait) {
    if (!ok()) return {};
    int slot = slots_.acquire();
    if (slot < 0 && wait) {
        connection_.dispatchUntil([&] { return slots_.freeCount() > 0; }, -1);
        // Still -1 if the wait ended without a release, which yields the empty frame below.
        slot = slots_.acquire();
    }
    if (slot < 0) return {};
    return {slot, buffers_[size_t(slot)].pixels};
}

void ShmSwapchain::abandon(const Frame& frame) { slots_.abandon(frame.slot); }

// Searches from the entry after the last one tried, wrapping from 63 to 0, and gives null after
// one full round of busy entries.
ShmSwapchain::Feedback* ShmSwapchain::takeFeedbackSlot() {
    for (size_t tried = 0; tried < feedback_.size(); ++tried) {
        Feedback& f = feedback_[nextFeedback_];
        nextFeedback_ = (nextFeedback_ + 1) % feedback_.size();
        if (!f.proxy) return &f;
    }
    return nullptr;
}

uint64_t ShmSwapchain::present(const Frame& frame, bool paced, int x, int y, int width, int height) {
    // A slot not currently acquired is refused before any request is sent.
    if (!slots_.committed(frame.slot)) return 0;
    wl_surface_attach(surface_, buffers_[size_t(frame.slot)].proxy, 0, 0);
    if (width > 0 && height > 0) wl_surface_damage_buffer(surface_, x, y, width, height);
    else wl_surface_damage_buffer(surface_, 0, 0, width_, height_);
    // At most one callback is outstanding; a paced present made while one is pending shares it.
    if (paced && !frameCallback_) {
        frameCallback_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frameCallback_, &SwapchainEvents::frameListener, this);
    }
    uint64_t number = 0;
    // More feedback outstanding than the ring holds means the compositor
    // has stopped answering; the frame then goes uncounted.
    Feedback* f = connection_.presentation() ? takeFeedbackSlot() : nullptr;
    if (f) {
        number = clock_.committed();
        f->frame = number;
        f->proxy = wp_presentation_feedback(connection_.presentation(), surface_);
        wp_presentation_feedback_add_listener(f->proxy, &SwapchainEvents::feedbackListener, f);
    }
    wl_surface_commit(surface_);
    wl_display_flush(connection_.display());
    return number;
}

bool ShmSwapchain::waitForFrame() {
    return connection_.dispatchUntil([&] { return frameCallback_ == nullptr; }, -1);
}

bool ShmSwapchain::waitSettled(uint64_t frame) {
    // present returns 0 for a frame without feedback, so there is nothing to wait for.
    if (frame == 0) return false;
    return connection_.dispatchUntil([&] { return clock_.settled(frame); }, -1);
}

}  // namespace platform::wayland
