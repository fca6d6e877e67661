// The blit surfaces of blitter.h on native Wayland. The primary surface is
// the program's full-screen window, drawn through a swapchain of wl_shm
// buffers: tiles, fills and stretches are drawn by pixman straight into
// the buffer the program holds, and that buffer is committed at the
// completion read (a read back from the primary: a pixel through its
// drawing context, or a lock), which then waits for the compositor's
// presentation feedback of that frame (presented or discarded): one commit
// a completion read, not one a blit. Two more things commit a frame: the
// vertical-blank wait (the frame so far is committed with a frame callback
// asked for, and the wait ends when the compositor calls it: the
// compositor's pace, not the output's advertised refresh) and a copy from
// a system-memory surface into the primary (that copy is the frame, as a
// program that fills its buffers from its own memory commits each one).
// A stretch from memory onto the whole primary is scaled by the compositor
// (wp_viewporter, where offered): the source is committed at its own size
// with a viewport onto the window, as one frame; any other stretch is
// drawn here by pixman's transform.
//
// A buffer handed out again is first brought up to date with what the
// frames since it was last drawn changed (damage_history.h), unless the
// first drawing into it covers all of that: the program sees one screen,
// as it does on X. Off-screen ("video memory") and system-memory surfaces
// are images in the program's memory. One device a wl_output: the first
// output is the primary driver, the others (G2) put the window full screen
// on theirs.
#pragma once
#include <memory>
#include <string>

#include "platform/ws/blitter.h"

namespace platform::wayland {

class WaylandWindowSystem;

class WaylandBlitter final : public ws::Blitter {
public:
    explicit WaylandBlitter(WaylandWindowSystem& system) : system_(system) {}
    // Gives back the font caches the surfaces' text loaded (cairo's and
    // fontconfig's), once no surface is left.
    ~WaylandBlitter() override;

    // One driver an output the compositor described, the first with no
    // identity; described as the compositor and the output's size.
    BlitResult DirectDrawEnumerate(const DriverCallback& callback) override;
    BlitResult DirectDrawCreate(const DriverIdentity* identity, std::unique_ptr<BlitDevice>& device) override;
    // The output's number (0 for the primary driver).
    int driverScreen(const DriverIdentity* identity) override;

private:
    WaylandWindowSystem& system_;
};

}  // namespace platform::wayland
