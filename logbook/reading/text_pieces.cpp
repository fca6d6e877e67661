// A text log read in pieces: cut at rule lines, each piece read on its own
// by the block machine (on any thread), and the pieces joined in file
// order, which settles what a piece cannot know alone.
#include <algorithm>

#include "logbook/reading/block_machine.h"
#include "logbook/reading/text_log.h"

namespace logbook {

namespace {

// "t-" and the hash of a block: its identity before the count of the same
// block before it in the file, with room for that count.
std::string identityPrefix(const Hasher& hash) {
    std::string out;
    out.reserve(32);
    out += "t-";
    out += hash.hex();
    out += '-';
    return out;
}

}  // namespace

// ---- reading a log in pieces -------------------------------------------------

struct TextLogPiece::Parts {
    size_t begin = 0, end = 0;
    int firstLine = 1;
    std::vector<TextLogPieceRun> runs;
    std::vector<Problem> problems;
    TextLogCarried carried;  // at the piece's end, as far as it knows
    bool readAgain = false;  // met a row only earlier blocks can place
};

TextLogPiece::TextLogPiece() : parts_(std::make_unique<Parts>()) {}
TextLogPiece::~TextLogPiece() = default;
TextLogPiece::TextLogPiece(TextLogPiece&&) noexcept = default;
TextLogPiece& TextLogPiece::operator=(TextLogPiece&&) noexcept = default;

size_t TextLogPiece::size() const { return parts_->runs.size(); }
Run& TextLogPiece::run(size_t i) { return parts_->runs[i].run; }
bool TextLogPiece::settledAtJoin(size_t i) const { return parts_->readAgain || parts_->runs[i].pending; }

std::vector<size_t> textLogCuts(std::string_view text, size_t pieces) {
    std::vector<size_t> cuts{0};
    size_t from = 0;
    for (size_t k = 1; k < pieces && from < text.size(); ++k) {
        // The first rule line at or after the piece's share of the text.
        size_t at = std::max(from, text.size() / pieces * k);
        if (at > 0) {
            const size_t newline = text.find('\n', at - 1);
            at = newline == std::string_view::npos ? text.size() : newline + 1;
        }
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            if (reading::blockRule(text.substr(at, end - at))) break;
            at = end + 1;
        }
        if (at >= text.size()) break;
        if (at > cuts.back()) cuts.push_back(at);
        from = at + 1;
    }
    cuts.push_back(text.size());
    return cuts;
}

TextLogPiece readTextLogPiece(std::string_view text, size_t begin, size_t end, int firstLine,
                              const std::string& fileName) {
    TextLogPiece piece;
    TextLogPiece::Parts& p = *piece.parts_;
    p.begin = begin;
    p.end = end;
    p.firstLine = firstLine;
    const reading::PieceSink sink = [&](TextLogPieceRun&& r) { p.runs.push_back(std::move(r)); };
    reading::BlockMachine parser(text, fileName, begin == 0 ? reading::fileStart() : TextLogCarried{}, sink, p.problems);
    try {
        parser.run(begin, end, firstLine);
        p.carried = parser.carried();
        // What the join would write of the identities, written here, on
        // the reader's thread.
        for (TextLogPieceRun& r : p.runs)
            if (!r.pending) r.run.identity = identityPrefix(r.hash);
    } catch (const reading::NeedsEarlierBlocks&) {
        p.runs.clear();
        p.problems.clear();
        p.readAgain = true;
    }
    return piece;
}

TextLogJoin::TextLogJoin(std::string_view text, const std::string& fileName)
    : text_(text), file_(fileName), carried_(std::make_unique<TextLogCarried>(reading::fileStart())) {
    // A block takes about a kilobyte: room made once, not grown step by step.
    occurrences_.reserve(text.size() / 1024);
}
TextLogJoin::~TextLogJoin() = default;

void TextLogJoin::settle(TextLogPieceRun& r) {
    if (r.pending) {
        const TextLogContext& c = *carried_->context[r.program];
        r.run.version = c.version;
        r.run.bits = c.bits;
        r.run.backend = c.backend;
        r.hash = reading::identityHash(static_cast<reading::Program>(r.program), c.headerHash, r.text);
        r.pending = false;
        r.text.clear();
    }
    // The identity: the block's own text, the header its rows follow, and
    // how often the same text came before in this file. A piece's reader
    // wrote the part it knows already.
    const int seen = occurrences_.next(r.hash.value());
    std::string& identity = r.run.identity;
    if (identity.empty()) identity = identityPrefix(r.hash);
    identity += std::to_string(seen);
}

void TextLogJoin::Occurrences::reserve(size_t hashes) {
    size_t size = 1024;
    while (size < 2 * hashes) size *= 2;
    if (size <= slots_.size()) return;
    // Half full at most; every hash placed again.
    std::vector<std::pair<uint64_t, int>> old(size);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const auto& slot : old) {
        if (!slot.second) continue;
        size_t at = slot.first & mask;
        while (slots_[at].second) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

int TextLogJoin::Occurrences::next(uint64_t hash) {
    if (2 * (used_ + 1) > slots_.size()) reserve(2 * (used_ + 1));
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].second && slots_[at].first != hash) at = (at + 1) & mask;
    if (!slots_[at].second) {
        slots_[at].first = hash;
        ++used_;
    }
    return slots_[at].second++;
}

void TextLogJoin::join(TextLogPiece& piece, const std::function<void(Run&&, size_t)>& each,
                       std::vector<Problem>& problems) {
    TextLogPiece::Parts& p = *piece.parts_;
    if (p.readAgain) {
        // Read now, after the pieces before it, which tell its rows' programs.
        const reading::PieceSink sink = [&](TextLogPieceRun&& r) {
            settle(r);
            each(std::move(r.run), kReadAgain);
        };
        reading::BlockMachine parser(text_, file_, *carried_, sink, problems);
        parser.run(p.begin, p.end, p.firstLine);
        *carried_ = parser.carried();
        return;
    }
    for (size_t i = 0; i < p.runs.size(); ++i) {
        settle(p.runs[i]);
        each(std::move(p.runs[i].run), i);
    }
    problems.insert(problems.end(), std::make_move_iterator(p.problems.begin()),
                    std::make_move_iterator(p.problems.end()));
    for (int i = 0; i < reading::kPrograms; ++i)
        if (p.carried.context[i]) carried_->context[i] = std::move(p.carried.context[i]);
    if (p.carried.lastProgram) carried_->lastProgram = p.carried.lastProgram;
}

void parseTextLog(std::string_view text, const std::string& fileName, const RunSink& sink, std::vector<Problem>& problems) {
    TextLogJoin join(text, fileName);
    const reading::PieceSink settled = [&](TextLogPieceRun&& r) {
        join.settle(r);
        sink(std::move(r.run));
    };
    reading::BlockMachine(text, fileName, reading::fileStart(), settled, problems).run(0, text.size(), 1);
}

ParseResult parseTextLog(std::string_view text, const std::string& fileName) {
    ParseResult result;
    parseTextLog(text, fileName, [&](Run&& run) { result.runs.push_back(std::move(run)); }, result.problems);
    return result;
}

}  // namespace logbook
