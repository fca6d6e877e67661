// The frame clock of a Wayland surface, as arithmetic only: the frames a
// program committed with presentation feedback asked for, and what the
// compositor said of each (presented at a time, or discarded because a
// later commit replaced it before it was shown). It counts the frames
// presented and discarded, the refresh periods the presented frames missed,
// and takes the refresh from the intervals between the presentations it
// was told of, never from the period the output advertises: weston's
// headless output advertises 16.667 ms and shows a frame every 26 ms. No
// Wayland call happens here; the swapchain feeds it the events.
#pragma once
#include <cstdint>
#include <deque>

namespace platform::wayland {

class FrameClock {
public:
    // The intervals the refresh is taken from: the last this many between
    // consecutive presentations, so a changed refresh shows within them.
    static constexpr int kIntervalWindow = 15;

    // A frame was committed with feedback asked for: its number (1, 2, ...).
    uint64_t committed();
    // The compositor presented frame `frame` at timeNs (the presentation
    // clock's nanoseconds), on refresh counter msc (0 when the output keeps
    // none), with the period the output advertises (0 when it has none).
    // False when the frame is not one waiting for its feedback.
    bool presented(uint64_t frame, uint64_t timeNs, uint64_t advertisedNs, uint64_t msc);
    // The compositor discarded frame `frame`: it was never shown.
    bool discarded(uint64_t frame);
    // Forgets the intervals measured so far, keeping the counts and the
    // frames waiting: the next presentation starts a new measurement (a
    // test that wants the refresh of its own frames only).
    void restartIntervals();

    uint64_t committedCount() const { return committed_; }
    uint64_t presentedCount() const { return presented_; }
    uint64_t discardedCount() const { return discarded_; }
    // Frames committed whose feedback has not come yet.
    uint64_t waitingCount() const { return waiting_.size(); }
    // Whether frame `frame` has had its feedback (presented or discarded):
    // the completion read of a timed run is this for its last frame.
    bool settled(uint64_t frame) const;
    // Refresh periods that passed with no new frame between two presented
    // ones (by the refresh counter when it moves, else by the measured
    // period).
    uint64_t missedCount() const { return missed_; }

    // The refresh period measured from the presentations (the median of the
    // last kIntervalWindow intervals, each divided by the refresh periods it
    // spans), 0 before two frames were presented.
    uint64_t refreshNs() const;
    double refreshHz() const;
    // What the output advertised with the last presentation (0 when nothing).
    uint64_t advertisedNs() const { return advertised_; }
    uint64_t lastPresentedNs() const { return lastTime_; }
    uint64_t firstPresentedNs() const { return firstTime_; }

private:
    uint64_t next_ = 1;
    uint64_t committed_ = 0, presented_ = 0, discarded_ = 0, missed_ = 0;
    std::deque<uint64_t> waiting_;  // in commit order
    std::deque<uint64_t> intervals_;  // per refresh period, ns
    uint64_t advertised_ = 0;
    uint64_t firstTime_ = 0, lastTime_ = 0, lastMsc_ = 0;
    bool anyPresented_ = false;
    bool forget(uint64_t frame);
};

}  // namespace platform::wayland
