// The program's icon, "GenericIcon": a 32 x 32 picture of three stacked
// image frames of doubling size, drawn from formulas.
#pragma once
#include <cstdint>
#include <vector>

namespace rasterhold {

constexpr int kIconSize = 32;
// kIconSize x kIconSize pixels of 3 bytes (red, green, blue), top row first.
std::vector<uint8_t> genericIcon();

}  // namespace rasterhold
