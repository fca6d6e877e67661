// Flitterdeck's window icon, "GenericIcon": 32 x 32 pixels drawn from
// formulas, a checkerboard of two tiles in 16 colours, like the tiles test 1
// copies.
#pragma once
#include <cstdint>
#include <vector>

namespace flitterdeck {

constexpr int kIconSize = 32;
// kIconSize x kIconSize pixels of 3 bytes (red, green, blue), top row first.
std::vector<uint8_t> genericIcon();

}  // namespace flitterdeck
