// Run by hand: are the benchmark's own kernels and file transfers near what
// the machine can do? For 64 MB and 256 MB images it prints the throughput
// of enlargement and rotation against memcpy of the same output size, and
// of saveImageFile and loadImageFile against plain O_DIRECT writes and
// reads of the same bytes in 1 MB pieces, in the current directory.
//   rasterhold_bench [ROUNDS]     (default 3; the best round counts)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/io/page_memory.h"
#include "rasterhold/bmp_layout.h"
#include "rasterhold/image_files.h"
#include "rasterhold/image_kernels.h"
#include "rasterhold/state.h"
#include "rasterhold/test_driver.h"

using namespace rasterhold;

namespace {

// Seconds on a clock that setting the system time does not move; only differences between two
// calls mean anything.
double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// The callback handed to the kernels; it never asks them to stop, so a timed call covers the whole
// picture.
bool keepGoing(void*) { return true; }

// Returns the shortest of the rounds, the one least disturbed by other work on the machine. With
// rounds below 1 it would return the starting 1e30; main ensures at least one.
template <class F>
double best(int rounds, F f) {
    double b = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const double t0 = now();
        f();
        b = std::min(b, now() - t0);
    }
    return b;
}

// The time includes open and close. Whole 1 MB pieces are moved, so size must be a multiple of 1
// MB or the last piece would run past the block; O_DIRECT also expects an aligned block.
double plainTransfer(const char* name, uint8_t* block, size_t size, bool write) {
    const double t0 = now();
    const int fd = write ? open(name, O_WRONLY | O_CREAT | O_TRUNC | O_DIRECT, 0644) : open(name, O_RDONLY | O_DIRECT);
    if (fd < 0) {
        std::perror(name);
        std::exit(1);
    }
    const size_t piece = 1 << 20;
    for (size_t at = 0; at < size; at += piece) {
        const ssize_t n = write ? ::write(fd, block + at, piece) : ::read(fd, block + at, piece);
        // A short count ends the run just as an error does, so a returned time stands for all the
        // bytes.
        if (n != static_cast<ssize_t>(piece)) {
            std::perror("transfer");
            std::exit(1);
        }
    }
    close(fd);
    return now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is no number, which becomes one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("%-8s %-8s %12s %12s %8s\n", "image", "work", "GB/s", "reference", "ratio");
    // The label below tells these two ladder entries apart by testing for 9, so change both
    // together.
    for (int k : {9, 11}) {
        const int n = SizeLadder[k].dimension;
        const size_t outBytes = static_cast<size_t>(n) * n * 3;
        const size_t size = SizeLadder[k].bufferBytes;
        platform::PageBlock src, out, copy;
        // The source has half the side and so a quarter of the pixels: a side of 4 needs 48 bytes,
        // a side of 2 needs 12.
        if (!src.allocate(size / 4 + 4096) || !out.allocate(size) || !copy.allocate(size)) {
            std::perror("mmap");
            return 1;
        }
        // Filling the blocks before the clock starts brings their pages in, which keeps
        // first-touch page faults out of the timings.
        for (size_t i = 0; i < size / 4; ++i) src.data()[i] = static_cast<uint8_t>(i * 7);
        std::memset(out.data(), 1, size);
        std::memset(copy.data(), 2, size);
        const char* label = k == 9 ? "64 MB" : "256 MB";

        const double enlarge = best(rounds, [&] { enlargePixels(src.data(), out.data() + 54, n / 2, keepGoing, nullptr); });
        const double mcpy = best(rounds, [&] { std::memcpy(copy.data(), out.data(), outBytes); });
        // Reads the picture that the enlargement left in out, so the two must run in this order.
        const double rotate = best(rounds, [&] { rotatePixels(out.data() + 54, copy.data() + 54, n, keepGoing, nullptr); });
        const double gb = outBytes / 1e9;
        // The ratio is reference time over kernel time: 0.02 s for memcpy and 0.04 s for the
        // kernel give 0.50, just meeting the goal.
        std::printf("%-8s %-8s %12.2f %12.2f %8.2f\n", label, "enlarge", gb / enlarge, gb / mcpy, mcpy / enlarge);
        std::printf("%-8s %-8s %12.2f %12.2f %8.2f\n", label, "rotate", gb / rotate, gb / mcpy, mcpy / rotate);

        RasterholdState s;
        s.k = k;
        s.bufferSize = static_cast<uint32_t>(size);
        s.settings.ladderEnd = k + 1;
        // The enlargement was given the block from offset 54 on, so the header bytes still hold
        // the memset fill until now.
        writeBmpHeaders(out.data(), n);
        // The state owns the block from here on, which is why the plain write below takes it from
        // s.outputImage and not from out.
        s.outputImage.buffer = std::move(out);
        std::snprintf(s.writeName, sizeof s.writeName, "%s", SizeLadder[k].fileName);
        std::snprintf(s.readName, sizeof s.readName, "%s", SizeLadder[k].fileName);
        double save = 1e30, load = 1e30, plainWrite = 1e30, plainRead = 1e30;
        for (int i = 0; i < rounds; ++i) {
            double t0 = now();
            // Saving comes first in each round because the load reads back the same file name; the
            // plain write and read depend on each other likewise.
            if (!saveImageFile(s)) return std::fprintf(stderr, "%s\n", s.errorText), 1;
            save = std::min(save, now() - t0);
            t0 = now();
            if (!loadImageFile(s, copy)) return std::fprintf(stderr, "%s\n", s.errorText), 1;
            load = std::min(load, now() - t0);
            plainWrite = std::min(plainWrite, plainTransfer("bench-plain.tmp", s.outputImage.buffer.data(), size, true));
            plainRead = std::min(plainRead, plainTransfer("bench-plain.tmp", copy.data(), size, false));
        }
        unlink("bench-plain.tmp");
        cleanUp(s);
        const double fgb = size / 1e9;
        std::printf("%-8s %-8s %12.2f %12.2f %8.2f%s\n", label, "save", fgb / save, fgb / plainWrite, plainWrite / save,
                    s.fileCacheUsed ? "  (through the file cache)" : "");
        std::printf("%-8s %-8s %12.2f %12.2f %8.2f\n", label, "load", fgb / load, fgb / plainRead, plainRead / load);
    }
    std::printf("goals: enlarge >= 0.5 x memcpy; save and load >= 0.9 x plain O_DIRECT\n");
    return 0;
}
