// Blit surfaces with no display: a device per listed driver, surfaces of the
// size asked held in memory as pixel values, blits, fills and stretches made
// on that memory, drawing contexts that draw fills, pixels and pictures
// into it, and every call written to the window system's CallLog with the
// surfaces it names. The completion read (a context's getPixel) reads back
// what was last drawn there, so a test sees the blits' effect as well as
// their order. The vertical-blank wait keeps to the screen's refresh.
#pragma once
#include <memory>

#include "platform/ws/blitter.h"

namespace platform::null {

class NullWindowSystem;

class NullBlitter final : public ws::Blitter {
public:
    explicit NullBlitter(NullWindowSystem& system) : system_(system) {}

    // The script: how many drivers the list gives (the primary one and
    // driverCount - 1 more), and what the devices can do.
    int driverCount = 1;
    DriverCaps caps{true, true, true};

    BlitResult DirectDrawEnumerate(const DriverCallback& callback) override;
    BlitResult DirectDrawCreate(const DriverIdentity* identity, std::unique_ptr<BlitDevice>& device) override;
    // Every driver draws on the one screen.
    int driverScreen(const DriverIdentity*) override { return 0; }

private:
    NullWindowSystem& system_;
};

}  // namespace platform::null
