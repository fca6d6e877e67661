// Flitterdeck's block of the results log, as flitterdeck/results_log.cpp
// writes it and logbook's Flitterdeck grammar reads it: the lines, headings
// and widths that both must agree on.
#pragma once
#include <string_view>

namespace support::log_format::flitterdeck {

// The rule line a block begins with: so many of the character, indented.
inline constexpr char kRuleCharacter = '*';
inline constexpr int kRuleLength = 64;

// The title begins with these words, then the version and the start time.
inline constexpr std::string_view kTitleWords = "Direct Draw Test ";

// After the credit line: "%d seconds tests, <X server>,".
inline constexpr std::string_view kSecondsWords = " seconds tests, ";

// The line over the cells, and the words a reader knows it by.
inline constexpr std::string_view kRatesLine =
    "              Millions of Pixels Per Second ......... Frames Per Second .....";
inline constexpr std::string_view kRatesWords = "Millions of Pixels Per Second";
static_assert(kRatesLine.find(kRatesWords) != std::string_view::npos);

// The tests in the order of the row's cells: the heading over the cell,
// one word a line, and the decimals of its value. The rates come first,
// then the refresh rate and the frame rates.
struct Column {
    const char* heading[2];
    int decimals;
};
inline constexpr Column kColumns[8] = {
    {{"bltfast", "vid_ram"}, 1}, {{"blt_and", "stretch"}, 1}, {{"bltfill", "rectngl"}, 1},
    {{"bltrect", "+vsynch"}, 1}, {{"bltfast", "cpu_ram"}, 1}, {{"vsynch", "refresh"}, 1},
    {{"bltfast", "vid_ram"}, 1}, {{"bltfast", "cpu_ram"}, 1},
};

// The row: "%5d %4d %2d", then the cells without a blank between them,
// kCellWidth characters wide.
inline constexpr int kCellWidth = 8;

// The two heading lines: "  Resolution " and a blank line as wide, then
// each heading word right-aligned over its cell. A reader knows each line
// by its first words.
inline constexpr std::string_view kHeadingsStart[2] = {"  Resolution ", "             "};
inline constexpr std::string_view kHeading1Words = "Resolution  bltfast";
inline constexpr std::string_view kHeading2Words = "vid_ram stretch";

// The line of a run ended by Escape.
inline constexpr std::string_view kEscapeLine = "ESCAPE PRESSED";
// The error block in place of the row: "Resolution W x H x B bits/pixel",
// then the message after its label.
inline constexpr std::string_view kErrorResolutionWords = "Resolution ";
inline constexpr std::string_view kErrorResolutionUnit = "bits/pixel";
inline constexpr std::string_view kErrorMessageLabel = "ERROR MESSAGE ";

}  // namespace support::log_format::flitterdeck
