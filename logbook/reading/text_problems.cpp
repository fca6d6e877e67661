#include "logbook/reading/text_problems.h"

#include "logbook/reading/text_fields.h"

namespace logbook::reading {

namespace {

// What a message shows of a line: its first 60 characters, trimmed.
std::string shownPart(std::string_view text) { return std::string(trim(text).substr(0, 60)); }

std::string skippedBlock(int blockLine) { return "; block from line " + std::to_string(blockLine) + " skipped"; }

}  // namespace

void ProblemReport::add(int line, std::string message) { problems_.push_back({file_, line, std::move(message)}); }

void ProblemReport::unrecognised(int line, std::string_view text) {
    add(line, "unrecognised text, skipped up to the next block (" + shownPart(text) + ")");
}

void ProblemReport::damagedLine(int line, std::string_view program, std::string_view text, int blockLine) {
    add(line, "cannot read this line of a " + std::string(program) + " block (" + shownPart(text) + ")" +
                  skippedBlock(blockLine));
}

void ProblemReport::damagedFirstLine(int line) { add(line, "cannot read the first line of a block" + skippedBlock(line)); }

}  // namespace logbook::reading
