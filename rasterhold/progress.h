// The progress lines of a run on a terminal: one when each part of a size
// starts (enlarge, save, load, scroll, rotate), with "size k of n" and an
// estimate of the time left from what the sizes so far took. The driver
// gives the clock readings, taken between timed spans; everything here is
// arithmetic and text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rasterhold {

// The parts of a size that get a line, each where a timed span starts.
enum class SizePart { enlarge, save, load, scroll, rotate };
const char* sizePartName(SizePart part);

// What a finished size took in all, and how much of it the timed spans that
// work on the image took (enlarge, save, load, rotate: the columns that
// grow with its bytes; not the scroll test, which RUNSECS sets, nor the
// pause after the rotation).
struct SizeTook {
    uint32_t bytes;
    double seconds;
    double imageSeconds;
};

// The seconds the run still takes: the rest of the current size, whose
// bytes come first in toCome and of which intoCurrent seconds are spent,
// and the sizes after it. A size is taken to cost a fixed part, the mean of
// the finished sizes' time beside their image spans, and a part in
// proportion to its bytes, their image spans' seconds a MB fitted by least
// squares through 0 (so the largest sizes done weigh most). Negative when no
// size has finished yet: nothing to go by.
double estimateSecondsLeft(const std::vector<SizeTook>& done, const std::vector<uint32_t>& toCome,
                           double intoCurrent);

// An estimate rounded as it is told: to the second below 10 s, to 5 s below
// a minute, to 10 s below an hour, to the minute above.
long roundedEstimate(double seconds);

// "rasterhold: size 3 of 11 (2.0 MB), enlarge; about 2 min 10 s left", or
// "...; estimating the time left" for a negative estimate.
std::string sizeProgressLine(int position, int count, uint32_t bytes, SizePart part, double secondsLeft);

// What a run's progress keeps: whether the lines are printed (standard
// output is a terminal), when the current size began and what the finished
// sizes took. Times are seconds of one monotonic clock.
struct RunProgress {
    bool on = false;
    double sizeStart = 0;
    std::vector<SizeTook> done;
};

// A part of ladder entry k starts at `now`, in a run that ends before entry
// ladderEnd: its line. The first part of the run's first entry (k = 2)
// forgets an earlier run.
std::string partStarts(RunProgress& p, int k, int ladderEnd, SizePart part, double now);
// Entry k is done at `now`; its image spans took imageSeconds.
void sizeEnds(RunProgress& p, int k, double now, double imageSeconds);

}  // namespace rasterhold
