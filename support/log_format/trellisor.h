// Trellisor's block of the results log, as trellisor/results_log.cpp (and
// the scene table's names and headings) writes it and logbook's Trellisor
// grammar reads it: the texts and widths that both must agree on.
#pragma once
#include <string_view>

namespace support::log_format::trellisor {

// The rule line a block begins with: so many of the character, indented.
inline constexpr char kRuleCharacter = '#';
inline constexpr int kRuleLength = 75;

// The title begins with these words, then the version and the start time.
inline constexpr std::string_view kTitleWords = "DirectX9 D3D Test ";

// Each test's name as the single-test heading and the captions show it
// (after one blank), and its column heading in the table form, one word a
// line.
inline constexpr const char* kTestTitles[8] = {
    " Egg Gouraud shading", " Egg Wireframe, Vsync", " Wireframe 500 Cubes", " Textured Tunnel",
    " Plain Colour Objects", " Textured Objects",     " Pixel Shader 2.0",    " Vertex Shader 2.0",
};
inline constexpr const char* kColumnHeadings[8][2] = {
    {"Shaded", "Egg"}, {"WireEgg", "Vsync"}, {"500", "Cubes"}, {"Texture", "Tunnel"},
    {"Colour", "Objects"}, {"Texture", "Objects"}, {"Pixel", "Shader2"}, {"Vertex", "Shader2"},
};
// The words a reader knows the two heading lines by.
inline constexpr std::string_view kHeading1Words = "Resolution    Shaded";
inline constexpr std::string_view kHeading2Words = "Egg   Vsync";

// The table's row: "%5d %4d %2d " then cells of kCellWidth characters with
// kCellDecimals decimals, each followed by a blank; the cell of a shader
// test the device cannot run reads one of these.
inline constexpr int kCellWidth = 7;
inline constexpr int kCellDecimals = 1;
inline constexpr std::string_view kPixelShaderMissingCell = "PS2 N/A";
inline constexpr std::string_view kVertexShaderMissingCell = "VS2 N/A";

// The single-test form: " <title> at W x H x B bits", the rate over each
// interval and the rate overall ("%7.1f " and these words), or the line of
// a shader the device lacks.
inline constexpr std::string_view kIntervalRateWords = "Frames Per Second over ";
inline constexpr std::string_view kOverallRateWords = "Frames Per Second Overall";
inline constexpr std::string_view kPixelShaderMissingLine = "Pixel Shader Not Available";
inline constexpr std::string_view kVertexShaderMissingLine = "Vertex Shader Not Available";

// The ending's labelled lines.
inline constexpr std::string_view kTestSecondsLabel = "  Test Seconds ";
inline constexpr std::string_view kCommandsLabel = "  Commands: ";
inline constexpr std::string_view kAdapterLabel = "  Adapter ";

// The line of a run ended by Escape.
inline constexpr std::string_view kEscapeLine = "ESCAPE PRESSED";

}  // namespace support::log_format::trellisor
