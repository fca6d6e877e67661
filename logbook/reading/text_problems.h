// The problems of reading a text log, each with its file and line: text
// that begins no block (skipped up to the next one), and a block that
// cannot be read (skipped whole, the blocks around it read as usual).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "logbook/model.h"

namespace logbook::reading {

class ProblemReport {
public:
    ProblemReport(const std::string& file, std::vector<Problem>& problems) : file_(file), problems_(problems) {}

    // A line that belongs to no block; what follows is skipped up to the
    // next block.
    void unrecognised(int line, std::string_view text);
    // A line that a program's block, begun at blockLine, cannot hold.
    void damagedLine(int line, std::string_view program, std::string_view text, int blockLine);
    // The first line of a block, begun at that line, that cannot be read.
    void damagedFirstLine(int line);

private:
    void add(int line, std::string message);

    const std::string& file_;
    std::vector<Problem>& problems_;
};

}  // namespace logbook::reading
