// wayland_picture_scroll_bench: two ways to scroll a picture taller than
// the window on a Wayland compositor, one step a frame, each frame paced by
// the compositor's frame callback (scripts/with-weston WxH --
// build/bin/wayland_picture_scroll_bench):
//   re-commit  the window's pictures (platform/wayland/pictures): each step
//              copies the window's part of the picture into a free wl_shm
//              buffer and commits it, as the programs scroll;
//   viewport   the whole picture in one wl_shm buffer attached once; each
//              step moves wp_viewporter's source rectangle and commits, so
//              the compositor picks the part out of the picture.
// For each: steps a second, and the processor time per step of this
// program and of the compositor (from /proc, when SUITE_WESTON_PID names
// it), so it shows where each way puts the work.
//
//   wayland_picture_scroll_bench [SECONDS [ROUNDS]]   (default 2 s, 3 rounds)
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <wayland-client.h>

#include "platform/wayland/pictures.h"
#include "platform/wayland/window_system.h"
#include "presentation-time-client-protocol.h"
#include "support/bench_arguments.h"
#include "viewporter-client-protocol.h"

using namespace platform::wayland;
using Clock = std::chrono::steady_clock;

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The compositor's user and system time, 0 when not known.
double compositorSeconds() {
    const char* pid = std::getenv("SUITE_WESTON_PID");
    if (!pid) return 0;
    std::ifstream in(std::string("/proc/") + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    // Fields 14 and 15 (utime, stime), counted after the name's ')'.
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size() && fields.size() < 13) {
        const size_t end = text.find(' ', at);
        fields.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    if (fields.size() < 13) return 0;
    return double(std::stoull(fields[11]) + std::stoull(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

struct Figures {
    double stepsPerSecond = 0, clientMs = 0, compositorMs = 0;
};

// The picture as one buffer, shown through a viewport.
class ViewportScroll {
public:
    ViewportScroll(Connection& c, wl_surface* surface, const std::vector<uint32_t>& picture, int n, int w, int h)
        : c_(c), surface_(surface), w_(w), h_(h), n_(n) {
        bytes_ = picture.size() * 4;
        const int fd = memfd_create("picture", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(bytes_)) != 0) return;
        memory_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        std::copy(picture.begin(), picture.end(), static_cast<uint32_t*>(memory_));
        pool_ = wl_shm_create_pool(c.shm(), fd, int32_t(bytes_));
        ::close(fd);
        buffer_ = wl_shm_pool_create_buffer(pool_, 0, n, n, n * 4, WL_SHM_FORMAT_XRGB8888);
        viewport_ = wp_viewporter_get_viewport(c.viewporter(), surface);
    }
    ~ViewportScroll() {
        if (viewport_) wp_viewport_destroy(viewport_);
        if (buffer_) wl_buffer_destroy(buffer_);
        if (pool_) wl_shm_pool_destroy(pool_);
        if (memory_) munmap(memory_, bytes_);
    }
    void step(int row) {
        if (first_) wl_surface_attach(surface_, buffer_, 0, 0);
        first_ = false;
        wp_viewport_set_source(viewport_, 0, wl_fixed_from_int(row), wl_fixed_from_int(w_), wl_fixed_from_int(h_));
        wp_viewport_set_destination(viewport_, w_, h_);
        wl_surface_damage_buffer(surface_, 0, row, w_, h_);
        done_ = false;
        wl_callback_add_listener(wl_surface_frame(surface_), &listener, this);
        wl_surface_commit(surface_);
        wl_display_flush(c_.display());
        c_.dispatchUntil([&] { return done_; }, -1);
    }
    int rows() const { return n_ - h_; }

private:
    static void frameDone(void* data, wl_callback* cb, uint32_t) {
        wl_callback_destroy(cb);
        static_cast<ViewportScroll*>(data)->done_ = true;
    }
    static constexpr wl_callback_listener listener{frameDone};
    Connection& c_;
    wl_surface* surface_;
    int w_, h_, n_;
    size_t bytes_ = 0;
    void* memory_ = nullptr;
    wl_shm_pool* pool_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    bool first_ = true, done_ = false;
};

template <typename Step>
Figures timeSteps(double seconds, int rows, Step step) {
    const double client0 = processSeconds(), comp0 = compositorSeconds();
    const auto start = Clock::now();
    long steps = 0;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) step(int(steps++ % rows));
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Figures f;
    f.stepsPerSecond = double(steps) / elapsed;
    f.clientMs = (processSeconds() - client0) * 1000 / double(steps);
    f.compositorMs = (compositorSeconds() - comp0) * 1000 / double(steps);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 2;
    int rounds = 3;
    if (!support::parseBenchArguments(argc, argv, seconds, rounds)) return 64;
    auto system = openWindowSystem();
    auto* wayland = dynamic_cast<WaylandWindowSystem*>(system.get());
    if (!wayland) return 2;
    Connection& c = wayland->connection();
    if (!c.viewporter()) {
        std::fprintf(stderr, "wayland_picture_scroll_bench: the compositor has no wp_viewporter\n");
        return 1;
    }
    platform::ws::WindowRequest request;
    request.fullScreen = true;
    request.caption = "wayland_picture_scroll_bench";
    auto window = system->openWindow(request);
    auto* w = static_cast<WaylandWindow*>(window.get());
    window->show();
    window->waitUntilMapped();
    const int width = window->width(), height = window->height();
    // A square picture twice the window's height, in 24-bit rows bottom-up.
    const int n = std::max(width, 2 * height);
    std::vector<uint8_t> bgr(size_t(n) * size_t(n) * 3);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = uint8_t(i * 7 + i / 4093);
    std::vector<uint32_t> topDown(size_t(n) * size_t(n));
    for (int row = 0; row < n; ++row)
        expandRow(&bgr[size_t(n - 1 - row) * size_t(n) * 3], &topDown[size_t(row) * size_t(n)], n);

    std::printf("Scrolling a %d x %d picture in a %d x %d window on %s, one step a frame\n", n, n, width, height,
                c.compositorName().c_str());
    std::printf("%.1f s a way a round, %d rounds, best round of each\n\n", seconds, rounds);
    std::printf("%-10s %8s %16s %20s\n", "way", "steps/s", "program ms/step", "compositor ms/step");
    Figures best[2];
    for (int r = 0; r < rounds; ++r) {
        {
            WaylandPictureDisplay display;
            auto pictures = display.picturesFor(*window, [] {});
            auto picture = pictures->makePicture(bgr.data(), n, n);
            const Figures f = timeSteps(seconds, n - height, [&](int row) { picture->copyTo(0, 0, width, height, 0, row); });
            pictures->awaitShown();
            if (f.stepsPerSecond > best[0].stepsPerSecond) best[0] = f;
        }
        {
            ViewportScroll viewport(c, w->surface(), topDown, n, width, height);
            const Figures f = timeSteps(seconds, viewport.rows(), [&](int row) { viewport.step(row); });
            if (f.stepsPerSecond > best[1].stepsPerSecond) best[1] = f;
        }
    }
    const char* names[2] = {"re-commit", "viewport"};
    for (int i = 0; i < 2; ++i)
        std::printf("%-10s %8.1f %16.3f %20.3f\n", names[i], best[i].stepsPerSecond, best[i].clientMs,
                    best[i].compositorMs);
    return c.failed() ? 3 : 0;
}
