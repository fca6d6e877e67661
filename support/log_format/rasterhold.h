// Rasterhold's block of the results log (BMPTime.txt), as
// rasterhold/results_log.cpp writes it and logbook's Rasterhold grammar
// reads it: the lines, labels and widths that both must agree on.
#pragma once
#include <string_view>

namespace support::log_format::rasterhold {

// The rule line a block begins with: so many of the character, indented.
inline constexpr char kRuleCharacter = '#';
inline constexpr int kRuleLength = 68;

// The title begins with these words; the start time (ctime's 24
// characters) ends it.
inline constexpr std::string_view kTitleWords = "BMP Benchmark Version";

// The three heading lines over the columns, and the words a reader knows
// each by.
inline constexpr std::string_view kHeadingLine1 = "   Input Enlarge    Save    Load  Scroll  Scroll  Rotate     Use";
inline constexpr std::string_view kHeadingLine2 = "   Image Display         Display /Repeat Overall  90 deg    Fast";
inline constexpr std::string_view kHeadingLine3 = "  Mbytes    Secs    Secs    Secs   msecs  MB/Sec    Secs  BitBlt";
inline constexpr std::string_view kHeading1Words = kHeadingLine1.substr(3, 13);  // "Input Enlarge"
inline constexpr std::string_view kHeading2Words = kHeadingLine2.substr(3, 13);  // "Image Display"
inline constexpr std::string_view kHeading3Words = kHeadingLine3.substr(2, 14);  // "Mbytes    Secs"

// A row: the image's size in MB (kSizeDecimals) and each column after a
// blank, kCellWidth characters wide; the last column, a count, kCountWidth
// wide. The columns' decimals: enlarge, save, load (s), scroll repeat (ms),
// scroll overall (MB/s), rotate (s), and the count.
inline constexpr int kCellWidth = 7;
inline constexpr int kSizeDecimals = 1;
inline constexpr int kCountWidth = 6;
inline constexpr int kColumnDecimals[7] = {2, 2, 2, 1, 1, 2, 0};

// The lines between the rows when asked for, and the error message.
inline constexpr std::string_view kPhaseWords = " Phase ";
inline constexpr std::string_view kErrorMessageLabel = "  ERROR MESSAGE ";

// The end block's labelled lines.
inline constexpr std::string_view kMemoryTitle = "  Memory Status Maximum Use";
inline constexpr std::string_view kScreenLabel = "  Screen setting ";
inline constexpr std::string_view kCommandsLabel = "  Batch Commands: ";
inline constexpr std::string_view kEndWords = "End at ";

}  // namespace support::log_format::rasterhold
