// Which buffers of a swapchain the program may draw into: the bookkeeping
// of release tracking, with no Wayland call. A buffer committed to a
// surface belongs to the compositor until it sends wl_buffer.release; only
// a free buffer may be acquired, drawn and committed. Acquire hands out the
// free buffers in turn (the one free the longest first), so a chain of
// three never draws into the buffer it committed last.
#pragma once
#include <cstdint>
#include <vector>

namespace platform::wayland {

class BufferSlots {
public:
    enum class State { free, drawing, held };

    explicit BufferSlots(int count);

    int count() const { return int(states_.size()); }
    State state(int slot) const { return states_.at(slot); }
    int freeCount() const;
    int heldCount() const;

    // A free buffer, now the program's to draw into, or -1 when the
    // compositor holds them all (counted in starvedCount).
    int acquire();
    // The program gives back a buffer it acquired without committing it.
    bool abandon(int slot);
    // The buffer the program drew was committed: the compositor holds it.
    bool committed(int slot);
    // The compositor released the buffer. False (and counted in
    // faultCount) for a release of a buffer it did not hold.
    bool released(int slot);

    uint64_t starvedCount() const { return starved_; }
    uint64_t faultCount() const { return faults_; }

private:
    std::vector<State> states_;
    std::vector<uint64_t> freedAt_;  // when each became free, in events
    uint64_t clock_ = 0, starved_ = 0, faults_ = 0;
    bool move(int slot, State from, State to);
};

}  // namespace platform::wayland
