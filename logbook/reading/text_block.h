// One block of a text log as it is being read: the program that wrote it,
// the stage it has reached, the run it tells so far, and what its lines
// said that decides its state at the end. The block machine opens, feeds
// and ends blocks; each program's grammar reads the lines of its blocks.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logbook/model.h"
#include "logbook/reading/text_fields.h"
#include "support/run_record.h"

namespace logbook::reading {

enum class Program { pencaster, flitterdeck, trellisor, rasterhold };
constexpr int kPrograms = 4;

// Stages of a block, in file order.
enum Stage {
    banner,       // the rule line: the title comes next
    title,        // the title: the credit line comes next
    credit,       // after the credit line: per program, headings or the body
    heading1,     // Flitterdeck's "seconds tests" line seen; Pencaster's dots line seen
    heading2,
    heading3,
    body,         // before the row (or rows, for Rasterhold)
    afterRow,
    systemLines,  // reading the system-information lines
    runTime,      // Pencaster / Flitterdeck: the run-time line comes next
    single,       // Trellisor's single-test form
    ending,       // Trellisor's ending after "Test Seconds"
    endBlock,     // Rasterhold's end block
    errorBlock,   // Flitterdeck's error block after its resolution line
    finished,
};

// What a line is to the open block: one of its lines, the first line of
// something else (the block ends before it), or a line the block cannot
// hold (the block is damaged).
enum class Feed { taken, notMine, damaged };

struct Block {
    Program program{};
    int firstLine = 0;
    Stage stage = banner;
    std::string text;  // normalised lines, for the identity
    Run run;
    bool header = false;
    bool row = false;
    bool escape = false;
    bool errorSeen = false;
    // The window was not all on view during a test: the block says so in
    // place of its figures.
    bool covered = false;
    bool interrupted = false;
    int systemLeft = 0;
    Stage afterSystem = finished;
    // Trellisor
    bool singleDone = false;
    size_t cells = 0;
    long testSeconds = 0;
    // Rasterhold
    int memoryLines = 0;
    std::vector<std::pair<double, std::vector<double>>> sizes;
    std::string contextHash;
    bool pendingContext = false;  // header-less, of a header before this piece
};

// Whether the line can begin a block of any program (a rule line, a title,
// or a line that stands first in a block without header). Defined by the
// block machine, which knows every grammar.
bool startsBlock(std::string_view line);

// ---- steps that several grammars share ----

// A row of "%5d %4d %2d" and eight numbers with the decimals of table's
// tests, nothing after them; a cell of the word that stands for a test
// with no meaning on the block's back end is NaN.
bool readRateRow(std::string_view line, const support::TestInfo* table, Resolution& r, double values[8]);

// A title "WORDS VERSION, CTIME" (Flitterdeck's, Trellisor's): the version
// text between the title words and the last ", ", and the start time.
bool readCtimeTitle(std::string_view t, std::string_view titleWords, std::string_view& version,
                    std::string& startIso);
// The next count lines are system-information lines; then the block goes on
// at stage next.
void startSystemLines(Block& b, int count, Stage next);
void setScreen(Run& run, const Resolution& r);
// The run's tests from a row's values in the order of table; a value that
// is not a number, or 0 where zeroIsNotRun, is a test that did not run.
void addTests(Run& run, const support::TestInfo* table, const double* values, size_t count, bool zeroIsNotRun);
// After Pencaster's or Flitterdeck's row: the system lines, which begin
// with the CPUID line; else the row stands on its own and what follows is
// another matter.
Feed systemLinesAfterRow(Block& b, std::string_view line);
// "          Run Time Each Test %d seconds, end at %s ", the time read by
// readTime, ends the block.
Feed endAtRunTime(Block& b, std::string_view line, std::string (*readTime)(std::string_view));

}  // namespace logbook::reading
