// How a results block says it was timed natively on Wayland: its title line
// carries this mark after the program's version text (the columns below it
// are laid out as on X), so a reader tells a Wayland block from an X block at
// a glance, and logbook knows which path a block took.
#pragma once
#include <string_view>

namespace support::log_format {

inline constexpr std::string_view kWaylandTitleMark = " on Wayland";

}  // namespace support::log_format
