/*
 * Matches compositor feedback to numbered commits and measures the refresh from presentation
 * times. A number from committed waits until presented or discarded removes it, so a second answer
 * for one frame, or an answer for an unknown one, changes no count. Presentation times feed a
 * short list of per-period intervals, whose median in turn helps judge how many periods the next
 * gap spans.
 */
#include "platform/wayland/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::wayland {

uint64_t FrameClock::committed() {
    ++committed_;
    waiting_.push_back(next_);
    return next_++;
}

bool FrameClock::forget(uint64_t frame) {
    const auto it = std::find(waiting_.begin(), waiting_.end(), frame);
    if (it == waiting_.end()) return false;
    waiting_.erase(it);
    return true;
}

bool FrameClock::presented(uint64_t frame, uint64_t timeNs, uint64_t advertisedNs, uint64_t msc) {
    if (!forget(frame)) return false;
    ++presented_;
    advertised_ = advertisedNs;
    // The first presentation has nothing before it to measure from, so it only supplies the
    // baseline.
    if (!anyPresented_) {
        anyPresented_ = true;
        firstTime_ = timeNs;
    } else if (timeNs > lastTime_) {
        const uint64_t interval = timeNs - lastTime_;
        // How many refresh periods the interval spans: the counter says so
        // when the output keeps one; otherwise the measured period does
        // (an interval under one and a half periods is one).
        uint64_t periods = 1;
        if (msc > lastMsc_ && lastMsc_ != 0) {
            periods = msc - lastMsc_;
        } else if (const uint64_t period = refreshNs(); period > 0) {
            // With a median of 16 ms, a 50 ms gap rounds to 3 periods, so 2 are missed. With no
            // median yet, the gap counts as one.
            periods = std::max<uint64_t>(1, std::llround(double(interval) / double(period)));
        }
        missed_ += periods - 1;
        intervals_.push_back(interval / periods);
        if (intervals_.size() > size_t(kIntervalWindow)) intervals_.pop_front();
    }
    // A presentation time reported out of order must not move the baseline back.
    lastTime_ = std::max(lastTime_, timeNs);
    lastMsc_ = msc;
    return true;
}

bool FrameClock::discarded(uint64_t frame) {
    if (!forget(frame)) return false;
    ++discarded_;
    return true;
}

void FrameClock::restartIntervals() {
    intervals_.clear();
    anyPresented_ = false;
    lastTime_ = firstTime_ = lastMsc_ = 0;
}

bool FrameClock::settled(uint64_t frame) const {
    return frame < next_ && std::find(waiting_.begin(), waiting_.end(), frame) == waiting_.end();
}

uint64_t FrameClock::refreshNs() const {
    if (intervals_.empty()) return 0;
    std::vector<uint64_t> sorted(intervals_.begin(), intervals_.end());
    // For 10, 12, 14 and 20, the middle is 14 and the largest before it 12, giving 13.
    const auto middle = sorted.begin() + sorted.size() / 2;
    std::nth_element(sorted.begin(), middle, sorted.end());
    if (sorted.size() % 2 == 1) return *middle;
    const uint64_t upper = *middle;
    const uint64_t lower = *std::max_element(sorted.begin(), middle);
    return (lower + upper) / 2;
}

double FrameClock::refreshHz() const {
    const uint64_t period = refreshNs();
    return period ? 1e9 / double(period) : 0.0;
}

}  // namespace platform::wayland
