/*
 * Cuts the text into lines and builds a run from each block that can be read. run() gives the
 * lines to take(), which offers each to the open block through feed(); when the block refuses it,
 * finish() closes the block and open() tries the same line as the start of another. feed() handles
 * the title, credit and system lines itself and leaves the others to the program's grammar, the
 * block's stage telling which line is due. finish() settles the state, updates context_ and
 * lastProgram_ for the blocks that follow and hands the run to the sink. A dropped block gives no
 * run and leaves both as they were.
 */
#include "logbook/reading/block_machine.h"

#include "logbook/reading/text_log.h"
#include "support/log_format/backend.h"
#include "support/not_shown.h"

namespace logbook::reading {

namespace {

using support::RunState;

// Stands in the order of Program's values: the index is cast to Program in bannerOf() and
// titleOf() and back in grammarOf(), so a grammar out of place would read another program's
// blocks.
const Grammar* const kGrammars[kPrograms] = {&kPencasterGrammar, &kFlitterdeckGrammar, &kTrellisorGrammar,
                                             &kRasterholdGrammar};

// The rule line a block begins with, and the program it tells.
bool bannerOf(std::string_view line, Program& p) {
    for (int i = 0; i < kPrograms; ++i) {
        if (ruleLine(line, kGrammars[i]->ruleCharacter, kGrammars[i]->ruleLength)) {
            p = static_cast<Program>(i);
            return true;
        }
    }
    return false;
}

// The title line of a block, and the program it tells.
bool titleOf(std::string_view line, Program& p) {
    const std::string_view t = trim(line);
    for (int i = 0; i < kPrograms; ++i) {
        if (kGrammars[i]->isTitle(t)) {
            p = static_cast<Program>(i);
            return true;
        }
    }
    return false;
}

// The offset just past the nth newline, or the whole length when the text has fewer lines. With
// three lines of one letter and n = 2 it is 4. finish() cuts a block's header off with it.
size_t nthLineEnd(const std::string& text, int n) {
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        const size_t next = text.find('\n', pos);
        if (next == std::string::npos) return text.size();
        pos = next + 1;
    }
    return pos;
}

// Trailing blanks go before the text is hashed, so copies of a log that differ in them alone give
// the same identity. The grammars get the line uncut, since the last blank can tell a Trellisor
// row.
void append(Block& b, std::string_view line) {
    b.text += trimRight(line);
    b.text += '\n';
}

}  // namespace

const Grammar& grammarOf(Program p) { return *kGrammars[static_cast<int>(p)]; }

bool startsBlock(std::string_view line) {
    Program p;
    Resolution r;
    double values[8];
    std::vector<std::optional<double>> cells;
    return bannerOf(line, p) || titleOf(line, p) || pencasterEscape(line) || pencasterRow(line, r, values) ||
           flitterdeckRow(line, r, values) || trellisorRow(line, r, cells) || trellisorSingleHeading(line, r) ||
           flitterdeckErrorResolution(line, r);
}

// The contexts are set but empty, not nullopt, so header-less rows at the top of a file get an
// empty version and header hash and are not left pending. With Pencaster as the last program, an
// ambiguous row there goes to Flitterdeck.
TextLogCarried fileStart() {
    TextLogCarried c;
    for (auto& context : c.context) context = TextLogContext{};
    c.lastProgram = static_cast<int>(Program::pencaster);
    return c;
}

Hasher identityHash(Program program, std::string_view contextHash, std::string_view text) {
    Hasher hash;
    hash.add(grammarOf(program).name).add(contextHash).add(text);
    return hash;
}

bool blockRule(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Program p;
    return bannerOf(line, p);
}

// The text and the sink are held by view and by reference, so both must outlive the machine. The
// problem report is built from file_, which has to stay declared before it.
BlockMachine::BlockMachine(std::string_view text, const std::string& file, TextLogCarried carried,
                           const PieceSink& sink, std::vector<Problem>& problems)
    : text_(text), file_(file), sink_(sink), problems_(file_, problems) {
    for (int i = 0; i < kPrograms; ++i) context_[i] = std::move(carried.context[i]);
    lastProgram_ = carried.lastProgram;
}

void BlockMachine::run(size_t begin, size_t end, int firstLine) {
    size_t start = begin;
    int number = firstLine - 1;
    while (start < end) {
        std::string_view line = lineAt(start);
        // Stepped before the carriage return is cut off, so that it is counted: "ab" with CR and
        // LF is 3 long here, and the next line starts at 4. A last line without a newline puts
        // start one past the text, which ends the loop.
        start += line.size() + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        take(line, number);
    }
    if (!block_) return;
    // The next line is fed as a look ahead and not appended. A rule line there normally gives
    // notMine, and the block is finished; a block that so far has its own rule line alone was due
    // a title, so it is damaged, at number + 1.
    if (end < text_.size()) {
        std::string_view next = lineAt(end);
        if (!next.empty() && next.back() == '\r') next.remove_suffix(1);
        if (feed(*block_, next) == Feed::damaged) {
            damagedLine(next, number + 1);
            return;
        }
    }
    finish();
}

TextLogCarried BlockMachine::carried() const {
    TextLogCarried c;
    for (int i = 0; i < kPrograms; ++i) c.context[i] = context_[i];
    c.lastProgram = lastProgram_;
    return c;
}

std::string_view BlockMachine::lineAt(size_t start) const {
    size_t end = text_.find('\n', start);
    if (end == std::string_view::npos) end = text_.size();
    return text_.substr(start, end - start);
}

void BlockMachine::dropBlock() {
    block_.reset();
    skipping_ = true;
}

void BlockMachine::damagedLine(std::string_view line, int number) {
    problems_.damagedLine(number, grammarOf(block_->program).name, line, block_->firstLine);
    dropBlock();
}

void BlockMachine::take(std::string_view line, int number) {
    // Blank lines are passed over inside a block too: they count in the line number, but not in
    // the block's text or its count of system lines.
    if (blank(line)) return;
    if (skipping_) {
        if (!startsBlock(line)) return;
        skipping_ = false;
    }
    if (block_) {
        const Feed f = feed(*block_, line);
        if (f == Feed::taken) {
            append(*block_, line);
            return;
        }
        if (f == Feed::damaged) {
            damagedLine(line, number);
            // The line may itself begin the next block.
            if (startsBlock(line)) {
                // Cleared before open(), not after: open() may drop the new block at once and set
                // it again.
                skipping_ = false;
                open(line, number);
            }
            return;
        }
        finish();
    }
    // One report stands for a whole unreadable stretch, as skipping_ passes over the lines after
    // it until one can begin a block.
    if (!open(line, number)) {
        problems_.unrecognised(number, line);
        skipping_ = true;
    }
}

// Opens a block at its first line; false when the line begins none.
bool BlockMachine::open(std::string_view line, int number) {
    Block b;
    b.firstLine = number;
    Program p;
    if (bannerOf(line, p)) {
        b.program = p;
        b.stage = banner;
    } else if (titleOf(line, p)) {
        b.program = p;
        b.stage = banner;  // read the title below as if after its rule
    } else {
        // A block without header: the row tells the program.
        Resolution r;
        double values[8];
        std::vector<std::optional<double>> cells;
        if (pencasterEscape(line) || pencasterRow(line, r, values)) b.program = Program::pencaster;
        else if (flitterdeckErrorResolution(line, r)) b.program = Program::flitterdeck;
        else if (trellisorSingleHeading(line, r)) b.program = Program::trellisor;
        else {
            const bool trellisor = trellisorRow(line, r, cells);
            const bool flitterdeck = flitterdeckRow(line, r, values);
            if (!trellisor && !flitterdeck) return false;
            // Only a Trellisor row ends in a blank; with the blanks lost,
            // the program of the last block decides.
            const bool either = trellisor && flitterdeck && !endsWith(line, " ");
            // Met while no block has been finished in this piece and none was carried in, since
            // finish() sets lastProgram_. Otherwise such a row goes to Trellisor after a Trellisor
            // block, and to Flitterdeck after a block of the other three.
            if (either && !lastProgram_) throw NeedsEarlierBlocks{};
            if (trellisor && (!either || *lastProgram_ == static_cast<int>(Program::trellisor)))
                b.program = Program::trellisor;
            else b.program = Program::flitterdeck;
        }
        b.stage = body;
        if (const auto& c = context_[static_cast<int>(b.program)]) {
            b.run.version = c->version;
            b.run.bits = c->bits;
            b.run.backend = c->backend;
            b.contextHash = c->headerHash;
        } else {
            // The header's hash is still unknown, so finish() keeps the block's text in place of
            // an identity.
            b.pendingContext = true;
        }
    }
    b.run.program = grammarOf(b.program).name;
    block_ = std::move(b);
    // A rule line is not fed, because feed() expects the title after it. A title or a header-less
    // line is already content and must pass through feed().
    const bool titleFirst = block_->stage == banner && !bannerOf(line, p);
    if (titleFirst || block_->stage == body) {
        const Feed f = feed(*block_, line);
        if (f != Feed::taken) {
            problems_.damagedFirstLine(number);
            dropBlock();
            // True although the block is gone: the line has been reported, and false would make
            // take() report it again as unrecognised.
            return true;
        }
    }
    append(*block_, line);
    return true;
}

Feed BlockMachine::feed(Block& b, std::string_view line) {
    if (b.stage == finished) return Feed::notMine;
    // A rule line begins the next block wherever this one stands: a block
    // cut short never swallows the next one.
    Program ruled;
    if (b.stage != banner && bannerOf(line, ruled)) return Feed::notMine;
    // System lines are counted, not recognised, so systemLeft must start at 1 or more. The line
    // that brings it to 0 is still read as a system line, and the stage moves on for the next one.
    if (b.stage == systemLines) {
        readSystemLine(b.run.setup, line);
        if (--b.systemLeft == 0) b.stage = b.afterSystem;
        return Feed::taken;
    }
    if (b.stage == banner) {
        Program p;
        if (!titleOf(line, p) || p != b.program) return Feed::damaged;
        return takeTitle(b, line);
    }
    if (b.stage == title) {  // any credit line
        b.stage = credit;
        return Feed::taken;
    }
    return grammarOf(b.program).line(b, line);
}

Feed BlockMachine::takeTitle(Block& b, std::string_view line) {
    std::string_view version;
    std::string iso;
    if (!grammarOf(b.program).readTitle(trim(line), version, iso) || iso.empty()) return Feed::damaged;
    // A block timed on Wayland says so after its version text; the version
    // is the program's without it, as on X.
    constexpr std::string_view mark = support::log_format::kWaylandTitleMark;
    if (endsWith(version, mark)) {
        version.remove_suffix(mark.size());
        b.run.backend = kWayland;
    }
    b.run.version = std::string(version);
    b.run.bits = bitsOfVersion(version);
    b.run.startLocal = iso;
    b.header = true;
    b.stage = title;
    return Feed::taken;
}

// The state the block shows.
RunState BlockMachine::stateOf(const Block& b) const {
    // The first test that holds decides, so their order is a ranking: a block with a row and an
    // escape that stops at runTime is escape, not interrupted.
    const Grammar& grammar = grammarOf(b.program);
    const Run& run = b.run;
    const bool cutShort = b.stage == systemLines || b.stage == ending || b.stage == endBlock || b.stage == runTime;
    // A window not all on view: Pencaster's and Trellisor's line, the error
    // text of Flitterdeck's and Rasterhold's error blocks.
    if (b.covered || (b.errorSeen && support::isNotShownText(run.error))) return RunState::covered;
    if (b.escape) return RunState::escape;
    if (b.errorSeen && grammar.errorState)
        if (const auto state = grammar.errorState(b)) return *state;
    if (b.errorSeen) return RunState::error;
    if (!b.row) return RunState::closed;
    // Asked before cutShort, so a Rasterhold block with rows left in endBlock is closed, while a
    // Pencaster block left at runTime is interrupted. The stage afterRow does not count as cut
    // short: a lone row without system lines is complete.
    if (grammar.unfinished && grammar.unfinished(b)) return RunState::closed;
    if (cutShort) return RunState::interrupted;
    return RunState::complete;
}

void BlockMachine::finish() {
    Block b = std::move(*block_);
    block_.reset();
    const Grammar& grammar = grammarOf(b.program);
    Run& run = b.run;
    lastProgram_ = static_cast<int>(b.program);
    if (b.header) {
        // Rows without a header that follow belong to this version.
        const size_t headerEnd = nthLineEnd(b.text, grammar.headerLines);
        context_[static_cast<int>(b.program)] =
            TextLogContext{run.version, run.bits, run.backend, hashText(b.text.substr(0, headerEnd))};
        b.contextHash.clear();
    }
    // Has to run before the run is moved out below: Rasterhold makes its tests and some settings
    // here from the rows it gathered.
    if (grammar.finish) grammar.finish(b, memo_);

    run.state = stateOf(b);
    run.source = SourceKind::text;
    run.sourceFile = file_;
    run.sourceLine = b.firstLine;
    run.machine = machineLabel(run.setup);
    TextLogPieceRun out;
    out.program = static_cast<int>(b.program);
    out.run = std::move(run);
    if (b.pendingContext) {
        out.pending = true;
        out.text = std::move(b.text);
    } else {
        out.hash = identityHash(b.program, b.contextHash, b.text);
    }
    sink_(std::move(out));
}

}  // namespace logbook::reading
