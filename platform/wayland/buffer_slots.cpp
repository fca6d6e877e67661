/*
 * Moves each slot from free to drawing to held and back to free through one checked step, so a
 * call made in the wrong state changes no slot and returns false.
 */
#include "platform/wayland/buffer_slots.h"

#include <cstddef>

namespace platform::wayland {

// A negative count gives no slots, and acquire then returns -1. The stamps start distinct and
// rising, so the first acquires hand out 0, 1, 2 in order.
BufferSlots::BufferSlots(int count) : states_(count > 0 ? count : 0, State::free), freedAt_(states_.size()) {
    for (std::size_t i = 0; i < freedAt_.size(); ++i) freedAt_[i] = clock_++;
}

int BufferSlots::freeCount() const {
    int n = 0;
    for (State s : states_) n += s == State::free;
    return n;
}

int BufferSlots::heldCount() const {
    int n = 0;
    for (State s : states_) n += s == State::held;
    return n;
}

int BufferSlots::acquire() {
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        if (states_[i] == State::free && (best < 0 || freedAt_[i] < freedAt_[best])) best = i;
    }
    if (best < 0) {
        ++starved_;
        return -1;
    }
    states_[best] = State::drawing;
    return best;
}

// Each return to free takes a new stamp, which puts an abandoned slot behind those already free.
bool BufferSlots::move(int slot, State from, State to) {
    if (slot < 0 || slot >= count() || states_[slot] != from) return false;
    states_[slot] = to;
    if (to == State::free) freedAt_[slot] = clock_++;
    return true;
}

bool BufferSlots::abandon(int slot) { return move(slot, State::drawing, State::free); }

bool BufferSlots::committed(int slot) { return move(slot, State::drawing, State::held); }

bool BufferSlots::released(int slot) {
    if (move(slot, State::held, State::free)) return true;
    ++faults_;
    return false;
}

}  // namespace platform::wayland
