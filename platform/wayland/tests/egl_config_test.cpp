// The EGL config a GL window takes: exact 8-bit channels and alpha, never
// the first config with at least those sizes.
#include <gtest/gtest.h>

#include "platform/wayland/egl_config.h"

using platform::wayland::chooseEglConfig;
using platform::wayland::describeEglConfig;
using platform::wayland::EglConfigSizes;
using platform::wayland::EglConfigWish;

namespace {

// Fields not set here keep the defaults of EglConfigSizes. The table relies on those defaults
// describing a usable config, since plain cfg() entries get chosen; the helpers below each flip
// one flag.
EglConfigSizes cfg(int r, int g, int b, int a, int depth, int stencil = 0, int samples = 0) {
    EglConfigSizes c;
    c.red = r, c.green = g, c.blue = b, c.alpha = a, c.depth = depth, c.stencil = stencil, c.samples = samples;
    return c;
}
// The parameter is a copy, so the comma expression changes the flag on it and returns it, leaving
// the argument as it was.
EglConfigSizes slow(EglConfigSizes c) { return c.slow = true, c; }
EglConfigSizes noWindow(EglConfigSizes c) { return c.window = false, c; }
EglConfigSizes esOnly(EglConfigSizes c) { return c.openGl = false, c; }
EglConfigSizes luminance(EglConfigSizes c) { return c.rgbBuffer = false, c; }

// The order Mesa's software driver lists its window configs in on weston:
// 10-bit ones first, then 8888, then 888, then 565, each by depth and
// stencil and then multisampled.
const std::vector<EglConfigSizes> kMesaOrder = {
    cfg(10, 10, 10, 2, 0),  cfg(10, 10, 10, 2, 24), cfg(10, 10, 10, 2, 24, 8), cfg(10, 10, 10, 0, 24),
    cfg(8, 8, 8, 8, 0),     cfg(8, 8, 8, 8, 16),    cfg(8, 8, 8, 8, 24),       cfg(8, 8, 8, 8, 24, 8),
    cfg(8, 8, 8, 8, 32),    cfg(8, 8, 8, 8, 24, 0, 4), cfg(8, 8, 8, 0, 0),     cfg(8, 8, 8, 0, 16),
    cfg(8, 8, 8, 0, 24, 8), cfg(8, 8, 8, 0, 24),    cfg(8, 8, 8, 0, 32),       cfg(8, 8, 8, 0, 24, 0, 4),
    cfg(5, 6, 5, 0, 24),
};

// One row of the table: chosen is the index expected in configs, or -1 when no entry qualifies, so
// reordering a row's configs means renumbering it.
struct Case {
    const char* what;
    std::vector<EglConfigSizes> configs;
    EglConfigWish wish;
    int chosen;
};

}  // namespace

// Rows cover both the entries that must be refused and the ranking among those left. Slowness
// outweighs depth: a fast 16-bit config beats a slow 24-bit one. Among equally fast configs 24-bit
// depth is preferred, then the deepest, and full ties go to the lower index. In kMesaOrder, for
// example, the wish without alpha passes over index 12 for its stencil bits and takes 13.
TEST(EglConfigChoice, TakesExactSizesFromATableOfConfigs) {
    // The first number is the exact alpha size, the second the least depth accepted: {0, 16}
    // allows a 16-bit depth buffer, while the row with {0, 24} refuses it.
    const EglConfigWish noAlpha{0, 16}, alpha{8, 16};
    const std::vector<Case> cases = {
        {"888 without alpha past the 10-bit and 8888 ones, 24-bit depth before the stencil one", kMesaOrder, noAlpha,
         13},
        {"8888 with alpha asked", kMesaOrder, alpha, 6},
        {"no 24-bit depth: the deepest", {cfg(8, 8, 8, 0, 16), cfg(8, 8, 8, 0, 32)}, noAlpha, 1},
        {"a 24-bit depth before a deeper one", {cfg(8, 8, 8, 0, 32), cfg(8, 8, 8, 0, 24)}, noAlpha, 1},
        {"the fewest stencil bits", {cfg(8, 8, 8, 0, 24, 8), cfg(8, 8, 8, 0, 24, 0)}, noAlpha, 1},
        {"a slow config last", {slow(cfg(8, 8, 8, 0, 24)), cfg(8, 8, 8, 0, 16)}, noAlpha, 1},
        {"only a slow one: taken", {slow(cfg(8, 8, 8, 0, 24))}, noAlpha, 0},
        {"equal configs: the display's first", {cfg(8, 8, 8, 0, 24), cfg(8, 8, 8, 0, 24)}, noAlpha, 0},
        {"only 10-bit configs: none", {cfg(10, 10, 10, 2, 24), cfg(10, 10, 10, 0, 24)}, noAlpha, -1},
        {"only 8888 when no alpha is asked: none", {cfg(8, 8, 8, 8, 24)}, noAlpha, -1},
        {"only 888 when alpha is asked: none", {cfg(8, 8, 8, 0, 24)}, alpha, -1},
        {"multisampled only: none", {cfg(8, 8, 8, 0, 24, 0, 4)}, noAlpha, -1},
        {"no depth buffer: none", {cfg(8, 8, 8, 0, 0)}, noAlpha, -1},
        {"too shallow a depth buffer for the wish", {cfg(8, 8, 8, 0, 16), cfg(8, 8, 8, 0, 24)}, {0, 24}, 1},
        {"no window surfaces, ES only, luminance: skipped",
         {noWindow(cfg(8, 8, 8, 0, 24)), esOnly(cfg(8, 8, 8, 0, 24)), luminance(cfg(8, 8, 8, 0, 24)),
          cfg(8, 8, 8, 0, 16)},
         noAlpha,
         3},
        {"no configs", {}, noAlpha, -1},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's text names the one
    // that failed.
    for (const Case& c : cases) EXPECT_EQ(chooseEglConfig(c.configs, c.wish), c.chosen) << c.what;
}

TEST(EglConfigChoice, DescribesAConfigBySizes) {
    // The GL window test compares this same string for its live config, so a change of wording
    // must be made in both places.
    EXPECT_EQ(describeEglConfig(cfg(8, 8, 8, 0, 24, 8)), "R8 G8 B8 A0, depth 24, stencil 8");
}
