// How a results block says it was timed natively on Wayland: its title line
// carries this mark after the program's version text (the columns below it
// are laid out as on X), so a reader tells a Wayland block from an X block at
// a glance, and logbook knows which path a block took.
#pragma once
#include <string_view>

namespace support::log_format {

inline constexpr std::string_view kWaylandTitleMark = " on Wayland";

// The cell of a Pencaster or Flitterdeck row for a test that has no meaning
// on the back end its block was timed on (on Wayland: a copy from the
// screen, single pixels through a server): this word, right-aligned in the
// cell, in place of a figure. A reader takes the test as not run.
inline constexpr std::string_view kNoMeaningCell = "n/a";

}  // namespace support::log_format
