/*
 * Filters the configs by the wish, then keeps the one with the lowest rank.
 */
#include "platform/wayland/egl_config.h"

#include <tuple>

namespace platform::wayland {

namespace {

bool fits(const EglConfigSizes& c, const EglConfigWish& wish) {
    return c.red == 8 && c.green == 8 && c.blue == 8 && c.alpha == wish.alpha && c.samples == 0 && c.rgbBuffer &&
           c.window && c.openGl && c.depth >= wish.minDepth;
}

// Smaller is better.
auto rank(const EglConfigSizes& c) {
    // Tuples compare from the left, so a depth of 24 beats 32 whatever the stencil; without a 24,
    // the negated depth puts 32 before 16.
    return std::make_tuple(c.slow ? 1 : 0, c.depth == 24 ? 0 : 1, -c.depth, c.stencil);
}

}  // namespace

int chooseEglConfig(const std::vector<EglConfigSizes>& configs, const EglConfigWish& wish) {
    int best = -1;
    for (size_t i = 0; i < configs.size(); ++i) {
        if (!fits(configs[i], wish)) continue;
        // The strict comparison keeps the earlier config on a tie.
        if (best < 0 || rank(configs[i]) < rank(configs[size_t(best)])) best = int(i);
    }
    return best;
}

std::string describeEglConfig(const EglConfigSizes& c) {
    return "R" + std::to_string(c.red) + " G" + std::to_string(c.green) + " B" + std::to_string(c.blue) + " A" +
           std::to_string(c.alpha) + ", depth " + std::to_string(c.depth) + ", stencil " + std::to_string(c.stencil);
}

}  // namespace platform::wayland
