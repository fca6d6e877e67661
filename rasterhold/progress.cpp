/*
 * Predicts how long a run still takes from the sizes already finished, and words it as a progress
 * line. partStarts restarts the size's clock at its enlarge part and estimates from the records in
 * p.done; sizeEnds adds the finished size to those records. Each size must therefore begin with
 * enlarge and call sizeEnds before the next enlarge moves sizeStart.
 */
#include "rasterhold/progress.h"

#include <algorithm>
#include <cmath>

#include "rasterhold/size_ladder.h"
#include "support/progress_lines.h"
#include "support/text_format.h"

namespace rasterhold {

namespace {

constexpr int kFirstEntry = 2;  // the run's first ladder entry
constexpr double kMB = 1.0 / 1048576.0;

// The fixed seconds and the seconds a MB of a size, from the finished ones.
struct SizeCost {
    double fixed = 0;
    double perMB = 0;
    double of(uint32_t bytes) const { return fixed + perMB * bytes * kMB; }
};

// Needs at least one finished size, as it divides by their number. Example: 1 MB took 2 s, 1 s of
// it on the image, and 2 MB took 3 s, 2 s on the image. The fixed part is 2 / 2 = 1 s, the slope 5
// / 5 = 1 s a MB, so 4 MB is put at 5 s.
SizeCost fitCost(const std::vector<SizeTook>& done) {
    double beside = 0, sxx = 0, sxy = 0;
    for (const SizeTook& d : done) {
        const double x = d.bytes * kMB;
        beside += d.seconds - d.imageSeconds;
        sxx += x * x;
        sxy += x * d.imageSeconds;
    }
    SizeCost c;
    c.fixed = std::max(0.0, beside / static_cast<double>(done.size()));
    c.perMB = sxx > 0 ? std::max(0.0, sxy / sxx) : 0;
    return c;
}

}  // namespace

const char* sizePartName(SizePart part) {
    switch (part) {
        case SizePart::enlarge: return "enlarge";
        case SizePart::save: return "save";
        case SizePart::load: return "load";
        case SizePart::scroll: return "scroll";
        case SizePart::rotate: return "rotate";
    }
    return "";
}

double estimateSecondsLeft(const std::vector<SizeTook>& done, const std::vector<uint32_t>& toCome,
                           double intoCurrent) {
    if (done.empty()) return -1;
    const SizeCost cost = fitCost(done);
    double left = 0;
    for (size_t i = 0; i < toCome.size(); ++i) {
        const double size = cost.of(toCome[i]);
        // Only the first size has time already spent. If it overruns its estimate it counts as 0,
        // rather than taking time from the sizes after it.
        left += i == 0 ? std::max(0.0, size - intoCurrent) : size;
    }
    return left;
}

long roundedEstimate(double seconds) {
    if (seconds <= 0) return 0;
    // The limits lie where rounding reaches the next range: 57.4 s gives 55, while 57.5 s already
    // uses the 10 s step and gives 60.
    const long step = seconds < 9.5 ? 1 : seconds < 57.5 ? 5 : seconds < 3595 ? 10 : 60;
    return std::lround(seconds / step) * step;
}

std::string sizeProgressLine(int position, int count, uint32_t bytes, SizePart part, double secondsLeft) {
    std::string line = support::formatText("rasterhold: size %d of %d (%.1f MB), %s; ", position, count, bytes * kMB,
                                           sizePartName(part));
    if (secondsLeft < 0) {
        line += "estimating the time left\n";
    } else {
        const long rounded = roundedEstimate(secondsLeft);
        line += rounded == 0 ? std::string("less than a second left\n")
                             : "about " + support::durationText(rounded) + " left\n";
    }
    return line;
}

std::string partStarts(RunProgress& p, int k, int ladderEnd, SizePart part, double now) {
    if (part == SizePart::enlarge) {
        if (k == kFirstEntry) p.done.clear();
        p.sizeStart = now;
    }
    std::vector<uint32_t> toCome;
    for (int e = k; e < ladderEnd && e < kLadderEntries; ++e) toCome.push_back(SizeLadder[e].bufferBytes);
    const double left = estimateSecondsLeft(p.done, toCome, now - p.sizeStart);
    // Entry 2 is shown as size 1, so k = 4 with ladderEnd = 13 reads "size 3 of 11".
    return sizeProgressLine(k - kFirstEntry + 1, ladderEnd - kFirstEntry, SizeLadder[k].bufferBytes, part, left);
}

void sizeEnds(RunProgress& p, int k, double now, double imageSeconds) {
    p.done.push_back({SizeLadder[k].bufferBytes, now - p.sizeStart, imageSeconds});
}

}  // namespace rasterhold
