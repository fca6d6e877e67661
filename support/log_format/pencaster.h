// Pencaster's block of the results log, as pencaster/results_log.cpp writes
// it and logbook's Pencaster grammar reads it: the lines, headings and
// widths that both must agree on. The run records name the tests by the
// same headings (support::kPencasterTests).
#pragma once
#include "support/log_format/backend.h"
#include <string_view>

namespace support::log_format::pencaster {

// The rule line a block begins with: so many of the character, indented.
inline constexpr char kRuleCharacter = '*';
inline constexpr int kRuleLength = 75;

// The line over the cells, and the words a reader knows it by.
inline constexpr std::string_view kRatesLine =
    "               .......... Millions of Pixels Per Second ........... ..Frames/Second..";
inline constexpr std::string_view kRatesWords = "Millions of Pixels Per Second";
static_assert(kRatesLine.find(kRatesWords) != std::string_view::npos);

// The tests in the order of the row's cells: the heading over the cell and
// the decimals of its value.
struct Column {
    const char* heading;
    int decimals;
};
inline constexpr Column kColumns[8] = {
    {"BitBlt1", 2}, {"Ellipse", 3}, {"Rectfill", 2}, {"SetPixel", 3},
    {"DrawLine", 2}, {"BitBlt2", 2}, {"Lines10K", 2}, {"Ellips1K", 2},
};

// The row: "%5d %4d %2d", then each test's value after a blank, kCellWidth
// characters wide.
inline constexpr int kCellWidth = 8;
// A cell of a test that gives no figure on the path the block was timed on
// (native Wayland has no counterpart to some of the X server's work): this
// word, right-aligned in the cell like a value. A reader takes it as no
// result for that test, not as a damaged row.
inline constexpr std::string_view kNoResultCell = kNoMeaningCell;
static_assert(kNoResultCell.size() <= kCellWidth);

// The column headings: the resolution's, then each test's heading
// right-aligned over its cell. A reader knows the line by its words up to
// the first test's.
inline constexpr std::string_view kHeadingsStart = "  Resolution ";
inline constexpr std::string_view kHeadingsWords = "Resolution   BitBlt1";

// The line of a run ended by Escape.
inline constexpr std::string_view kEscapeLine = "ESCAPE Pressed";
// What stands before an error of the run, indented under the row.
inline constexpr std::string_view kErrorWord = "ERROR ";

}  // namespace support::log_format::pencaster
