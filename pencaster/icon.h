// Pencaster's window icon, "GenericIcon": 32 x 32 pixels drawn from
// formulas, a filled ellipse crossed by a diagonal line on a grey square.
#pragma once
#include <cstdint>
#include <vector>

namespace pencaster {

constexpr int kIconSize = 32;
// kIconSize x kIconSize pixels of 3 bytes (red, green, blue), top row first.
std::vector<uint8_t> genericIcon();

}  // namespace pencaster
