// The window the Wayland benchmarks draw into: the back end opened, a
// full-screen window mapped, and the compositor checked for presentation
// feedback, which every benchmark's frames are counted by.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include <wayland-client.h>

#include "presentation-time-client-protocol.h"

#include "platform/wayland/window_system.h"

namespace platform::wayland::bench {

struct BenchWindow {
    std::unique_ptr<ws::WindowSystem> system;
    WaylandWindowSystem* wayland = nullptr;
    std::unique_ptr<ws::MainWindow> window;
    WaylandWindow* w = nullptr;

    // 0 when the window is up; else the benchmark's exit status (2: no
    // compositor, 1: no presentation feedback), after saying why.
    int open(const char* name) {
        system = openWindowSystem();
        wayland = dynamic_cast<WaylandWindowSystem*>(system.get());
        if (!wayland) return 2;
        if (!wayland->connection().presentation()) {
            std::fprintf(stderr, "%s: the compositor has no wp_presentation\n", name);
            return 1;
        }
        ws::WindowRequest request;
        request.fullScreen = true;
        request.caption = name;
        window = system->openWindow(request);
        w = static_cast<WaylandWindow*>(window.get());
        window->show();
        window->waitUntilMapped();
        return 0;
    }
    Connection& connection() { return wayland->connection(); }
};

// The bare sides' count of the presentation feedback they asked for and the
// compositor answered (presented or discarded), each feedback destroyed as
// it is answered.
struct FeedbackCount {
    uint64_t sent = 0, answered = 0;

    void ask(wp_presentation* presentation, wl_surface* surface) {
        wp_presentation_feedback_add_listener(wp_presentation_feedback(presentation, surface), &listener, this);
        ++sent;
    }
    bool pending() const { return answered < sent; }

private:
    static void syncOutput(void*, struct wp_presentation_feedback*, wl_output*) {}
    static void presented(void* data, struct wp_presentation_feedback* f, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, uint32_t) {
        wp_presentation_feedback_destroy(f);
        ++static_cast<FeedbackCount*>(data)->answered;
    }
    static void discarded(void* data, struct wp_presentation_feedback* f) {
        wp_presentation_feedback_destroy(f);
        ++static_cast<FeedbackCount*>(data)->answered;
    }
    static constexpr wp_presentation_feedback_listener listener{syncOutput, presented, discarded};
};

// The bare sides' ring of full-window wl_shm buffers (XRGB8888) in one
// shared-memory pool, each busy from its commit until the compositor
// releases it.
class ShmBuffers {
public:
    struct Buffer {
        wl_buffer* proxy = nullptr;
        uint32_t* pixels = nullptr;
        bool busy = false;
    };
    static constexpr int kCount = 3;

    ShmBuffers(wl_shm* shm, int width, int height, const char* name) {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        const int fd = memfd_create(name, MFD_CLOEXEC);
        if (fd < 0) return;
        if (ftruncate(fd, off_t(bytes * kCount)) == 0) {
            void* memory = mmap(nullptr, bytes * kCount, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (memory != MAP_FAILED) {
                memory_ = memory;
                mapped_ = bytes * kCount;
                pool_ = wl_shm_create_pool(shm, fd, int32_t(mapped_));
            }
        }
        close(fd);
        if (!pool_) return;
        for (int i = 0; i < kCount; ++i) {
            buffers_[i].pixels = reinterpret_cast<uint32_t*>(static_cast<char*>(memory_) + bytes * size_t(i));
            buffers_[i].proxy = wl_shm_pool_create_buffer(pool_, int32_t(bytes * size_t(i)), width, height, width * 4,
                                                          WL_SHM_FORMAT_XRGB8888);
            wl_buffer_add_listener(buffers_[i].proxy, &listener, &buffers_[i]);
        }
    }
    ~ShmBuffers() {
        for (auto& b : buffers_) {
            if (b.proxy) wl_buffer_destroy(b.proxy);
        }
        if (pool_) wl_shm_pool_destroy(pool_);
        if (memory_) munmap(memory_, mapped_);
    }
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    bool ok() const { return pool_ != nullptr; }
    // A buffer the compositor does not hold, or none.
    Buffer* idle() {
        for (auto& b : buffers_) {
            if (!b.busy) return &b;
        }
        return nullptr;
    }
    // An idle buffer, dispatching the compositor's events until one is.
    Buffer& take(wl_display* display) {
        Buffer* b;
        while (!(b = idle())) wl_display_dispatch(display);
        return *b;
    }

private:
    static void release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
    static constexpr wl_buffer_listener listener{release};

    void* memory_ = nullptr;
    size_t mapped_ = 0;
    wl_shm_pool* pool_ = nullptr;
    Buffer buffers_[kCount];
};

}  // namespace platform::wayland::bench
