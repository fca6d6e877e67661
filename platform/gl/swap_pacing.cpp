#include "platform/gl/swap_pacing.h"

#include <cmath>

namespace platform {

namespace {

// A completion reported at least this long after the request waited for a
// blank, so its time is the blank's; one that came at once may carry the
// time of the request instead.
constexpr uint64_t kWaitedMicros = 1000;
// Blanks counted before the measured interval replaces the given one.
constexpr uint64_t kMeasureBlanks = 10;
// Never aim further ahead than this; beyond it the history is stale.
constexpr uint64_t kMaxAhead = 1000;

}  // namespace

SwapPacer::SwapPacer(double intervalMicros) : interval_(intervalMicros > 0 ? intervalMicros : 1e6 / 60) {}

uint64_t SwapPacer::target(uint64_t nowMicros) const {
    if (!haveLast_) return 0;
    const uint64_t next = lastMsc_ + 1;
    if (!haveRef_ || next < refMsc_) return next;
    const double nextBlank = static_cast<double>(refUst_) + static_cast<double>(next - refMsc_) * interval_;
    const double now = static_cast<double>(nowMicros);
    if (now <= nextBlank) return next;
    // The frame missed that blank: it waits for the first one after now.
    const double missed = std::ceil((now - nextBlank) / interval_);
    if (missed > static_cast<double>(kMaxAhead)) return 0;
    return next + static_cast<uint64_t>(missed);
}

void SwapPacer::completed(uint64_t msc, uint64_t ust, uint64_t requestMicros) {
    haveLast_ = true;
    lastMsc_ = msc;
    if (ust < requestMicros + kWaitedMicros) return;
    haveRef_ = true;
    refMsc_ = msc;
    refUst_ = ust;
    if (!haveFirst_) {
        haveFirst_ = true;
        firstMsc_ = msc;
        firstUst_ = ust;
    } else if (msc >= firstMsc_ + kMeasureBlanks && ust > firstUst_) {
        interval_ = static_cast<double>(ust - firstUst_) / static_cast<double>(msc - firstMsc_);
    }
}

void SwapPacer::reset() {
    const double interval = interval_;
    *this = SwapPacer(interval);
}

}  // namespace platform
