// Reads the text logs of the four programs, VideoLog.txt and BMPTime.txt, in
// every form they are written: full blocks, header and row only, rows that
// follow an earlier header of the file, row and system lines without a
// header, Trellisor's table and single-test forms with and without header
// and ending, Flitterdeck's error block, Rasterhold's entries with phase
// lines and minimum-time rows, and blocks ended by Escape, an error, a
// closed window or a signal.
//
// Pure functions of the text: nothing is read but the argument. A block
// that cannot be read is reported with its file and line and skipped; the
// blocks around it are read as usual.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/model.h"

namespace logbook {

// fileName only names the source in problems and in each run's sourceFile;
// it takes no part in the runs' identities.
ParseResult parseTextLog(std::string_view text, const std::string& fileName);
// The same, handing each run to sink as soon as its block has ended.
void parseTextLog(std::string_view text, const std::string& fileName, const RunSink& sink,
                  std::vector<Problem>& problems);

// ---- one log read on several threads ----
// textLogCuts cuts a log at lines that only ever begin a block (the rule
// lines), readTextLogPiece reads each piece on its own, on any thread, and
// TextLogJoin takes the pieces back in file order, settling what a piece
// cannot know alone: the header its first header-less rows follow, the
// program of an ambiguous row, and how often the same block came before.
// The runs and problems are then exactly those of parseTextLog.

struct TextLogPieceRun;
struct TextLogCarried;

class TextLogPiece {
public:
    TextLogPiece();
    ~TextLogPiece();
    TextLogPiece(TextLogPiece&&) noexcept;
    TextLogPiece& operator=(TextLogPiece&&) noexcept;

    // The runs read, before the join gives them their identities.
    size_t size() const;
    Run& run(size_t i);
    // Whether the join still changes run i beyond its identity (its
    // version and bits come from an earlier piece, or the piece is read
    // again then).
    bool settledAtJoin(size_t i) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    friend TextLogPiece readTextLogPiece(std::string_view, size_t, size_t, int, const std::string&);
    friend class TextLogJoin;
};

// Offsets where pieces begin, the first 0, then the text's size: at most
// pieces pieces, fewer where the text has too few rule lines.
std::vector<size_t> textLogCuts(std::string_view text, size_t pieces);

// The piece [begin, end) of text, whose first line is line firstLine.
TextLogPiece readTextLogPiece(std::string_view text, size_t begin, size_t end, int firstLine,
                              const std::string& fileName);

class TextLogJoin {
public:
    TextLogJoin(std::string_view text, const std::string& fileName);
    ~TextLogJoin();
    // Gives each run of the next piece in file order to each, with its index
    // in the piece (kReadAgain when the piece had to be read again), and
    // appends the piece's problems.
    void join(TextLogPiece& piece, const std::function<void(Run&&, size_t)>& each, std::vector<Problem>& problems);
    static constexpr size_t kReadAgain = static_cast<size_t>(-1);

    // Gives a run read in file order its identity.
    void settle(TextLogPieceRun& run);

private:
    std::string_view text_;
    std::string file_;
    std::unique_ptr<TextLogCarried> carried_;
    // How often each block's hash came before: an open-addressed table
    // (the hashes are spread already), since the join asks it once a run.
    class Occurrences {
    public:
        int next(uint64_t hash);  // the times hash came before, counting this one for later
        void reserve(size_t hashes);  // room for so many without growing

    private:
        std::vector<std::pair<uint64_t, int>> slots_;  // hash, times seen (0: a free slot)
        size_t used_ = 0;
    };
    Occurrences occurrences_;
};

// The ISO local time of a log's time texts: "22/12/2026 10:26:8" (day,
// month, year, no leading zeros) and ctime's "Tue Dec 22 10:27:55 2026";
// "" when the text is neither.
std::string isoFromDayMonthYear(std::string_view text);
std::string isoFromCtime(std::string_view text);

}  // namespace logbook
