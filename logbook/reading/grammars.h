// The four programs' grammars of their text-log blocks, one file each
// (pencaster_grammar.cpp, flitterdeck_grammar.cpp, trellisor_grammar.cpp,
// rasterhold_grammar.cpp). The block machine knows a program's block by
// its rule line or title, or, for a block without header, by the lines
// below that can stand first; it hands the lines after the title and
// credit to the grammar, and asks it at the block's end what only that
// program's blocks tell of the run's state.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/reading/text_block.h"

namespace logbook::reading {

// What grammars keep from block to block of one reading: Rasterhold's test
// names, made once for each image size.
struct GrammarMemo {
    std::map<double, std::array<std::string, 7>> rasterholdNames;
};

struct Grammar {
    const char* name;
    // The rule line of "*" or "#", so many long, that begins the program's blocks.
    char ruleCharacter;
    size_t ruleLength;
    // Lines of a full header (rule, title, credit, headings): the part of a
    // block that the header-less rows after it follow.
    int headerLines;
    // Whether a trimmed line is the program's title.
    bool (*isTitle)(std::string_view trimmed);
    // The version text and the ISO start time of the title; false when the
    // title cannot be read.
    bool (*readTitle)(std::string_view trimmed, std::string_view& version, std::string& startIso);
    // A line after the credit line.
    Feed (*line)(Block& b, std::string_view line);
    // At the block's end, before its state is told (may be null).
    void (*finish)(Block& b, GrammarMemo& memo);
    // The state an error line of the block means, where the program's error
    // text tells one beyond "error" (may be null).
    std::optional<support::RunState> (*errorState)(const Block& b);
    // Whether a block with its row is still short of its end, the run ended
    // by closing the window (may be null).
    bool (*unfinished)(const Block& b);
};

extern const Grammar kPencasterGrammar;
extern const Grammar kFlitterdeckGrammar;
extern const Grammar kTrellisorGrammar;
extern const Grammar kRasterholdGrammar;
const Grammar& grammarOf(Program p);

// ---- lines that may stand first in a block without header ----

bool pencasterEscape(std::string_view line);
// "%5d %4d %2d" and the eight rates ("n/a" in a cell: no result).
bool pencasterRow(std::string_view line, Resolution& r, double values[8]);
bool flitterdeckRow(std::string_view line, Resolution& r, double values[8]);
// The first line of Flitterdeck's error block: "Resolution W x H x B bits/pixel".
bool flitterdeckErrorResolution(std::string_view line, Resolution& r);
// Trellisor's row: "%5d %4d %2d " and up to eight cells of "%7.1f " or
// "PS2 N/A " / "VS2 N/A " (nullopt); every cell ends with a blank.
bool trellisorRow(std::string_view line, Resolution& r, std::vector<std::optional<double>>& cells);
// " <name> at W x H x B bits": the test number 1..8, 0 when not a heading.
int trellisorSingleHeading(std::string_view line, Resolution& r);

}  // namespace logbook::reading
