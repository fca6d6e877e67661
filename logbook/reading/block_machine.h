// The block machine of the text logs: reads lines in file order, opens a
// block at a line that can begin one, hands the block's lines to its
// program's grammar, ends it at the first line that is not its own, and
// reports what it cannot read. What it carries from block to block (each
// program's last header, the program of the last block) is handed on from
// piece to piece when a log is read in pieces (text_pieces.cpp).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/model.h"
#include "logbook/reading/grammars.h"
#include "logbook/reading/text_problems.h"

namespace logbook {

// The last header of a program: the version, bits and back end of the rows
// without a header that follow it, and its hash, part of their identities.
struct TextLogContext {
    std::string version;
    int bits = 0;
    std::string backend = kX11;
    std::string headerHash;
};

// What reading a log carries from one block to the next: the last header
// of each program, which header-less rows follow, and the program of the
// last block, which tells an ambiguous row's program. A piece read on its
// own knows neither until it has seen them (nullopt).
struct TextLogCarried {
    std::optional<TextLogContext> context[reading::kPrograms];
    std::optional<int> lastProgram;
};

// A run as a piece read it, before the join gives it its identity.
struct TextLogPieceRun {
    Run run;
    int program = 0;
    Hasher hash;          // program, header and block text; empty while pending
    bool pending = false; // header-less rows of a header from an earlier piece
    std::string text;     // the block's text, kept only while pending
};

namespace reading {

using PieceSink = std::function<void(TextLogPieceRun&&)>;

// Thrown when a piece meets a row whose program only the blocks before the
// piece can tell: the piece is then read again once they are known.
struct NeedsEarlierBlocks {};

// The start of a file: no header seen, and Pencaster taken as the last
// program.
TextLogCarried fileStart();

// A text block's identity before the join: its program, the header its
// rows follow ("" for a block with its own header) and its text.
Hasher identityHash(Program program, std::string_view contextHash, std::string_view text);

// A line only a new block begins with: a program's rule line.
bool blockRule(std::string_view line);

class BlockMachine {
public:
    BlockMachine(std::string_view text, const std::string& file, TextLogCarried carried, const PieceSink& sink,
                 std::vector<Problem>& problems);

    // Reads the lines of [begin, end), the first of them line firstLine of
    // the file. A block still open at end is ended as the next line, which
    // can only begin a block, would end it.
    void run(size_t begin, size_t end, int firstLine);

    TextLogCarried carried() const;

private:
    std::string_view lineAt(size_t start) const;
    void take(std::string_view line, int number);
    bool open(std::string_view line, int number);
    Feed feed(Block& b, std::string_view line);
    Feed takeTitle(Block& b, std::string_view line);
    void finish();
    support::RunState stateOf(const Block& b) const;

    // The open block cannot be read at this line: reported and dropped,
    // and the lines up to the next block skipped.
    void damagedLine(std::string_view line, int number);
    void dropBlock();

    std::string_view text_;
    std::string file_;
    const PieceSink& sink_;
    ProblemReport problems_;
    std::optional<Block> block_;
    bool skipping_ = false;
    std::optional<TextLogContext> context_[kPrograms];
    std::optional<int> lastProgram_;
    GrammarMemo memo_;
};

}  // namespace reading
}  // namespace logbook
