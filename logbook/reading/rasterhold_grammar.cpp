// Rasterhold's blocks in BMPTime.txt: the title with the version and the
// ctime start time, the credit line, three heading lines, a row for each
// image size (with phase lines between them when asked for), an error
// message, the system lines and the end block: the memory figures, the
// screen setting, the batch commands, the notes on the file cache and the
// end time.
#include <cmath>
#include <cstring>

#include "logbook/reading/grammars.h"
#include "logbook/reading/text_log.h"
#include "support/log_format/rasterhold.h"

namespace logbook::reading {

namespace {

namespace format = support::log_format::rasterhold;

bool isTitle(std::string_view t) { return startsWith(t, format::kTitleWords); }

// "BMP Benchmark Version 2.2x for 64 bit Linux Tue Dec 22 10:28:59 2026"
bool readTitle(std::string_view t, std::string_view& version, std::string& startIso) {
    // No comma parts the version from the time, so the title is cut by length: a ctime text has 24
    // characters, and 25 leaves at least one for the version. A time that cannot be read comes
    // back empty, which takeTitle() refuses.
    if (t.size() < 25) return false;
    version = trim(t.substr(0, t.size() - 24));
    startIso = isoFromCtime(t.substr(t.size() - 24));
    return true;
}

// Rasterhold's row: " %7.1f %7.2f %7.2f %7.2f %7.1f %7.1f %7.2f %6d".
bool rasterholdRow(std::string_view line, double& megabytes, double values[7]) {
    // The size comes first, then six columns with fixed decimals and a whole number, stored as a
    // double so that the seven values share one array. A failing row may leave some of them
    // written; the caller uses them on true alone.
    size_t pos = 0;
    if (!readFixed(line, pos, format::kSizeDecimals, megabytes)) return false;
    for (int i = 0; i < 6; ++i)
        if (!readFixed(line, pos, format::kColumnDecimals[i], values[i])) return false;
    long count = 0;
    if (!readInt(line, pos, count) || !atEnd(line, pos)) return false;
    values[6] = static_cast<double>(count);
    return true;
}

Feed line(Block& b, std::string_view line) {
    const std::string_view t = trim(line);
    // Phase lines may fall between rows or in the end block, so they are taken before the switch
    // and leave the stage alone. The comparison relies on the heading stages coming before body in
    // the enumeration.
    if (b.stage >= body && b.stage != finished && startsWith(line, format::kPhaseWords)) {
        b.run.settings["debug"] = true;
        return Feed::taken;
    }
    switch (b.stage) {
        case credit:
            if (!startsWith(t, format::kHeading1Words)) return Feed::damaged;
            b.stage = heading1;
            return Feed::taken;
        case heading1:
            if (!startsWith(t, format::kHeading2Words)) return Feed::damaged;
            b.stage = heading2;
            return Feed::taken;
        case heading2:
            if (!startsWith(t, format::kHeading3Words)) return Feed::damaged;
            b.stage = body;
            return Feed::taken;
        case body: {
            double megabytes = 0, values[7];
            if (rasterholdRow(line, megabytes, values)) {
                // Rows are gathered here and become tests in finish(), because the batch commands
                // that decide which columns count come later, in the end block. The stage stays
                // body for the next size.
                b.sizes.emplace_back(megabytes, std::vector<double>(values, values + 7));
                b.row = true;
                return Feed::taken;
            }
            // The stage stays body here as well, since the system lines still follow the message.
            // errorState() later compares the trimmed text.
            if (startsWith(line, format::kErrorMessageLabel)) {
                b.run.error = std::string(trim(line.substr(format::kErrorMessageLabel.size())));
                b.errorSeen = true;
                return Feed::taken;
            }
            if (startsWith(t, "CPU ")) {
                readSystemLine(b.run.setup, line);
                startSystemLines(b, 3, endBlock);
                return Feed::taken;
            }
            return startsBlock(line) ? Feed::notMine : Feed::damaged;
        }
        // The lines of the end block are accepted in whatever order they come; the end time is
        // what closes it.
        case endBlock: {
            long value = 0;
            if (t == trim(format::kMemoryTitle)) return Feed::taken;
            if (labelledInt(line, "  Mbytes of physical memory ", value)) {
                b.run.setup["memory_mb"] = value;
                return Feed::taken;
            }
            for (const char* label : {"  Percent of memory in use ", "  Free physical memory Mbytes ",
                                      "  Mbytes of paging file ", "  Free Mbytes of paging file ",
                                      "  User Mbytes of virtual space ", "  Free user virtual Mbytes "}) {
                if (labelledInt(line, label, value)) {
                    // The other figures are matched so that their lines do not damage the block,
                    // but their values are dropped.
                    if (std::strstr(label, "Free physical")) b.run.setup["lowest_free_memory_mb"] = value;
                    return Feed::taken;
                }
            }
            if (startsWith(line, format::kScreenLabel)) {
                size_t pos = format::kScreenLabel.size();
                Resolution r;
                long v[3];
                for (int i = 0; i < 3; ++i) {
                    if (!readInt(line, pos, v[i])) return Feed::damaged;
                    skipBlanks(line, pos);
                    // An "x" is needed after the first two numbers but not after the third. The
                    // length is tested first, so a line that breaks off is damaged and not read
                    // past its end.
                    if (i < 2 && (pos >= line.size() || line[pos++] != 'x')) return Feed::damaged;
                }
                r = {v[0], v[1], v[2]};
                setScreen(b.run, r);
                return Feed::taken;
            }
            if (startsWith(line, format::kCommandsLabel)) {
                b.run.commandLine = std::string(trimRight(line.substr(format::kCommandsLabel.size())));
                return Feed::taken;
            }
            if (startsWith(t, "Original CreateFile using FILE_FLAG_WRITE_THROUGH")) {
                b.run.settings["write_through"] = true;
                return Feed::taken;
            }
            if (startsWith(t, "The file system refused O_DIRECT")) {
                b.run.setup["storage"]["cache_bypassed"] = false;
                return Feed::taken;
            }
            if (startsWith(t, format::kEndWords)) {
                b.run.endLocal = isoFromCtime(t.substr(format::kEndWords.size()));
                // An end time that cannot be read damages the whole block, rows included, instead
                // of leaving it closed.
                if (b.run.endLocal.empty()) return Feed::damaged;
                b.stage = finished;
                return Feed::taken;
            }
            return Feed::damaged;
        }
        default: return Feed::damaged;
    }
}

// Rasterhold's test names, made once for each size.
const std::string& testName(GrammarMemo& memo, const char* column, double megabytes, int index) {
    // The first use of a size makes seven empty names, and an empty one means not made yet. The
    // returned reference stays good as sizes are added, since a std::map does not move its
    // entries.
    auto& names = memo.rasterholdNames[megabytes];
    if (names[index].empty()) names[index] = support::rasterholdTestName(column, megabytes);
    return names[index];
}

void finish(Block& b, GrammarMemo& memo) {
    Run& run = b.run;
    const bool minimumTime = contains(run.commandLine, "MINT");
    if (minimumTime) run.settings["minimum_time"] = true;
    run.tests.clear();
    for (const auto& [megabytes, values] : b.sizes) {
        // Seven tests are made for each row, so 3 sizes give 21. With MINT in the commands,
        // columns 3 to 5 keep their tests but lose their values, while 0 to 2 and 6 keep both.
        for (int i = 0; i < 7; ++i) {
            const support::TestInfo& info = support::kRasterholdColumns[i];
            TestValue t{testName(memo, info.name, megabytes, i), values[i], info.unit};
            // Without the scroll and rotate tests their columns read 0.
            if (!std::isfinite(values[i]) || (minimumTime && i >= 3 && i <= 5)) t.value.reset();
            run.tests.push_back(std::move(t));
        }
    }
    // The size of the last row is taken as the largest, which rests on the rows standing in rising
    // size.
    if (!b.sizes.empty()) run.settings["largest_mb"] = b.sizes.back().first;
}

// The texts must match exactly; another message gives nullopt, and stateOf() then settles on
// error.
std::optional<support::RunState> errorState(const Block& b) {
    if (b.run.error == "Escape Pressed") return support::RunState::escape;
    if (b.run.error == "Interrupted") return support::RunState::interrupted;
    return std::nullopt;
}

// A block ends with its end time; without it the run was ended by closing
// the window.
bool unfinished(const Block& b) { return b.stage != finished; }

}  // namespace

// The 6 header lines are the rule, title, credit and three headings. The hooks work in turn at the
// block's end: finish makes the tests, then errorState and unfinished are asked for the state.
const Grammar kRasterholdGrammar = {
    "rasterhold", format::kRuleCharacter, format::kRuleLength, 6, isTitle, readTitle, line, finish, errorState, unfinished,
};

}  // namespace logbook::reading
