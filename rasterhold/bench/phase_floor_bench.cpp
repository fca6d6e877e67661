// Run by hand on the X server and disk to be judged (for example under
// scripts/with-xvfb): does a logged column time the system, or our own
// set-up? For 64, 256 and 512 MB images it runs the program's own phases
// (Enlarge/Display: phases 1-4, Load/Display: 6-7, Rotate: 9-11) and times,
// in the same run, their floor: the kernel alone on fresh pages plus one
// shared-memory put of the whole converted image into a new pixmap (for
// the load, a plain O_DIRECT read of the file in 1 MB pieces instead of the
// kernel). It also times the rotation as the program runs it (its panel,
// its look-ups) against a bare loop of the same access pattern on fresh
// pages. Goals: floor / logged >= 0.8, rotation >= 0.95 of the bare loop.
//   rasterhold_phase_bench [ROUNDS [MB...]]   (default 3 rounds, 64 256 512)
#include <fcntl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "platform/io/page_memory.h"
#include "platform/x11/colormaps.h"
#include "platform/x11/display.h"
#include "platform/x11/draw2d.h"
#include "platform/x11/image_blit.h"
#include "platform/x11/window.h"
#include "rasterhold/back_ends.h"
#include "rasterhold/bmp_layout.h"
#include "rasterhold/image_files.h"
#include "rasterhold/image_kernels.h"
#include "rasterhold/image_operations.h"
#include "rasterhold/poll_rule.h"
#include "rasterhold/state.h"
#include "rasterhold/test_driver.h"

using namespace rasterhold;

namespace {

double now() { return monotonicNanoseconds() * 1e-9; }
bool keepGoing(void*) { return true; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One shared-memory image of the whole picture, converted once, outside
// every timed span.
struct SharedPicture {
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    SharedPicture(const uint8_t* pixels, int n) {
        Display* d = platform::xDisplay();
        image = XShmCreateImage(d, platform::xVisual(), static_cast<unsigned>(platform::xDepth()), ZPixmap, nullptr,
                                &info, static_cast<unsigned>(n), static_cast<unsigned>(n));
        info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * n, IPC_CREAT | 0600);
        info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        info.readOnly = True;
        XShmAttach(d, &info);
        XSync(d, False);
        shmctl(info.shmid, IPC_RMID, nullptr);
        platform::PixelConverter converter;
        for (int r = 0; r < n; ++r)
            converter.convertRow(pixels + static_cast<size_t>(n - 1 - r) * n * 3,
                                 reinterpret_cast<uint8_t*>(image->data) + static_cast<size_t>(r) * image->bytes_per_line,
                                 n);
    }
    ~SharedPicture() {
        Display* d = platform::xDisplay();
        XShmDetach(d, &info);
        XSync(d, False);
        shmdt(info.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
    }
    // A new pixmap filled by one put, completed by a round trip.
    void putIntoNewPixmap(Window window, int n) const {
        Display* d = platform::xDisplay();
        const Pixmap p = XCreatePixmap(d, window, static_cast<unsigned>(n), static_cast<unsigned>(n),
                                       static_cast<unsigned>(platform::xDepth()));
        GC gc = XCreateGC(d, p, 0, nullptr);
        XShmPutImage(d, p, gc, image, 0, 0, 0, 0, static_cast<unsigned>(n), static_cast<unsigned>(n), False);
        XSync(d, False);
        XFreeGC(d, gc);
        XFreePixmap(d, p);
        XSync(d, False);
    }
};

double plainRead(const char* name, uint8_t* block, size_t size) {
    const int fd = open(name, O_RDONLY | O_DIRECT);
    if (fd < 0) {
        std::perror(name);
        std::exit(1);
    }
    const size_t piece = 1 << 20;
    for (size_t at = 0; at < size; at += piece)
        if (read(fd, block + at, piece) != static_cast<ssize_t>(piece)) {
            std::perror("read");
            std::exit(1);
        }
    close(fd);
    return 0;
}

// The rotation's access pattern with nothing else: source rows in order,
// each into an output column from the last stored row down.
void bareRotate(const uint8_t* src, uint8_t* out, int n) {
    const size_t stride = static_cast<size_t>(n) * 3;
    for (int i = 0; i < n; ++i) {
        const uint8_t* row = src + i * stride;
        uint8_t* column = out + (n - 1) * stride + 3 * static_cast<size_t>(i);
        for (int x = 0; x < n; ++x) std::memcpy(column - x * stride, row + 3 * x, 3);
    }
}

void runPhases(RasterholdState& s, std::initializer_list<Phase> phases) {
    for (Phase p : phases) {
        s.phase = p;
        runPhase(s);
        if (s.stopFlag) {
            std::fprintf(stderr, "phase %d failed: %s\n", static_cast<int>(p), s.errorText);
            std::exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {64, 256, 512};
    RasterholdState s;
    if (!openX11BackEnd(s)) return 2;  // as Rasterhold does
    const platform::ScreenFacts screen = s.windowSystem->screenFacts();
    platform::ws::WindowRequest request;
    request.x = screen.x;
    request.y = screen.y;
    request.width = screen.width;
    request.height = screen.height;
    request.caption = "rasterhold phase bench";
    s.window = s.windowSystem->openWindow(request);
    s.window->show();
    s.window->waitUntilMapped();
    const Window xid = static_cast<platform::ProgramWindow&>(*s.window).xid();  // for the floors
    s.windowDC = s.canvas->windowContext(*s.window);
    s.pictures = s.pictureDisplay->picturesFor(*s.window, nullptr);
    s.settings.autoRun = true;
    std::printf("pictures through %s\n", platform::sharedMemoryImages() ? "MIT-SHM" : "XPutImage (no MIT-SHM)");
    std::printf("%-7s %-16s %10s %10s %8s %6s\n", "image", "column", "logged s", "floor s", "ratio", "goal");

    for (int mb : sizes) {
        int k = 2;
        while (k < kLadderEntries - 1 && SizeLadder[k].bufferBytes < static_cast<uint32_t>(mb) << 20) ++k;
        const int n = SizeLadder[k].dimension;
        const uint32_t size = SizeLadder[k].bufferBytes;
        std::vector<double> enlarge, load, rotate, enlargeFloor, loadFloor, rotateFloor, rotation, bare, kernel, deviceBitmap, onePut;
        for (int round = 0; round < rounds; ++round) {
            // The source of the enlargement, entry k - 2, in its slot.
            s.k = k;
            s.settings.ladderEnd = k + 1;
            ImageSlot& slot = slotFor(s, k);
            slot.release();
            if (!slot.buffer.allocate(SizeLadder[k - 2].bufferBytes)) return std::perror("mmap"), 1;
            writeBmpHeaders(slot.buffer.data(), n / 2);
            uint8_t* px = slot.buffer.data() + kPixelOffset;
            for (size_t i = 0; i < static_cast<size_t>(n / 2) * (n / 2) * 3; ++i)
                px[i] = static_cast<uint8_t>(i * 7 + (i >> 11));
            slot.bitmap = s.pictures->makePicture(px, n / 2, n / 2);
            s.runData = true;

            runPhases(s, {Phase::AllocateEnlarged, Phase::Enlarge, Phase::MakeEnlargedBitmap, Phase::DisplayEnlarged});
            enlarge.push_back(s.results[k].enlarge);
            runPhases(s, {Phase::Save, Phase::Load, Phase::DisplayLoaded});
            load.push_back(s.results[k].load);
            runPhases(s, {Phase::AllocateRotated, Phase::Rotate, Phase::DisplayRotated});
            rotate.push_back(s.results[k].rotate);

            // The floors, on the loaded image the phases left.
            const uint8_t* loaded = s.currentSource->buffer.data();
            const SharedPicture picture(loaded + kPixelOffset, n);
            {
                // The loaded image's first quarter stands in for the source:
                // the same bytes to read.
                platform::PageBlock out;
                const double t0 = now();
                out.allocate(size);
                enlargePixels(loaded + kPixelOffset, out.data() + kPixelOffset, n / 2, keepGoing, nullptr);
                picture.putIntoNewPixmap(xid, n);
                enlargeFloor.push_back(now() - t0);
            }
            {
                platform::PageBlock target;
                const double t0 = now();
                target.allocate(size);
                plainRead(SizeLadder[k].fileName, target.data(), size);
                picture.putIntoNewPixmap(xid, n);
                loadFloor.push_back(now() - t0);
            }
            {
                platform::PageBlock out;
                const double t0 = now();
                out.allocate(size);
                rotatePixels(loaded + kPixelOffset, out.data() + kPixelOffset, n, keepGoing, nullptr);
                picture.putIntoNewPixmap(xid, n);
                rotateFloor.push_back(now() - t0);
            }
            // The rotation as phase 10 runs it, and the bare loop, each
            // into fresh pages.
            {
                s.phase = Phase::AllocateRotated;
                if (!makeImageBuffer(s)) return std::fprintf(stderr, "%s\n", s.errorText), 1;
                const double t0 = now();
                if (!rotate90(s)) return std::fprintf(stderr, "%s\n", s.errorText), 1;
                rotation.push_back(now() - t0);
                s.outputImage.release();
                platform::PageBlock out, out2;
                out.allocate(size);
                const double t1 = now();
                bareRotate(loaded + kPixelOffset, out.data() + kPixelOffset, n);
                bare.push_back(now() - t1);
                out2.allocate(size);
                const double t2 = now();
                rotatePixels(loaded + kPixelOffset, out2.data() + kPixelOffset, n, keepGoing, nullptr);
                kernel.push_back(now() - t2);
            }
            // The device bitmap as the program makes it (conversion and
            // puts through the shared strips) against the one put.
            {
                double t0 = now();
                auto bitmap = platform::DeviceImage::create(xid, loaded + kPixelOffset, n, n);
                XSync(platform::xDisplay(), False);
                deviceBitmap.push_back(now() - t0);
                bitmap.reset();
                XSync(platform::xDisplay(), False);
                t0 = now();
                picture.putIntoNewPixmap(xid, n);
                onePut.push_back(now() - t0);
            }
            cleanUp(s);
        }
        const struct {
            const char* column;
            double logged, floor, goal;
        } rows[] = {
            {"Enlarge/Display", median(enlarge), median(enlargeFloor), 0.8},
            {"Load/Display", median(load), median(loadFloor), 0.8},
            {"Rotate", median(rotate), median(rotateFloor), 0.8},
            {"rotation/bare", median(rotation), median(bare), 0.95},
            {"kernel/bare", median(kernel), median(bare), 0.95},
            {"bitmap/one put", median(deviceBitmap), median(onePut), 0.8},
        };
        for (const auto& r : rows)
            std::printf("%4d MB %-16s %10.3f %10.3f %8.2f %6.2f%s\n", mb, r.column, r.logged, r.floor,
                        r.floor / r.logged, r.goal, r.floor / r.logged >= r.goal ? "" : "  below the goal");
        std::fflush(stdout);
    }
    return 0;
}
