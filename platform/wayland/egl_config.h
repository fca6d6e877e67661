// Which EGL config a GL window on Wayland takes, as arithmetic only: the
// configs the EGL display lists, described by their sizes and abilities,
// and the one that has exactly the channel sizes asked. Taking the first
// config with at least the sizes asked (what eglChooseConfig does) gives a
// 10-bit config where the driver lists those first, as Mesa does: its
// buffers are not the XRGB8888 the compositor shows directly, and on
// weston such a window is presented less often.
#pragma once
#include <string>
#include <vector>

namespace platform::wayland {

// One config as the EGL display lists it.
struct EglConfigSizes {
    int red = 0, green = 0, blue = 0, alpha = 0;
    int depth = 0, stencil = 0, samples = 0;
    bool rgbBuffer = true;  // an RGB colour buffer (not luminance)
    bool window = true;     // window surfaces can be made with it
    bool openGl = true;     // desktop OpenGL contexts render to it
    bool slow = false;      // marked EGL_SLOW_CONFIG
};

// What the window asks: 8 bits a colour channel, alpha of exactly this many
// bits (0 or 8), no multisampling, and a depth buffer (at least 16 bits).
struct EglConfigWish {
    int alpha = 0;
    int minDepth = 16;
};

// The index in configs of the config chosen, -1 when none has the sizes:
// among those with exactly 8/8/8 and the alpha asked, no samples, an RGB
// buffer usable for an OpenGL window and at least minDepth depth bits, the
// first that is not slow, with a 24-bit depth buffer (else the deepest),
// and the fewest stencil bits; ties go to the display's own order.
int chooseEglConfig(const std::vector<EglConfigSizes>& configs, const EglConfigWish& wish);

// "R8 G8 B8 A0, depth 24, stencil 0", for messages and the run's record.
std::string describeEglConfig(const EglConfigSizes& config);

}  // namespace platform::wayland
