/*
 * Turns the text of a log into runs: a line-driven parser recognises the blocks of four programs,
 * and each finished block becomes one run with its tests, settings, machine details, state and
 * hash. A log can be read whole by parseTextLog, or cut at rule lines by textLogCuts, read piece
 * by piece by readTextLogPiece and put together by TextLogJoin. Both ways use the same Parser and
 * the same settle(), so a run's identity does not depend on how the log was cut. A piece cannot
 * know the headers before it, so what it leaves open is filled in by the join, which must get the
 * pieces in file order.
 */
#include "logbook/text_log.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <array>
#include <functional>
#include <map>
#include <unordered_map>
#include <optional>
#include <vector>

#include "support/not_shown.h"

namespace logbook {

namespace {

using support::RunState;
using nlohmann::json;

// ---- small text helpers ----------------------------------------------------

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// The size is compared first because the subtraction below is unsigned: a suffix longer than the
// text would wrap round and make substr throw.
bool endsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// Also takes off '\r' and '\n', so that a line from a CRLF log compares equal to the same line
// from an LF log.
std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}
std::string_view trim(std::string_view s) {
    s = trimRight(s);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}
bool blank(std::string_view s) { return trim(s).empty(); }

// A line of only c, count times, after the indent.
bool ruleLine(std::string_view line, char c, size_t count) {
    // The length must match exactly, since the programs share their rule characters and differ
    // only in how many they print: 75 asterisks and 64 asterisks are two different programs in
    // bannerOf().
    const std::string_view t = trim(line);
    return t.size() == count && t.find_first_not_of(c) == std::string_view::npos;
}

// Steps over blanks only, not tabs: the columns this reads are padded by printf. It can leave pos
// at the end of the text, so callers test pos before they index.
void skipBlanks(std::string_view s, size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

// A decimal integer (optional sign) at pos after blanks.
bool readInt(std::string_view s, size_t& pos, long& value) {
    // On failure value keeps what it had, but pos may already stand after the blanks, so a caller
    // that wants to try something else must work from its own copy. Of the signs, from_chars
    // accepts a minus only.
    skipBlanks(s, pos);
    const char* begin = s.data() + pos;
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
    // A number too large for long gives an error code here and counts as unreadable, rather than
    // being cut to fit.
    if (ec != std::errc() || end == begin) return false;
    pos += static_cast<size_t>(end - begin);
    return true;
}

// A number as printf's "%.Nf" writes it, at pos after blanks: digits, the
// point and exactly N digits, so that two numbers written without a blank
// between them (a cell wider than its column) are still told apart. printf's
// "nan", "-nan", "inf" and "-inf" read as not-a-number.
bool readFixed(std::string_view s, size_t& pos, int decimals, double& value) {
    skipBlanks(s, pos);
    // The end is searched with p while pos stays at the number's start, so from_chars below gets
    // exactly the characters accepted here, the minus included.
    size_t p = pos;
    if (p < s.size() && s[p] == '-') ++p;
    for (std::string_view word : {"nan", "inf"}) {
        if (s.substr(p, 3) == word) {
            // All four words become a NaN, infinities too. Callers filter with std::isfinite, so
            // such a cell counts as present in its row but ends up as a test without a value.
            value = std::nan("");
            pos = p + 3;
            return true;
        }
    }
    const size_t digits = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p;
    if (p == digits) return false;
    if (decimals > 0) {
        if (p >= s.size() || s[p] != '.') return false;
        ++p;
        // Stopping after exactly N digits is what splits joined cells: with two decimals,
        // "123.4567.89" gives 123.45 and leaves pos at the 6, from where the next call reads
        // 67.89.
        for (int i = 0; i < decimals; ++i, ++p)
            if (p >= s.size() || s[p] < '0' || s[p] > '9') return false;
    }
    const auto [end, ec] = std::from_chars(s.data() + pos, s.data() + p, value);
    // The conversion must use up every character found above; a shorter match would leave pos and
    // value telling different stories.
    if (ec != std::errc() || end != s.data() + p) return false;
    pos = p;
    return true;
}

// Takes pos by value, so asking does not move the caller past the blanks.
bool atEnd(std::string_view s, size_t pos) {
    skipBlanks(s, pos);
    return pos >= s.size();
}

// ---- times -----------------------------------------------------------------

std::string isoText(long year, long month, long day, long hour, long minute, long second) {
    // An empty string stands for a time that cannot be right, and callers test for it with
    // empty(). Second 60 is let through for leap seconds.
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return "";
    char out[32];
    std::snprintf(out, sizeof out, "%04ld-%02ld-%02ldT%02ld:%02ld:%02ld", year, month, day, hour, minute, second);
    return out;
}

}  // namespace

std::string isoFromDayMonthYear(std::string_view text) {
    // Six numbers with a fixed separator after each but the last: "22/12/2026 10:27:55" fills v
    // with 22, 12, 2026, 10, 27, 55 and comes out as "2026-12-22T10:27:55".
    text = trim(text);
    long v[6];
    size_t pos = 0;
    const char seps[6] = {'/', '/', ' ', ':', ':', '\0'};
    for (int i = 0; i < 6; ++i) {
        // A digit is required at the start of each number because from_chars would also take a
        // minus sign.
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return "";
        const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), v[i]);
        if (ec != std::errc()) return "";
        pos = static_cast<size_t>(end - text.data());
        if (i < 5) {
            if (pos >= text.size() || text[pos] != seps[i]) return "";
            ++pos;
        }
    }
    // Text left over after the seconds makes the whole time unreadable, so a longer line is not
    // mistaken for a time.
    if (pos != text.size()) return "";
    return isoText(v[2], v[1], v[0], v[3], v[4], v[5]);
}

std::string isoFromCtime(std::string_view text) {
    text = trim(text);
    // "Tue Dec 22 10:27:55 2026"
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The month stands at characters 4 to 6 between blanks at 3 and 7; the size test comes first
    // so that these positions exist. The weekday's name is not looked at.
    if (text.size() < 24 || text[3] != ' ' || text[7] != ' ') return "";
    long month = 0;
    for (int i = 0; i < 12; ++i)
        if (text.substr(4, 3) == months[i]) month = i + 1;
    if (month == 0) return "";
    // The day starts at character 8. ctime pads a one-digit day with a blank, "Dec  2", which
    // readInt steps over.
    size_t pos = 8;
    long day = 0, hour = 0, minute = 0, second = 0, year = 0;
    if (!readInt(text, pos, day) || pos >= text.size() || text[pos] != ' ') return "";
    // The pos++ inside the comparison steps over the colon, so that the next readInt starts at a
    // digit.
    if (!readInt(text, pos, hour) || pos >= text.size() || text[pos++] != ':') return "";
    if (!readInt(text, pos, minute) || pos >= text.size() || text[pos++] != ':') return "";
    if (!readInt(text, pos, second) || !readInt(text, pos, year) || !atEnd(text, pos)) return "";
    return isoText(year, month, day, hour, minute, second);
}

namespace {

// ---- rows ------------------------------------------------------------------

struct Resolution {
    long width = 0, height = 0, bits = 0;
};

bool readResolution(std::string_view line, size_t& pos, Resolution& r) {
    // Sizes and colour depth must be positive. This is part of what keeps ordinary text with
    // numbers in it from being taken for a result row.
    return readInt(line, pos, r.width) && readInt(line, pos, r.height) && readInt(line, pos, r.bits) && r.width > 0 &&
           r.height > 0 && r.bits > 0;
}

// "%5d %4d %2d" and eight numbers with the given decimals.
bool readRow(std::string_view line, const support::TestInfo* table, Resolution& r, double values[8]) {
    // The table's decimals decide whether a row fits, so the same line may be a row for one
    // program and not for another; that is how header-less rows are told apart. The table must
    // have eight entries or more.
    size_t pos = 0;
    if (!readResolution(line, pos, r)) return false;
    for (int i = 0; i < 8; ++i)
        if (!readFixed(line, pos, table[i].decimals, values[i])) return false;
    // Nothing but blanks may follow the eighth number, so a row with a ninth column is refused.
    return atEnd(line, pos);
}

bool pencasterRow(std::string_view line, Resolution& r, double values[8]) {
    return readRow(line, support::kPencasterTests, r, values);
}
bool flitterdeckRow(std::string_view line, Resolution& r, double values[8]) {
    return readRow(line, support::kFlitterdeckTests, r, values);
}

// Trellisor's row: "%5d %4d %2d " and up to eight cells of "%7.1f " or
// "PS2 N/A " / "VS2 N/A " (nullopt); every cell ends with a blank.
bool trellisorRow(std::string_view line, Resolution& r, std::vector<std::optional<double>>& cells) {
    cells.clear();
    size_t pos = 0;
    if (!readResolution(line, pos, r)) return false;
    // A blank must follow the colour depth, which rules out a number running on into other text.
    if (pos >= line.size() || line[pos] != ' ') return false;
    while (!atEnd(line, pos)) {
        // A ninth cell means the line is not this program's row. Fewer than eight are accepted, as
        // the row of a run that stopped early holds just the cells it reached.
        if (cells.size() == 8) return false;
        skipBlanks(line, pos);
        const std::string_view rest = line.substr(pos);
        if (startsWith(rest, "PS2 N/A") || startsWith(rest, "VS2 N/A")) {
            // Each of the two texts has one place: "PS2 N/A" can only be the seventh cell, with
            // six before it, and "VS2 N/A" only the eighth. Anywhere else the line is refused.
            if ((rest[0] == 'P') != (cells.size() == 6) || (rest[0] == 'V') != (cells.size() == 7)) return false;
            // Pushed as an empty cell rather than left out, so that later cells keep their
            // positions and the count tells "not available" from "not reached".
            cells.emplace_back(std::nullopt);
            pos += 7;
        } else {
            double v = 0;
            if (!readFixed(line, pos, 1, v)) return false;
            cells.emplace_back(v);
        }
        // What follows a cell must be a blank or the end of the line, so a number with more
        // decimals than one, such as "12.34", does not pass as a cell.
        if (pos < line.size() && line[pos] != ' ') return false;
    }
    return !cells.empty() || true;
}

// The eight test names of Trellisor's single-test heading, as the log
// prints them after one blank.
const char* const kTrellisorHeadings[8] = {
    " Egg Gouraud shading", " Egg Wireframe, Vsync", " Wireframe 500 Cubes", " Textured Tunnel",
    " Plain Colour Objects", " Textured Objects",     " Pixel Shader 2.0",    " Vertex Shader 2.0",
};

// " <name> at W x H x B bits": the test number 1..8, 0 when not a heading.
int trellisorSingleHeading(std::string_view line, Resolution& r) {
    // Two blanks begin a heading: one the line's own and one that is part of each name in the
    // table.
    if (line.size() < 2 || line[0] != ' ' || line[1] != ' ') return 0;
    for (int i = 0; i < 8; ++i) {
        const std::string_view name = kTrellisorHeadings[i];
        if (line.substr(1, name.size()) != name || line.substr(1 + name.size(), 4) != " at ") continue;
        // Stands just after " at ". For "  Textured Tunnel at 640 x 480 x 32 bits" the loop then
        // reads 640, "x", 480, "x", 32 and "bits", and the result is 4, as the name has index 3.
        size_t pos = 1 + name.size() + 4;
        long values[3];
        for (int k = 0; k < 3; ++k) {
            if (!readInt(line, pos, values[k])) return 0;
            skipBlanks(line, pos);
            const char* sep = k < 2 ? "x" : "bits";
            if (line.substr(pos, std::strlen(sep)) != sep) return 0;
            pos += std::strlen(sep);
        }
        if (!atEnd(line, pos)) return 0;
        r = {values[0], values[1], values[2]};
        return i + 1;
    }
    return 0;
}

// "%7.1f Frames Per Second ..." with the given tail.
bool trellisorRate(std::string_view line, std::string_view tail, double& value) {
    size_t pos = 0;
    // value is written as soon as the number is read, even if the tail then does not match, so it
    // means something only when the result is true.
    if (!readFixed(line, pos, 1, value)) return false;
    if (pos >= line.size() || line[pos] != ' ') return false;
    return startsWith(line.substr(pos + 1), tail);
}

// Rasterhold's row: " %7.1f %7.2f %7.2f %7.2f %7.1f %7.1f %7.2f %6d".
bool rasterholdRow(std::string_view line, double& megabytes, double values[7]) {
    size_t pos = 0;
    if (!readFixed(line, pos, 1, megabytes)) return false;
    const int decimals[6] = {2, 2, 2, 1, 1, 2};
    for (int i = 0; i < 6; ++i)
        if (!readFixed(line, pos, decimals[i], values[i])) return false;
    long count = 0;
    if (!readInt(line, pos, count) || !atEnd(line, pos)) return false;
    // The last column is a whole number in the log and is stored as a double to sit in the same
    // array as the six measured ones. It is the seventh value; megabytes, which names the row, is
    // kept apart.
    values[6] = static_cast<double>(count);
    return true;
}

// The value after a fixed label, as an integer ("  Test Seconds 5").
bool labelledInt(std::string_view line, std::string_view label, long& value) {
    if (!startsWith(line, label)) return false;
    // The label is compared with its leading blanks, so the same words at another indent do not
    // match. As with trellisorRate, value counts only when the result is true.
    size_t pos = label.size();
    return readInt(line, pos, value) && atEnd(line, pos);
}

// ---- the system lines ------------------------------------------------------

// What the system-information lines tell of the machine.
void readSystemLine(json& setup, std::string_view line) {
    // Each line is tried against one form after another and the first that fits wins. A line that
    // fits none is passed over without an error, since the number of system lines, not their
    // wording, tells where they end.
    const std::string_view t = trim(line);
    if (startsWith(t, "CPU ") && contains(t, ", Features Code")) {
        // The vendor is what stands between "CPU " and the first comma: "CPU XYZ, Features Code
        // 12" has its comma at 7, so 3 characters from 4 give "XYZ". The test above makes sure
        // there is a comma.
        setup["cpu_vendor"] = std::string(t.substr(4, t.find(',') - 4));
    } else if (contains(t, "Measured ") && endsWith(t, " MHz")) {
        // Searched from the right, so that a brand which itself holds the word is cut at the last
        // one, before the measured speed.
        const size_t at = t.rfind("Measured ");
        setup["cpu_brand"] = std::string(trim(t.substr(0, at)));
        if (auto mhz = support::measuredMHzFrom(t)) setup["cpu_mhz"] = *mhz;
    } else if (contains(t, "processor architecture, ")) {
        // The 14 is the length of "architecture, ", so pos stands at the number of processors.
        size_t pos = t.find("architecture, ") + 14;
        long cores = 0;
        if (readInt(t, pos, cores)) setup["cores"] = cores;
        setup["architecture"] = std::string(t.substr(0, t.find(" processor")));
    } else if (contains(t, " Version ") && contains(t, "build ")) {
        setup["os_version"] = std::string(t);
        // "Linux  Version 6.18, build 44, Debian GNU/Linux 12 (bookworm)"
        size_t pos = t.find(" Version ") + 9;
        long major = 0, minor = 0, patch = 0;
        // For the example line this reads 6 and 18, and the build number below is 44, so kernel
        // becomes "6.18.44". The ++pos steps over the point between the two numbers.
        if (readInt(t, pos, major) && pos < t.size() && t[pos] == '.' && readInt(t, ++pos, minor)) {
            const size_t build = t.find("build ", pos);
            // When no "build " follows the version this wraps to a small number; both tests below
            // therefore check build against npos before b is used for anything that is kept.
            size_t b = build + 6;
            if (build != std::string_view::npos && readInt(t, b, patch))
                setup["kernel"] = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
            // b stands just after the build number here. In the example that is the comma, and the
            // rest, trimmed, is "Debian GNU/Linux 12 (bookworm)".
            if (build != std::string_view::npos && b < t.size() && t[b] == ',') {
                const std::string_view distribution = trim(t.substr(b + 1));
                if (!distribution.empty()) setup["distribution"] = std::string(distribution);
            }
        }
    } else if (startsWith(t, "Memory ") && contains(t, " MB")) {
        size_t pos = 7;
        long mb = 0;
        if (readInt(t, pos, mb)) setup["memory_mb"] = mb;
    }
}

// A machine name made from the system lines when nothing better is known:
// "AMD EPYC, 15 CPUs, 24 GB".
std::string machineLabel(const json& setup) {
    // Without a brand and a memory size there is too little to tell machines apart, so the label
    // is plain "unknown" even when a number of cores is known.
    if (!setup.contains("cpu_brand") && !setup.contains("memory_mb")) return "unknown";
    std::string label = setup.value("cpu_brand", std::string("unknown CPU"));
    // A brand can be present but empty, when nothing stood before "Measured "; the vendor then
    // takes its place.
    if (label.empty()) label = setup.value("cpu_vendor", std::string("unknown CPU"));
    if (setup.contains("cores")) label += ", " + std::to_string(setup["cores"].get<long>()) + " CPUs";
    if (setup.contains("memory_mb")) {
        // Rounded to the nearest, because the memory a system reports is a little below what is
        // fitted: 24100 MB / 1024 is 23.5 and a bit, which gives 24.
        const long gb = std::lround(setup["memory_mb"].get<long>() / 1024.0);
        label += ", " + std::to_string(gb) + " GB";
    }
    return label;
}

// Looks for the two spellings "bit" and "Bit"; 0 stands for a version that names neither size.
int bitsOfVersion(std::string_view version) {
    if (contains(version, "64 bit") || contains(version, "64 Bit")) return 64;
    if (contains(version, "32 bit") || contains(version, "32 Bit")) return 32;
    return 0;
}

// ---- blocks ----------------------------------------------------------------

enum class Program { pencaster, flitterdeck, trellisor, rasterhold };

// These names go into each run's program field and into identityHash(), so a changed spelling
// would give the same log text new identities.
const char* programName(Program p) {
    switch (p) {
        case Program::pencaster: return "pencaster";
        case Program::flitterdeck: return "flitterdeck";
        case Program::trellisor: return "trellisor";
        case Program::rasterhold: return "rasterhold";
    }
    return "";
}

// A text block's identity before the join: its program, the header its
// rows follow ("" for a block with its own header) and its text.
Hasher identityHash(Program program, std::string_view contextHash, std::string_view text) {
    // finish() calls this for blocks whose header is known and settle() for the pending ones. Both
    // must hash the same parts in the same order, or a run's identity would depend on where the
    // log was cut.
    Hasher hash;
    hash.add(programName(program)).add(contextHash).add(text);
    return hash;
}

// The rule line a block begins with, and the program it tells.
bool bannerOf(std::string_view line, Program& p) {
    // The rule's character and its length together name the program: 75 or 64 asterisks, 75 or 68
    // hash signs. p is left alone when none fits.
    if (ruleLine(line, '*', 75)) p = Program::pencaster;
    else if (ruleLine(line, '*', 64)) p = Program::flitterdeck;
    else if (ruleLine(line, '#', 75)) p = Program::trellisor;
    else if (ruleLine(line, '#', 68)) p = Program::rasterhold;
    else return false;
    return true;
}

// What a block says to a line: taken adds it to the block's text, notMine ends the block normally
// and lets the line try to begin another, damaged throws the block away with a problem reported.
enum class Feed { taken, notMine, damaged };

// Stages of a block, in file order.
enum Stage {
    banner,       // the rule line: the title comes next
    title,        // the title: the credit line comes next
    credit,       // after the credit line: per program, headings or the body
    heading1,     // Flitterdeck's "seconds tests" line seen; Pencaster's dots line seen
    heading2,
    heading3,
    // The order of the stages counts from here on: rasterhold() tests stage >= body to know that
    // the headings are behind it, so heading stages must stay before this one.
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

}  // namespace

// The last header of a program: the version and bits of the rows without a
// header that follow it, and its hash, part of their identities.
struct TextLogContext {
    // An empty version with 0 bits and an empty hash is a real answer: no header came before in
    // the file. That is not the same as a context that is not known, which TextLogCarried holds as
    // nullopt.
    std::string version;
    int bits = 0;
    std::string headerHash;
};
using Context = TextLogContext;

// What reading a log carries from one block to the next: the last header
// of each program, which header-less rows follow, and the program of the
// last block, which tells an ambiguous row's program. A piece read on its
// own knows neither until it has seen them (nullopt).
struct TextLogCarried {
    // Indexed by the value of Program, as lastProgram is too.
    std::optional<Context> context[4];
    std::optional<int> lastProgram;
};

// A run as a piece read it, before the join gives it its identity.
struct TextLogPieceRun {
    // The run is complete but for its identity and, while pending, its version and bits. settle()
    // fills these in once the blocks before it are known.
    Run run;
    int program = 0;
    Hasher hash;          // program, header and block text; empty while pending
    bool pending = false; // header-less rows of a header from an earlier piece
    std::string text;     // the block's text, kept only while pending
};

namespace {

// A block while its lines come in. stage says what line is expected next, the flags record what
// was seen, and finish() works out the run's state from both when the block ends.
struct Block {
    Program program{};
    int firstLine = 0;
    Stage stage = banner;
    std::string text;  // normalised lines, for the identity
    Run run;
    // Set once a title has been read. finish() then makes this block the context of the
    // header-less rows that follow it.
    bool header = false;
    // Results were seen, or for a single Trellisor test its heading. Without this, finish() calls
    // the run closed, unless the block shows a covered window, an escape or an error, which rank
    // higher.
    bool row = false;
    bool escape = false;
    bool errorSeen = false;
    // The window was not all on view during a test: the block says so in
    // place of its figures.
    bool covered = false;
    bool interrupted = false;
    // Counts down the system lines still to come; at 0 the block goes on to afterSystem.
    int systemLeft = 0;
    Stage afterSystem = finished;
    // Trellisor
    bool singleDone = false;
    // How many cells the table row had, with "N/A" counted. Fewer than 8 means the run was closed
    // before its last test.
    size_t cells = 0;
    long testSeconds = 0;
    // Rasterhold
    int memoryLines = 0;
    // Rasterhold's rows in the order of the log, each a size in megabytes and its seven columns.
    // They become tests only in finishRasterhold(), as the command line that affects them comes
    // after the rows.
    std::vector<std::pair<double, std::vector<double>>> sizes;
    std::string contextHash;
    bool pendingContext = false;  // header-less, of a header before this piece
};

using PieceSink = std::function<void(TextLogPieceRun&&)>;

// Thrown when a piece meets a row whose program only the blocks before the
// piece can tell: the piece is then read again once they are known.
struct NeedsEarlierBlocks {};

// Reads lines one at a time with at most one block open. take() offers each line to the open block
// through feed(); a line the block refuses ends it in finish(), which hands the run to the sink,
// and is then tried by open() as the start of another. After damage, lines are skipped until one
// can begin a block.
class Parser {
public:
    // sink and problems are kept by reference and must outlive the call of run(). What is carried
    // in decides whether this parser can place every header-less row or must leave some pending.
    Parser(std::string_view text, const std::string& file, TextLogCarried carried, const PieceSink& sink,
           std::vector<Problem>& problems)
        : text_(text), file_(file), sink_(sink), problems_(problems) {
        for (int i = 0; i < 4; ++i) context_[i] = std::move(carried.context[i]);
        lastProgram_ = carried.lastProgram;
    }

    // Reads the lines of [begin, end), the first of them line firstLine of
    // the file. A block still open at end is ended as the next line, which
    // can only begin a block, would end it.
    void run(size_t begin, size_t end, int firstLine) {
        size_t start = begin;
        // One below the first line, because the number is raised before each line is handed on.
        // Blank lines are counted as well, so reported numbers match the file.
        int number = firstLine - 1;
        while (start < end) {
            std::string_view line = lineAt(start);
            // Moved on before the '\r' is cut off, since the step must cover the line as it stands
            // in the text, plus its newline.
            start += line.size() + 1;
            // Only the '\r' goes. Blanks at the end stay, because open() needs them to tell a
            // Trellisor row from a Flitterdeck row.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++number;
            take(line, number);
        }
        if (!block_) return;
        // The line after the piece is a rule line, as textLogCuts cuts nowhere else. A block past
        // its own rule answers notMine and is finished below. One that had nothing but its rule is
        // damaged, just as when the log is read whole. The line itself is left for the next piece
        // to open.
        if (end < text_.size()) {
            std::string_view next = lineAt(end);
            if (!next.empty() && next.back() == '\r') next.remove_suffix(1);
            if (feed(*block_, next, number + 1) == Feed::damaged) {
                damagedLine(next, number + 1);
                return;
            }
        }
        finish();
    }

    TextLogCarried carried() const {
        TextLogCarried c;
        // Contexts of programs whose header was not met stay as they came in, so for a piece read
        // on its own they may still be nullopt.
        for (int i = 0; i < 4; ++i) c.context[i] = context_[i];
        c.lastProgram = lastProgram_;
        return c;
    }

private:
    std::string_view lineAt(size_t start) const {
        // The view leaves out the newline, and the last line of a text need not have one. The
        // callers add 1 to get past it.
        size_t end = text_.find('\n', start);
        if (end == std::string_view::npos) end = text_.size();
        return text_.substr(start, end - start);
    }

    void damagedLine(std::string_view line, int number) {
        // The message is made while block_ is still there, since damaged() resets it. Sixty
        // characters of the line are enough to find it again.
        damaged(number, "cannot read this line of a " + std::string(programName(block_->program)) + " block (" +
                            std::string(trim(line).substr(0, 60)) + ")");
    }

    void take(std::string_view line, int number) {
        // Blank lines reach no block: they are not counted among the system lines and are not part
        // of the text an identity is made from.
        if (blank(line)) return;
        if (skipping_) {
            // Skipping ends at a line that can begin a block, and that line then goes on to open()
            // below. Everything before it is dropped without further problems.
            if (!startsBlock(line)) return;
            skipping_ = false;
        }
        if (block_) {
            const Feed f = feed(*block_, line, number);
            if (f == Feed::taken) {
                // Added only after the block took it, so the text holds exactly the lines that
                // belong to the block and its hash is not changed by the line that ended it.
                append(*block_, line);
                return;
            }
            if (f == Feed::damaged) {
                damagedLine(line, number);
                // The line may itself begin the next block.
                if (startsBlock(line)) {
                    // damagedLine() has just set this; it must be cleared, or the lines of the
                    // block opened here would be skipped.
                    skipping_ = false;
                    open(line, number);
                }
                return;
            }
            // The block ended normally. It must be finished before open() runs, because open() may
            // need its header as context and its program to place an ambiguous row.
            finish();
        }
        if (!open(line, number)) {
            problem(number, "unrecognised text, skipped up to the next block (" + std::string(trim(line).substr(0, 60)) +
                                ")");
            // One problem is reported for a whole stretch of unknown text, not one for each line.
            skipping_ = true;
        }
    }

    void append(Block& b, std::string_view line) {
        // Blanks at the end are cut and each line gets a plain '\n', so logs that differ only in
        // line ends or trailing blanks give the same text and the same identity. Indents are kept.
        b.text += trimRight(line);
        b.text += '\n';
    }

    void problem(int line, std::string message) { problems_.push_back({file_, line, std::move(message)}); }

    void damaged(int line, std::string message) {
        // block_ is read here and reset on the next line, so the order matters. A damaged block
        // never reaches finish(): it yields no run and changes neither the contexts nor the last
        // program.
        problem(line, std::move(message) + "; block from line " + std::to_string(block_->firstLine) + " skipped");
        block_.reset();
        skipping_ = true;
    }

    // ---- which lines begin a block ----


    static bool titleOf(std::string_view line, Program& p) {
        // Compared after trimming, so the indent of a title does not matter. The title alone can
        // begin a block, for a log whose rule line was lost.
        const std::string_view t = trim(line);
        if (startsWith(t, "Windows Video Test Version") || startsWith(t, "Linux Video Test Version")) p = Program::pencaster;
        else if (startsWith(t, "Direct Draw Test ")) p = Program::flitterdeck;
        else if (startsWith(t, "DirectX9 D3D Test ")) p = Program::trellisor;
        else if (startsWith(t, "BMP Benchmark Version")) p = Program::rasterhold;
        else return false;
        return true;
    }

    static bool pencasterEscape(std::string_view line) { return trim(line) == "ESCAPE Pressed"; }
    static bool flitterdeckErrorResolution(std::string_view line, Resolution& r) {
        // Not trimmed first: the line begins at the margin, unlike the column headings that begin
        // with the same word. "Resolution 640 x 480 x 16 bits/pixel" gives 640, 480, 16.
        if (!startsWith(line, "Resolution ")) return false;
        size_t pos = 11;
        long v[3];
        for (int i = 0; i < 3; ++i) {
            if (!readInt(line, pos, v[i])) return false;
            skipBlanks(line, pos);
            const std::string_view sep = i < 2 ? "x" : "bits/pixel";
            if (line.substr(pos, sep.size()) != sep) return false;
            pos += sep.size();
        }
        r = {v[0], v[1], v[2]};
        return atEnd(line, pos);
    }

    bool startsBlock(std::string_view line) const {
        Program p;
        Resolution r;
        double values[8];
        std::vector<std::optional<double>> cells;
        // Covers the same forms open() accepts. A form added to one must be added to the other, or
        // skipping would run past such a block or stop at a line open() cannot use.
        return bannerOf(line, p) || titleOf(line, p) || pencasterEscape(line) || pencasterRow(line, r, values) ||
               flitterdeckRow(line, r, values) || trellisorRow(line, r, cells) || trellisorSingleHeading(line, r) ||
               flitterdeckErrorResolution(line, r);
    }

    // Opens a block at its first line; false when the line begins none.
    bool open(std::string_view line, int number) {
        // Built aside and moved into block_ once the program is known, so that a refused line, or
        // a row that needs earlier blocks, leaves no half-made block behind.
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
                // A row can fit both programs, so both are tried. When only one fits, or the line
                // ends in a blank, the answer is certain and the last program is not asked.
                const bool trellisor = trellisorRow(line, r, cells);
                const bool flitterdeck = flitterdeckRow(line, r, values);
                if (!trellisor && !flitterdeck) return false;
                // Only a Trellisor row ends in a blank; with the blanks lost,
                // the program of the last block decides.
                const bool either = trellisor && flitterdeck && !endsWith(line, " ");
                // Happens in a piece read on its own when no block has been finished yet, for
                // example when its first block was damaged. Guessing would make the result depend
                // on the cuts, so the whole piece is given back to the join.
                if (either && !lastProgram_) throw NeedsEarlierBlocks{};
                if (trellisor && (!either || *lastProgram_ == static_cast<int>(Program::trellisor)))
                    b.program = Program::trellisor;
                else b.program = Program::flitterdeck;
            }
            // There is no header to wait for, so the line is fed as the first of the body.
            b.stage = body;
            if (const auto& c = context_[static_cast<int>(b.program)]) {
                b.run.version = c->version;
                b.run.bits = c->bits;
                b.contextHash = c->headerHash;
            } else {
                // The header lies before this piece or was never printed; only the join can tell.
                // For example, a piece that begins with a Pencaster block and goes on with a
                // Trellisor row knows nothing of Trellisor's header.
                b.pendingContext = true;
            }
        }
        b.run.program = programName(b.program);
        block_ = std::move(b);
        // A rule line only opens the block. A title without its rule, or a row, already carries
        // data and must go through feed() as well.
        const bool titleFirst = block_->stage == banner && !bannerOf(line, p);
        if (titleFirst || block_->stage == body) {
            const Feed f = feed(*block_, line, number);
            if (f != Feed::taken) {
                damaged(number, "cannot read the first line of a block");
                // The problem is reported already. With false, take() would report the same line a
                // second time as unrecognised.
                return true;
            }
        }
        append(*block_, line);
        return true;
    }

    // ---- per program ----

    Feed feed(Block& b, std::string_view line, int number) {
        // A finished block refuses every line, which makes take() close it and try the line as a
        // new beginning.
        if (b.stage == finished) return Feed::notMine;
        // A rule line begins the next block wherever this one stands: a
        // block cut short never swallows the next one.
        Program ruled;
        // Tested before the system lines, which would otherwise take any text. In the banner stage
        // a second rule is not let through here: it fails the title test below and counts as
        // damage.
        if (b.stage != banner && bannerOf(line, ruled)) return Feed::notMine;
        if (b.stage == systemLines) {
            // Each line counts whether or not anything was read from it. The block's length is
            // fixed by the program, not by what the lines say.
            readSystemLine(b.run.setup, line);
            if (--b.systemLeft == 0) b.stage = b.afterSystem;
            return Feed::taken;
        }
        if (b.stage == banner) {
            Program p;
            // The title must belong to the program its rule line told; a rule of one program above
            // the title of another is damage.
            if (!titleOf(line, p) || p != b.program) return Feed::damaged;
            return takeTitle(b, line);
        }
        if (b.stage == title) {  // any credit line
            b.stage = credit;
            return Feed::taken;
        }
        switch (b.program) {
            case Program::pencaster: return pencaster(b, line);
            case Program::flitterdeck: return flitterdeck(b, line);
            case Program::trellisor: return trellisor(b, line);
            case Program::rasterhold: return rasterhold(b, line);
        }
        (void)number;
        return Feed::damaged;
    }

    Feed takeTitle(Block& b, std::string_view line) {
        std::string_view t = trim(line);
        std::string_view version, time;
        std::string iso;
        if (b.program == Program::rasterhold) {
            // " BMP Benchmark Version 2.2x for 64 bit Linux Tue Dec 22 10:28:59 2026"
            if (t.size() < 25) return Feed::damaged;
            // Rasterhold puts no comma before the time, so the last 24 characters are taken, the
            // length of a ctime text. At least one character must be left before them for the
            // version.
            time = t.substr(t.size() - 24);
            version = trim(t.substr(0, t.size() - 24));
            iso = isoFromCtime(time);
        } else {
            // Searched from the right, as the version may hold commas of its own while the time
            // does not.
            const size_t comma = t.rfind(", ");
            if (comma == std::string_view::npos) return Feed::damaged;
            version = t.substr(0, comma);
            time = t.substr(comma + 2);
            iso = b.program == Program::pencaster ? isoFromDayMonthYear(time) : isoFromCtime(time);
            // titleOf() has checked that the title begins with these words, and they contain no
            // comma, so the comma lies after them and substr starts within the version.
            // Pencaster's version keeps the whole title.
            if (b.program == Program::flitterdeck) version = trim(version.substr(std::strlen("Direct Draw Test ")));
            if (b.program == Program::trellisor) version = trim(version.substr(std::strlen("DirectX9 D3D Test ")));
        }
        if (iso.empty()) return Feed::damaged;
        b.run.version = std::string(version);
        b.run.bits = bitsOfVersion(version);
        b.run.startLocal = iso;
        b.header = true;
        b.stage = title;
        return Feed::taken;
    }

    void startSystemLines(Block& b, int count, Stage next) {
        // count is what is still to come and leaves out a line the caller has already taken. It
        // must be above 0, because feed() lowers it before comparing it with 0.
        b.stage = systemLines;
        b.systemLeft = count;
        b.afterSystem = next;
    }

    static void setScreen(Run& run, const Resolution& r) {
        run.setup["display"]["screen"] = {{"width", r.width}, {"height", r.height}};
        run.setup["display"]["bits_per_pixel"] = r.bits;
    }

    void addTests(Run& run, const support::TestInfo* table, const double* values, size_t count, bool zeroIsNotRun) {
        run.tests.clear();
        for (size_t i = 0; i < count; ++i) {
            TestValue t{table[i].name, values[i], table[i].unit};
            // A test without a usable figure keeps its entry with no value, so the list has the
            // same tests in the same order for every row. With zeroIsNotRun a figure of 0 counts
            // as a test that was not made.
            if (!std::isfinite(values[i]) || (zeroIsNotRun && values[i] == 0)) t.value.reset();
            run.tests.push_back(std::move(t));
        }
    }

    // "          Run Time Each Test %d seconds, end at %s "
    bool runTimeLine(Block& b, std::string_view line) {
        const std::string_view t = trim(line);
        constexpr std::string_view label = "Run Time Each Test ";
        if (!startsWith(t, label)) return false;
        size_t pos = label.size();
        long seconds = 0;
        if (!readInt(t, pos, seconds)) return false;
        constexpr std::string_view mid = " seconds, end at ";
        if (t.substr(pos, mid.size()) != mid) return false;
        const std::string_view time = t.substr(pos + mid.size());
        // The end time is written in the same form as in the program's title: day/month/year for
        // Pencaster, ctime for Flitterdeck. Nothing is stored in the run until the whole line has
        // been understood.
        const std::string iso = b.program == Program::pencaster ? isoFromDayMonthYear(time) : isoFromCtime(time);
        if (iso.empty()) return false;
        b.run.endLocal = iso;
        b.run.settings["test_seconds"] = seconds;
        return true;
    }

    // After Pencaster's or Flitterdeck's row: the system lines, which begin
    // with the CPUID line; else the row stands on its own and what follows
    // is another matter.
    Feed systemLinesAfterRow(Block& b, std::string_view line) {
        // notMine and not damaged: the row is a result already, so the block is finished with it
        // and this line gets its chance to begin another.
        if (!startsWith(trim(line), "CPUID")) return Feed::notMine;
        readSystemLine(b.run.setup, line);
        // Eight more after the CPUID line, which was read just above.
        startSystemLines(b, 8, runTime);
        return Feed::taken;
    }

    Feed endAtRunTime(Block& b, std::string_view line) {
        // Any other text here is damage. A block that simply stops before this line is instead
        // finished as interrupted.
        if (!runTimeLine(b, line)) return Feed::damaged;
        b.stage = finished;
        return Feed::taken;
    }

    Feed pencaster(Block& b, std::string_view line) {
        Resolution r;
        double values[8];
        switch (b.stage) {
            case credit:
                if (!contains(line, "Millions of Pixels Per Second")) return Feed::damaged;
                b.stage = heading1;
                return Feed::taken;
            case heading1:
                if (!startsWith(trim(line), "Resolution   BitBlt1")) return Feed::damaged;
                b.stage = body;
                return Feed::taken;
            case body:
                if (pencasterEscape(line)) {
                    // The stage stays body, so a row or system text is not expected by this alone;
                    // finish() ranks the escape above a missing row.
                    b.escape = true;
                    return Feed::taken;
                }
                if (pencasterRow(line, r, values)) {
                    setScreen(b.run, r);
                    addTests(b.run, support::kPencasterTests, values, 8, true);
                    b.row = true;
                    b.stage = afterRow;
                    return Feed::taken;
                }
                // "               ERROR The window was covered during test 3; ..."
                if (startsWith(trim(line), "ERROR ") && support::isNotShownText(trim(line).substr(6))) {
                    // This line stands where the row would, so the system lines may follow it as
                    // they would follow a row. row stays false, which does not matter, as finish()
                    // looks at covered first.
                    b.covered = true;
                    b.run.error = std::string(trim(line).substr(6));
                    b.stage = afterRow;
                    return Feed::taken;
                }
                // A line that begins another block ends this one with no row, which finish() calls
                // closed. Any other text is damage.
                return startsBlock(line) ? Feed::notMine : Feed::damaged;
            case afterRow:
                if (startsWith(trim(line), "ERROR 0X") && contains(line, "GetPixel SetPixel")) {
                    // The row's figures are kept and the stage is unchanged, so the system lines
                    // are still read; the run's state becomes error.
                    b.errorSeen = true;
                    b.run.error = std::string(trim(line));
                    return Feed::taken;
                }
                return systemLinesAfterRow(b, line);
            case runTime:
                return endAtRunTime(b, line);
            default: return Feed::damaged;
        }
    }

    Feed flitterdeck(Block& b, std::string_view line) {
        Resolution r;
        double values[8];
        switch (b.stage) {
            case credit: {
                // "                     %d seconds tests, %s,"
                size_t pos = 0;
                long seconds = 0;
                const std::string_view t = trimRight(line);
                // The 16 is the length of " seconds tests, ". With that matched and a comma at the
                // end of the line, t has at least pos + 17 characters, so the length taken below
                // cannot wrap.
                if (!readInt(t, pos, seconds) || t.substr(pos, 16) != " seconds tests, " || !endsWith(t, ","))
                    return Feed::damaged;
                b.run.settings["test_seconds"] = seconds;
                // What stands between the fixed words and the closing comma: for "5 seconds tests,
                // abc," pos is 1 and the size 21, so 21 - 1 - 17 = 3 characters, "abc".
                const std::string driver(t.substr(pos + 16, t.size() - pos - 17));
                b.run.setup["display"]["driver"] = driver;
                const size_t release = driver.find(" X server release ");
                // The part before the words is kept as the vendor as well; a driver text without
                // them gives none.
                if (release != std::string::npos) b.run.setup["display"]["vendor"] = driver.substr(0, release);
                b.stage = heading1;
                return Feed::taken;
            }
            case heading1:
                if (!contains(line, "Millions of Pixels Per Second")) return Feed::damaged;
                b.stage = heading2;
                return Feed::taken;
            case heading2:
                if (!startsWith(trim(line), "Resolution  bltfast")) return Feed::damaged;
                b.stage = heading3;
                return Feed::taken;
            case heading3:
                if (!startsWith(trim(line), "vid_ram stretch")) return Feed::damaged;
                b.stage = body;
                return Feed::taken;
            case body:
                if (flitterdeckRow(line, r, values)) {
                    setScreen(b.run, r);
                    addTests(b.run, support::kFlitterdeckTests, values, 8, true);
                    b.row = true;
                    b.stage = afterRow;
                    return Feed::taken;
                }
                if (flitterdeckErrorResolution(line, r)) {
                    setScreen(b.run, r);
                    // The resolution line stands in place of a row, and the message must come on
                    // the next line that is not blank.
                    b.stage = errorBlock;
                    return Feed::taken;
                }
                return startsBlock(line) ? Feed::notMine : Feed::damaged;
            case afterRow:
                if (trim(line) == "ESCAPE PRESSED") {
                    b.escape = true;
                    return Feed::taken;
                }
                return systemLinesAfterRow(b, line);
            case runTime:
                return endAtRunTime(b, line);
            case errorBlock:
                if (!startsWith(line, "ERROR MESSAGE ")) return Feed::damaged;
                b.errorSeen = true;
                b.run.error = std::string(trim(line.substr(14)));
                // The message ends the block: no system lines are expected after it, and a line
                // that follows is tried as a new beginning.
                b.stage = finished;
                return Feed::taken;
            default: return Feed::damaged;
        }
    }

    static bool trellisorFailure(std::string_view line) {
        const std::string_view t = trim(line);
        // Matched at the end of the line, as the failing call's name comes first and differs from
        // one message to the next.
        return endsWith(t, "Failed") || endsWith(t, "failed") || endsWith(t, "FAILED") || endsWith(t, "FAILURE") ||
               endsWith(t, " file not found");
    }

    void trellisorCells(Block& b, const std::vector<std::optional<double>>& cells) {
        b.run.tests.clear();
        for (size_t i = 0; i < 8; ++i) {
            const support::TestInfo& info = support::kTrellisorTests[i];
            TestValue t{info.name, std::nullopt, info.unit};
            // Eight tests are stored whatever the row holds; a cell that is missing, "N/A" or not
            // finite leaves its test without a value.
            if (i < cells.size() && cells[i] && std::isfinite(*cells[i])) t.value = *cells[i];
            b.run.tests.push_back(std::move(t));
        }
        // Kept because the tests no longer show it: a row of eight cells with "N/A" in two is a
        // whole run, a row of six is one that was closed early.
        b.cells = cells.size();
    }

    Feed trellisor(Block& b, std::string_view line) {
        Resolution r;
        std::vector<std::optional<double>> cells;
        const std::string_view t = trim(line);
        // Lines that may stand wherever the run ended.
        if (b.stage == credit || b.stage == body || b.stage == afterRow || b.stage == single) {
            // Checked before the stages' own lines, since these messages can come in place of a
            // row or after one.
            if (t == "ESCAPE PRESSED") {
                b.escape = true;
                b.stage = finished;
                return Feed::taken;
            }
            if (support::isNotShownText(t)) {
                b.covered = true;
                b.run.error = std::string(t);
                b.stage = finished;
                return Feed::taken;
            }
            if (trellisorFailure(line) || (b.errorSeen && startsWith(t, "Commands: "))) {
                // The first failure is kept as the run's error; later ones, and the "Commands: "
                // line after them, are taken as part of the same report. The stage does not move,
                // so several lines can follow.
                if (!b.errorSeen) b.run.error = std::string(t);
                b.errorSeen = true;
                return Feed::taken;
            }
        }
        switch (b.stage) {
            case credit:
            case body:
                // The headings belong to the table form alone. A single test's heading, or a
                // message, may come straight after the credit line, which is why credit and body
                // share their cases.
                if (b.stage == credit && contains(line, "..... Frames Per Second .....")) {
                    b.stage = heading1;
                    return Feed::taken;
                }
                if (trellisorRow(line, r, cells)) {
                    setScreen(b.run, r);
                    trellisorCells(b, cells);
                    b.row = true;
                    b.run.settings["form"] = "table";
                    b.stage = afterRow;
                    return Feed::taken;
                }
                if (const int test = trellisorSingleHeading(line, r)) {
                    setScreen(b.run, r);
                    const support::TestInfo& info = support::kTrellisorTests[test - 1];
                    // One test with no value yet; the overall rate fills it in. test counts from 1
                    // and the table from 0, so test 7 reads entry 6.
                    b.run.tests = {TestValue{info.name, std::nullopt, info.unit}};
                    b.run.settings["form"] = "single";
                    b.run.settings["tests"] = std::to_string(test);
                    // Set at the heading, as a single test has no row. Whether it ran to its end
                    // is told by singleDone.
                    b.row = true;
                    b.stage = single;
                    return Feed::taken;
                }
                return startsBlock(line) ? Feed::notMine : Feed::damaged;
            case heading1:
                if (!startsWith(t, "Resolution    Shaded")) return Feed::damaged;
                b.stage = heading2;
                return Feed::taken;
            case heading2:
                if (!startsWith(t, "Egg   Vsync")) return Feed::damaged;
                b.stage = body;
                return Feed::taken;
            case afterRow:
                if (labelledInt(line, "  Test Seconds ", b.testSeconds)) {
                    b.run.settings["test_seconds"] = b.testSeconds;
                    b.stage = ending;
                    return Feed::taken;
                }
                return startsBlock(line) ? Feed::notMine : Feed::damaged;
            case single: {
                double value = 0;
                // The rates printed along the way are taken, so that they are no damage, but only
                // the overall rate is stored.
                if (!b.singleDone && trellisorRate(line, "Frames Per Second over ", value)) return Feed::taken;
                if (!b.singleDone && trellisorRate(line, "Frames Per Second Overall", value)) {
                    if (std::isfinite(value)) b.run.tests[0].value = value;
                    b.singleDone = true;
                    return Feed::taken;
                }
                if (!b.singleDone && (t == "Pixel Shader Not Available" || t == "Vertex Shader Not Available")) {
                    // A test the card cannot do is over just the same: the run counts as complete
                    // with no value for it.
                    b.singleDone = true;
                    return Feed::taken;
                }
                if (labelledInt(line, "  Test Seconds ", b.testSeconds)) {
                    b.run.settings["test_seconds"] = b.testSeconds;
                    b.stage = ending;
                    return Feed::taken;
                }
                return startsBlock(line) ? Feed::notMine : Feed::damaged;
            }
            case ending:
                if (startsWith(line, "  Commands: ")) {
                    b.run.commandLine = std::string(trimRight(line.substr(12)));
                    return Feed::taken;
                }
                if (startsWith(line, "  Adapter ")) {
                    b.run.setup["gl"]["renderer"] = std::string(trim(line.substr(10)));
                    // The nine system lines are the last of the block, so it goes straight to
                    // finished. One that stops before or within them is finished as interrupted.
                    startSystemLines(b, 9, finished);
                    return Feed::taken;
                }
                return Feed::damaged;
            default: return Feed::damaged;
        }
    }

    Feed rasterhold(Block& b, std::string_view line) {
        const std::string_view t = trim(line);
        // Extra lines of this kind may stand anywhere after the headings. They are taken without
        // changing the stage, but become part of the block's text and so of its identity.
        if (b.stage >= body && b.stage != finished && startsWith(line, " Phase ")) {
            b.run.settings["debug"] = true;
            return Feed::taken;
        }
        switch (b.stage) {
            case credit:
                if (!startsWith(t, "Input Enlarge")) return Feed::damaged;
                b.stage = heading1;
                return Feed::taken;
            case heading1:
                if (!startsWith(t, "Image Display")) return Feed::damaged;
                b.stage = heading2;
                return Feed::taken;
            case heading2:
                if (!startsWith(t, "Mbytes    Secs")) return Feed::damaged;
                b.stage = body;
                return Feed::taken;
            case body: {
                double megabytes = 0, values[7];
                if (rasterholdRow(line, megabytes, values)) {
                    // The stage stays body, as a run prints one row for each size and their number
                    // is not known beforehand.
                    b.sizes.emplace_back(megabytes, std::vector<double>(values, values + 7));
                    b.row = true;
                    return Feed::taken;
                }
                if (startsWith(line, "  ERROR MESSAGE ")) {
                    b.run.error = std::string(trim(line.substr(16)));
                    // The stage stays body here too, because the system lines and the end block
                    // can still follow the message.
                    b.errorSeen = true;
                    return Feed::taken;
                }
                if (startsWith(t, "CPU ")) {
                    readSystemLine(b.run.setup, line);
                    // Three more after the CPU line, then the end block, whose lines may come in
                    // any order until "End at".
                    startSystemLines(b, 3, endBlock);
                    return Feed::taken;
                }
                return startsBlock(line) ? Feed::notMine : Feed::damaged;
            }
            case endBlock: {
                long value = 0;
                if (t == "Memory Status Maximum Use") return Feed::taken;
                if (labelledInt(line, "  Mbytes of physical memory ", value)) {
                    // Replaces what a "Memory " system line may have stored before.
                    b.run.setup["memory_mb"] = value;
                    return Feed::taken;
                }
                for (const char* label : {"  Percent of memory in use ", "  Free physical memory Mbytes ",
                                          "  Mbytes of paging file ", "  Free Mbytes of paging file ",
                                          "  User Mbytes of virtual space ", "  Free user virtual Mbytes "}) {
                    if (labelledInt(line, label, value)) {
                        // Of these six figures only the free physical memory is kept; the others
                        // are named so that their lines are not taken for damage.
                        if (std::strstr(label, "Free physical")) b.run.setup["lowest_free_memory_mb"] = value;
                        return Feed::taken;
                    }
                }
                if (startsWith(line, "  Screen setting ")) {
                    size_t pos = 17;
                    Resolution r;
                    long v[3];
                    for (int i = 0; i < 3; ++i) {
                        if (!readInt(line, pos, v[i])) return Feed::damaged;
                        skipBlanks(line, pos);
                        // An "x" must follow the first two numbers; what stands after the third is
                        // not looked at.
                        if (i < 2 && (pos >= line.size() || line[pos++] != 'x')) return Feed::damaged;
                    }
                    r = {v[0], v[1], v[2]};
                    setScreen(b.run, r);
                    return Feed::taken;
                }
                if (startsWith(line, "  Batch Commands: ")) {
                    b.run.commandLine = std::string(trimRight(line.substr(18)));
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
                if (startsWith(t, "End at ")) {
                    b.run.endLocal = isoFromCtime(t.substr(7));
                    if (b.run.endLocal.empty()) return Feed::damaged;
                    // Rasterhold gets to finished by this line alone, and finish() relies on it: a
                    // block without it is closed at best, even with all its rows.
                    b.stage = finished;
                    return Feed::taken;
                }
                return Feed::damaged;
            }
            default: return Feed::damaged;
        }
    }

    // ---- the end of a block ----

    void finish() {
        // Moved out and reset first, so that the parser has no open block left when the sink runs.
        Block b = std::move(*block_);
        block_.reset();
        Run& run = b.run;
        // Set for finished blocks only; it decides the next row that fits two programs.
        lastProgram_ = static_cast<int>(b.program);
        if (b.header) {
            // Rows without a header that follow belong to this version.
            const size_t headerEnd = nthLineEnd(b.text, b.program == Program::rasterhold ? 6
                                                           : b.program == Program::trellisor ? 3
                                                           : b.program == Program::flitterdeck ? 7 : 5);
            // The number of lines is the program's header counted from its rule: for Pencaster
            // rule, title, credit and two headings make 5. Trellisor's stops at 3, since its
            // headings appear in the table form only. The rows below are not hashed, so
            // header-less rows get the same context whatever the first run measured.
            context_[static_cast<int>(b.program)] = Context{run.version, run.bits, hashText(b.text.substr(0, headerEnd))};
            // A block's own header is already in its text, so it is not hashed a second time as
            // context.
            b.contextHash.clear();
        }

        if (b.program == Program::rasterhold) finishRasterhold(b);

        // The state the block shows.
        const bool cutShort = b.stage == systemLines || b.stage == ending ||
                              (b.stage == endBlock && b.program == Program::rasterhold) ||
                              (b.stage == runTime);
        // A window not all on view: Pencaster's and Trellisor's line, the
        // error text of Flitterdeck's and Rasterhold's error blocks.
        if (b.covered || (b.errorSeen && support::isNotShownText(run.error))) run.state = RunState::covered;
        else if (b.escape) run.state = RunState::escape;
        else if (b.errorSeen && b.program == Program::rasterhold && run.error == "Escape Pressed") run.state = RunState::escape;
        else if (b.errorSeen && b.program == Program::rasterhold && run.error == "Interrupted") run.state = RunState::interrupted;
        else if (b.errorSeen) run.state = RunState::error;
        else if (!b.row) run.state = RunState::closed;
        else if (b.program == Program::trellisor && run.settings.value("form", "") == "table" && b.cells < 8)
            run.state = RunState::closed;
        else if (b.program == Program::trellisor && run.settings.value("form", "") == "single" && !b.singleDone)
            run.state = RunState::closed;
        else if (b.program == Program::rasterhold && b.stage != finished) run.state = RunState::closed;
        else if (cutShort) run.state = RunState::interrupted;
        else run.state = RunState::complete;

        run.source = SourceKind::text;
        run.sourceFile = file_;
        run.sourceLine = b.firstLine;
        run.machine = machineLabel(run.setup);
        TextLogPieceRun out;
        out.program = static_cast<int>(b.program);
        out.run = std::move(run);
        if (b.pendingContext) {
            // The hash needs a header only the join knows, so the text travels with the run until
            // settle() has used it. Other blocks are hashed now and their text is dropped, which
            // keeps pieces small.
            out.pending = true;
            out.text = std::move(b.text);
        } else {
            out.hash = identityHash(b.program, b.contextHash, b.text);
        }
        sink_(std::move(out));
    }

    static size_t nthLineEnd(const std::string& text, int n) {
        // Gives the position just after the n-th newline: for "ab\ncd\nef\n" and 2 that is 6. A
        // text with fewer lines gives its whole length. Blank lines were never added, so n counts
        // lines the block took.
        size_t pos = 0;
        for (int i = 0; i < n; ++i) {
            const size_t next = text.find('\n', pos);
            if (next == std::string::npos) return text.size();
            pos = next + 1;
        }
        return pos;
    }

    // Rasterhold's test names, made once for each size.
    const std::string& testName(const char* column, double megabytes, int index) {
        auto& names = rasterholdNames_[megabytes];
        // An empty string marks a name not made yet. The reference stays good while other sizes
        // are added, because a std::map does not move its elements.
        if (names[index].empty()) names[index] = support::rasterholdTestName(column, megabytes);
        return names[index];
    }

    void finishRasterhold(Block& b) {
        Run& run = b.run;
        // Can be known only now, as the command line stands after the rows in the log.
        const bool minimumTime = contains(run.commandLine, "MINT");
        if (minimumTime) run.settings["minimum_time"] = true;
        run.tests.clear();
        // Each size gives seven tests, named by column and size, so two rows make 14 tests in the
        // order of the log.
        for (const auto& [megabytes, values] : b.sizes) {
            for (int i = 0; i < 7; ++i) {
                const support::TestInfo& info = support::kRasterholdColumns[i];
                TestValue t{testName(info.name, megabytes, i), values[i], info.unit};
                // Without the scroll and rotate tests their columns read 0.
                if (!std::isfinite(values[i]) || (minimumTime && i >= 3 && i <= 5)) t.value.reset();
                run.tests.push_back(std::move(t));
            }
        }
        // Takes the last row's size, as the program goes up through its sizes row by row.
        if (!b.sizes.empty()) run.settings["largest_mb"] = b.sizes.back().first;
    }

    std::string_view text_;
    std::string file_;
    const PieceSink& sink_;
    std::vector<Problem>& problems_;
    // Empty between blocks and while skipping; finish(), damaged() and feed() read it only while
    // it holds a block.
    std::optional<Block> block_;
    bool skipping_ = false;
    std::optional<Context> context_[4];
    std::optional<int> lastProgram_;
    std::map<double, std::array<std::string, 7>> rasterholdNames_;
};

// The start of a file: no header seen, and Pencaster taken as the last
// program.
TextLogCarried fileStart() {
    TextLogCarried c;
    // Each context holds a value, even if an empty one, and so does lastProgram. A parser that
    // starts from here therefore leaves no run pending and never throws NeedsEarlierBlocks.
    for (auto& context : c.context) context = Context{};
    c.lastProgram = static_cast<int>(Program::pencaster);
    return c;
}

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

// A line only a new block begins with.
bool blockRule(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Program p;
    return bannerOf(line, p);
}

}  // namespace

// ---- reading a log in pieces -------------------------------------------------

struct TextLogPiece::Parts {
    // Offsets into the whole text, kept with firstLine so that the join can read the piece again
    // from the same place with the same line numbers.
    size_t begin = 0, end = 0;
    int firstLine = 1;
    // Runs in file order, with their identities still lacking the count of earlier equal blocks.
    // Empty when readAgain is set.
    std::vector<TextLogPieceRun> runs;
    std::vector<Problem> problems;
    TextLogCarried carried;  // at the piece's end, as far as it knows
    bool readAgain = false;  // met a row only earlier blocks can place
};

// Defined here with the destructor and the moves because Parts is complete only in this file, and
// deleting it through the pointer needs the whole type.
TextLogPiece::TextLogPiece() : parts_(std::make_unique<Parts>()) {}
TextLogPiece::~TextLogPiece() = default;
TextLogPiece::TextLogPiece(TextLogPiece&&) noexcept = default;
TextLogPiece& TextLogPiece::operator=(TextLogPiece&&) noexcept = default;

size_t TextLogPiece::size() const { return parts_->runs.size(); }
Run& TextLogPiece::run(size_t i) { return parts_->runs[i].run; }
// True where the reader's thread cannot know the final run yet, so texts worked out there would be
// wrong after the join. readAgain is tested first because runs is empty then and must not be
// indexed.
bool TextLogPiece::settledAtJoin(size_t i) const { return parts_->readAgain || parts_->runs[i].pending; }

std::vector<size_t> textLogCuts(std::string_view text, size_t pieces) {
    // The first entry is 0, the last the size of the text, and piece k lies between entries k and
    // k + 1. Cuts fall on rule lines alone, since a rule ends any open block and any skipping; no
    // block is split between two pieces. There can be fewer pieces than asked for, and an empty
    // text gives {0, 0}.
    std::vector<size_t> cuts{0};
    size_t from = 0;
    for (size_t k = 1; k < pieces && from < text.size(); ++k) {
        // The first rule line at or after the piece's share of the text.
        size_t at = std::max(from, text.size() / pieces * k);
        if (at > 0) {
            // Goes to the next start of a line. Searching from at - 1 keeps a share that already
            // falls on one: with a newline at 999999, a share of 1000000 stays where it is.
            const size_t newline = text.find('\n', at - 1);
            at = newline == std::string_view::npos ? text.size() : newline + 1;
        }
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            if (blockRule(text.substr(at, end - at))) break;
            at = end + 1;
        }
        // No rule is left, so the piece before runs to the end of the text.
        if (at >= text.size()) break;
        // Keeps a rule at the very start of the text from being cut twice, as 0 is in the list
        // already. An empty piece would otherwise result.
        if (at > cuts.back()) cuts.push_back(at);
        // The next search begins after this rule, so a block longer than a share gives one large
        // piece and not the same cut again.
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
    const PieceSink sink = [&](TextLogPieceRun&& r) { p.runs.push_back(std::move(r)); };
    // The first piece has nothing before it and starts like the whole file. The others start
    // knowing nothing, so that what depends on earlier blocks is marked and not guessed.
    Parser parser(text, fileName, begin == 0 ? fileStart() : TextLogCarried{}, sink, p.problems);
    try {
        parser.run(begin, end, firstLine);
        p.carried = parser.carried();
        // What the join would write of the identities, written here, on
        // the reader's thread.
        for (TextLogPieceRun& r : p.runs)
            if (!r.pending) r.run.identity = identityPrefix(r.hash);
    } catch (const NeedsEarlierBlocks&) {
        // The join reads the piece from its beginning again, so runs and problems found before the
        // throw must go, or they would be reported twice.
        p.runs.clear();
        p.problems.clear();
        p.readAgain = true;
    }
    return piece;
}

// text must be the one the pieces were read from: join() goes back to it, by the pieces' offsets,
// for those marked to be read again.
TextLogJoin::TextLogJoin(std::string_view text, const std::string& fileName)
    : text_(text), file_(fileName), carried_(std::make_unique<TextLogCarried>(fileStart())) {
    // A block takes about a kilobyte: room made once, not grown step by step.
    occurrences_.reserve(text.size() / 1024);
}
TextLogJoin::~TextLogJoin() = default;

void TextLogJoin::settle(TextLogPieceRun& r) {
    // Must be called once for each run and in file order, because both the context and the count
    // below depend on what came before.
    if (r.pending) {
        // There is a value here: carried_ starts from fileStart(), and join() replaces a context
        // only by another that is known.
        const Context& c = *carried_->context[r.program];
        r.run.version = c.version;
        r.run.bits = c.bits;
        r.hash = identityHash(static_cast<Program>(r.program), c.headerHash, r.text);
        r.pending = false;
        r.text.clear();
    }
    // The identity: the block's own text, the header its rows follow, and
    // how often the same text came before in this file. A piece's reader
    // wrote the part it knows already.
    const int seen = occurrences_.next(r.hash.value());
    std::string& identity = r.run.identity;
    // Empty for runs that were pending and for those straight from a parser, which no reader
    // prepared.
    if (identity.empty()) identity = identityPrefix(r.hash);
    identity += std::to_string(seen);
}

void TextLogJoin::Occurrences::reserve(size_t hashes) {
    // The size stays a power of two so that a mask can stand for the remainder, and at least twice
    // the number of hashes: 600 of them need 1200, which gives 2048 slots.
    size_t size = 1024;
    while (size < 2 * hashes) size *= 2;
    if (size <= slots_.size()) return;
    // Half full at most; every hash placed again.
    std::vector<std::pair<uint64_t, int>> old(size);
    // After the swap slots_ is the new, empty table and old holds the entries to be placed.
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const auto& slot : old) {
        // A count of 0 marks a free slot. The hash itself cannot mark it, since any value may be a
        // real hash.
        if (!slot.second) continue;
        size_t at = slot.first & mask;
        while (slots_[at].second) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

int TextLogJoin::Occurrences::next(uint64_t hash) {
    // Room is made before the search, so there is a free slot to stop at and the loop below ends.
    // It also covers the first call on an empty table, where the mask would make no sense. With
    // 1024 slots, the 513th hash is what makes it grow.
    if (2 * (used_ + 1) > slots_.size()) reserve(2 * (used_ + 1));
    const size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].second && slots_[at].first != hash) at = (at + 1) & mask;
    // A free slot was reached, so this hash is new. The increment at the end turns its 0 into 1,
    // which marks the slot as used.
    if (!slots_[at].second) {
        slots_[at].first = hash;
        ++used_;
    }
    // Returns the count before this block and stores the one after it.
    return slots_[at].second++;
}

void TextLogJoin::join(TextLogPiece& piece, const std::function<void(Run&&, size_t)>& each,
                       std::vector<Problem>& problems) {
    // Pieces must come in file order, each once: contexts and counts are carried from one to the
    // next. The runs are moved out, so the piece has nothing of use in them afterwards.
    TextLogPiece::Parts& p = *piece.parts_;
    if (p.readAgain) {
        // Read now, after the pieces before it, which tell its rows' programs.
        const PieceSink sink = [&](TextLogPieceRun&& r) {
            settle(r);
            // kReadAgain stands in place of an index, because the runs made here have no
            // counterpart among those the reader left.
            each(std::move(r.run), kReadAgain);
        };
        // Starts from what the earlier pieces left, where contexts and last program are known, so
        // this reading cannot throw NeedsEarlierBlocks. Its problems go straight to the caller's
        // list.
        Parser parser(text_, file_, *carried_, sink, problems);
        parser.run(p.begin, p.end, p.firstLine);
        *carried_ = parser.carried();
        return;
    }
    for (size_t i = 0; i < p.runs.size(); ++i) {
        // Settled before carried_ is updated below: a pending run belongs to a header before this
        // piece, not to one the piece itself ends with.
        settle(p.runs[i]);
        each(std::move(p.runs[i].run), i);
    }
    problems.insert(problems.end(), std::make_move_iterator(p.problems.begin()),
                    std::make_move_iterator(p.problems.end()));
    for (int i = 0; i < 4; ++i)
        if (p.carried.context[i]) carried_->context[i] = std::move(p.carried.context[i]);
    // A piece that finished no block knows no last program, and the earlier one then stays in
    // force, as with the contexts above.
    if (p.carried.lastProgram) carried_->lastProgram = p.carried.lastProgram;
}

void parseTextLog(std::string_view text, const std::string& fileName, const RunSink& sink, std::vector<Problem>& problems) {
    // Used only for settle() and its counts. Its contexts stay at the file's start, which does no
    // harm, as the parser below knows its own and leaves no run pending.
    TextLogJoin join(text, fileName);
    const PieceSink settled = [&](TextLogPieceRun&& r) {
        join.settle(r);
        sink(std::move(r.run));
    };
    Parser(text, fileName, fileStart(), settled, problems).run(0, text.size(), 1);
}

ParseResult parseTextLog(std::string_view text, const std::string& fileName) {
    ParseResult result;
    // Collects in a vector what the other form hands on run by run, so the whole log's runs are in
    // memory at once.
    parseTextLog(text, fileName, [&](Run&& run) { result.runs.push_back(std::move(run)); }, result.problems);
    return result;
}

}  // namespace logbook
