/*
 * Checks how the limits of a run are chosen: the size ladder table itself, the rules that turn
 * installed memory, a MAXSIZE value or process memory limits into a ladder end, and the command
 * line parser. A ladder end is one past the last usable entry, so 13 means the whole table and 0
 * none of it. The parser works in two steps that must keep their order: storeCommandLine puts the
 * text into RunSettings, upper-cased and cut to length, and parseKeywords then reads it from
 * there, changes the settings and returns its warnings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rasterhold/command_line.h"
#include "rasterhold/size_ladder.h"
#include "support/command_text.h"

namespace rasterhold {
namespace {

TEST(SizeLadder, EntriesAreWholePagesHoldingTheImageInEqualPieces) {
    const struct {
        int n;
        uint32_t bytes;
        int pieces;
        const char* name;
    } expected[] = {
        {204, 126976, 1, "B204x204.bmp"},      {288, 249856, 1, "B288x288.bmp"},
        {408, 499712, 1, "B408x408.bmp"},      {576, 999424, 1, "B576x576.bmp"},
        {816, 2097152, 2, "B816x816.bmp"},     {1152, 4194304, 4, "B1k1x1k1.bmp"},
        {1632, 8388608, 8, "B1k6x1k6.bmp"},    {2304, 16777216, 16, "B2k3x2k3.bmp"},
        {3264, 33554432, 32, "B3k2x3k2.bmp"},  {4608, 67108864, 64, "B4k6x4k6.bmp"},
        {6528, 134217728, 128, "B6k5x6k5.bmp"}, {9216, 268435456, 256, "B9k2x9k2.bmp"},
        {13056, 536870912, 512, "B13kx13k.bmp"},
    };
    for (int k = 0; k < kLadderEntries; ++k) {
        SCOPED_TRACE(k);
        const LadderEntry& e = SizeLadder[k];
        EXPECT_EQ(e.dimension, expected[k].n);
        EXPECT_EQ(e.bufferBytes, expected[k].bytes);
        EXPECT_EQ(e.pieces, expected[k].pieces);
        EXPECT_STREQ(e.fileName, expected[k].name);
        EXPECT_GE(e.bufferBytes, bmpLength(e.dimension));
        EXPECT_EQ(e.bufferBytes % e.pieces, 0u);
        // A piece is a multiple of 4096 bytes, as transfers that bypass the file cache need
        // aligned lengths: entry 0 is 126976 = 31 * 4096.
        EXPECT_EQ(e.bufferBytes / e.pieces % 4096, 0u);
        // With a multiple of 4 pixels, 3 bytes each, rows already end on the 4-byte boundary BMP
        // asks for and need no padding.
        EXPECT_EQ(e.dimension % 4, 0);
        // Enlargement doubles the side, so the table interleaves two chains, 204, 408, 816 and on,
        // and 288, 576, 1152 and on; entry k is made from entry k - 2.
        if (k >= 2) {
            EXPECT_EQ(e.dimension, 2 * SizeLadder[k - 2].dimension);
        }
    }
    // The table has one more row after the last entry, marked by zero bytes.
    EXPECT_EQ(SizeLadder[kLadderEntries].bufferBytes, 0u);
}

TEST(SizeLadder, EndFromRamAtEveryBandEdge) {
    // Pairs of megabytes and expected end, on both sides of each band edge: 11 still gives 6, 12
    // gives 7. Below 3 MB no entry is usable.
    const int cases[][2] = {{0, 0},     {2, 0},     {3, 5},     {5, 5},     {6, 6},     {11, 6},  {12, 7},
                            {24, 7},    {25, 8},    {49, 8},    {50, 9},    {99, 9},    {100, 10}, {199, 10},
                            {200, 11},  {399, 11},  {400, 12},  {512, 12},  {799, 12},  {800, 13}, {1024, 13},
                            {24102, 13}};
    for (const auto& c : cases) EXPECT_EQ(ladderEndFromRam(c[0]), c[1]) << c[0] << " MB";
}

TEST(SizeLadder, EndFromMaxSizeAtEveryBandEdge) {
    // MAXSIZE is the largest image buffer allowed, in MB: 64 admits entry 9 with its 67108864
    // bytes and gives 10. Values below 1 count as 1, which ends the ladder after the 999424 bytes
    // of entry 3.
    const int cases[][2] = {{-5, 4},    {0, 4},     {1, 4},     {2, 5},     {3, 5},     {4, 6},    {7, 6},
                            {8, 7},     {15, 7},    {16, 8},    {31, 8},    {32, 9},    {63, 9},   {64, 10},
                            {127, 10},  {128, 11},  {255, 11},  {256, 12},  {511, 12},  {512, 13}, {100000, 13}};
    for (const auto& c : cases) EXPECT_EQ(ladderEndFromMaxSize(c[0]), c[1]) << "MAXSIZE " << c[0];
}

RunSettings parse(const char* line) {
    RunSettings s;
    // Stands for the end chosen before the command line is read; a line without a usable MAXSIZE
    // has to leave it at 13.
    s.ladderEnd = 13;
    storeCommandLine(s, line);
    parseKeywords(s);
    return s;
}

TEST(CommandLine, RunSecsAndMaxSize) {
    // RUNSECS is held between 1 and 900 and stays 2 when no number follows; of two values the last
    // wins. A keyword must stand apart from its number, so RUNSECS10 sets nothing.
    const struct {
        const char* line;
        int runSecs;
        int ladderEnd;
    } cases[] = {
        {"RUNSECS 0", 1, 13},          {"RUNSECS 5000", 900, 13},      {"AUTO RUNSECS ", 2, 13},
        {"RUNSECS X5", 2, 13},         {"RUNSECS10", 2, 13},           {"runsecs 10", 10, 13},
        {"RUNSECS 3 RUNSECS 7", 7, 13}, {"MAXSIZE 64", 2, 10},          {"MAXSIZE 0", 2, 4},
        {"MAXSIZE 1", 2, 4},           {"MAXSIZE 100000", 2, 13},      {"maxsize 8, runsecs 1", 1, 7},
        {"MAXSIZE none", 2, 13},       {"Auto, MaxSize 64", 2, 10},
        // Numbers that do not fit end at the nearest limit (wrapped to 32
        // bits, 4294967297 would read 1, 4294967299 3, -4294967290 6).
        {"RUNSECS 4294967297", 900, 13},           {"RUNSECS -99999999999999999999", 1, 13},
        {"MAXSIZE 4294967299", 2, 13},             {"MAXSIZE -4294967290", 2, 4},
        {"RUNSECS 99999999999999999999999999 MAXSIZE 4294967298", 900, 13},
    };
    for (const auto& c : cases) {
        const RunSettings s = parse(c.line);
        EXPECT_EQ(s.runSecs, c.runSecs) << c.line;
        EXPECT_EQ(s.ladderEnd, c.ladderEnd) << c.line;
    }
}

TEST(CommandLine, FlagsAreSetByAnyWordBeginningWithTheirLetters) {
    const RunSettings none = parse("RUNSECS 5");
    EXPECT_FALSE(none.autoRun || none.debugLog || none.minTime || none.writeThrough);
    const RunSettings words = parse("author debt mints write");
    EXPECT_TRUE(words.autoRun);
    EXPECT_TRUE(words.debugLog);
    EXPECT_TRUE(words.minTime);
    EXPECT_TRUE(words.writeThrough);
    RunSettings vesa;
    // Starts true because NOVEMBER, read as the word that switches it off, can only clear it.
    vesa.runVesa = true;
    storeCommandLine(vesa, "NOVEMBER");
    parseKeywords(vesa);
    EXPECT_FALSE(vesa.runVesa);
    EXPECT_FALSE(vesa.autoRun);
}

TEST(CommandLine, StoredUpperCasedWithCommandsLine) {
    RunSettings s = parse("auto, maxsize 2");
    EXPECT_STREQ(s.commandLine, "AUTO, MAXSIZE 2");
    EXPECT_STREQ(s.commandsLine, " Commands AUTO, MAXSIZE 2");
    RunSettings one = parse("a");
    EXPECT_STREQ(one.commandLine, "A");
    EXPECT_STREQ(one.commandsLine, "");
    RunSettings empty = parse("");
    EXPECT_STREQ(empty.commandsLine, "");
}

TEST(CommandLine, LongLinesAreCutAndKeywordsBeyondTheCutIgnored) {
    // 300 characters push DEBUG past the cut, so parseKeywords does not get to see it.
    const std::string filler(300, 'x');
    const std::string line = filler + " DEBUG";
    const char* argv[] = {"rasterhold", line.c_str()};
    const std::string joined = support::joinCommandLine(2, argv, kCommandLineMax);
    EXPECT_EQ(joined.size(), kCommandLineMax);
    RunSettings s;
    storeCommandLine(s, joined.c_str());
    parseKeywords(s);
    EXPECT_FALSE(s.debugLog);
    EXPECT_EQ(std::strlen(s.commandLine), kCommandLineMax);
    const char* words[] = {"rasterhold", "AUTO", "MAXSIZE", "2"};
    EXPECT_EQ(support::joinCommandLine(4, words, kCommandLineMax), "AUTO MAXSIZE 2");
}

}  // namespace
}  // namespace rasterhold

namespace rasterhold {
namespace {

constexpr uint64_t MB = 1048576;

// The lowest of the installed memory's rule and the room each limit leaves
// (2.5 times the largest image) chooses the default ladder.
TEST(SizeLadder, LimitsBelowTheInstalledMemoryChooseASmallerLadder) {
    const struct {
        int32_t ramMB;
        // Three pairs of a limit and the amount already used, for the memory cgroup, RLIMIT_AS and
        // RLIMIT_DATA; a limit of 0 sets no bound. 700 MB with 40 used leaves 660, and 2.5 * 256 =
        // 640 fits, so the end is 12. Where more is used than allowed, 300 against 400, the room
        // counts as none and must not wrap round.
        platform::MemoryLimits limits;
        int end;
        // Name of the limit that lowered the end, null when the installed memory decided.
        const char* by;
    } cases[] = {
        {16000, {}, 13, nullptr},
        {16000, {700 * MB, 40 * MB, 0, 0, 0, 0}, 12, "memory cgroup"},  // 660 MB of room: 256 MB images
        {16000, {700 * MB, 100 * MB, 0, 0, 0, 0}, 11, "memory cgroup"},  // 600 MB: 128 MB images
        {16000, {2000 * MB, 100 * MB, 0, 0, 0, 0}, 13, nullptr},
        {16000, {64 * MB << 30, 0, 0, 0, 0, 0}, 13, nullptr},  // a limit above the memory changes nothing
        {16000, {0, 0, 600 * MB, 300 * MB, 0, 0}, 10, "RLIMIT_AS"},  // 300 MB of room: 64 MB images
        {16000, {0, 0, 0, 0, 200 * MB, 50 * MB}, 9, "RLIMIT_DATA"},  // 150 MB: 32 MB images
        {16000, {700 * MB, 0, 600 * MB, 300 * MB, 0, 0}, 10, "RLIMIT_AS"},  // the tightest wins
        {300, {1000 * MB, 0, 0, 0, 0, 0}, 11, nullptr},                    // the memory is tighter still
        {16000, {0, 0, 300 * MB, 299 * MB, 0, 0}, 0, "RLIMIT_AS"},          // not even 576 x 576 fits
        {16000, {0, 0, 300 * MB, 400 * MB, 0, 0}, 0, "RLIMIT_AS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        const LadderChoice choice = chooseLadderEnd(c.ramMB, c.limits);
        EXPECT_EQ(choice.end, c.end);
        if (c.by) {
            ASSERT_NE(choice.limitName, nullptr);
            EXPECT_STREQ(choice.limitName, c.by);
        } else {
            EXPECT_EQ(choice.limitName, nullptr);
        }
    }
    // The boundary is exact: 536870912 * 5 / 2 = 1342177280 bytes admit the largest entry, one
    // byte less does not.
    EXPECT_EQ(ladderEndFromRoom(uint64_t{SizeLadder[12].bufferBytes} * 5 / 2), 13);
    EXPECT_EQ(ladderEndFromRoom(uint64_t{SizeLadder[12].bufferBytes} * 5 / 2 - 1), 12);
}

// The warnings: each value out of range or not a number with what was used,
// and the words with no keyword in them.
TEST(CommandLine, WarnsOfChangedValuesAndIgnoredWords) {
    struct Case {
        const char* line;
        // Compared as a whole, so a missing, extra or reordered note fails. Words without a
        // keyword share one note.
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"AUTO RUNSECS 5 MAXSIZE 64 NOVESA DEBUG MINTIME WRITETHRU", {}},
        {"AUTHOR", {}},
        {"AUTO MAXSIZE 1000", {"MAXSIZE 1000 is above 512; using 512"}},
        {"MAXSIZE 0", {"MAXSIZE 0 is below 1; using 1"}},
        {"MAXSIZE x", {"MAXSIZE X is not a number; ignored"}},
        {"RUNSECS 5000", {"RUNSECS 5000 is above 900; using 900"}},
        {"RUNSECS 7 RUNSECS x", {"RUNSECS X is not a number; using 7"}},
        {"AUTO MAXSIZE", {"MAXSIZE has no value after it; ignored"}},
        {"RUN SECS 5", {"RUN, SECS and 5 are not rasterhold keywords; ignored"}},
    };
    for (const Case& c : cases) {
        RunSettings s;
        storeCommandLine(s, c.line);
        EXPECT_EQ(parseKeywords(s), c.notes) << c.line;
    }
}

}  // namespace
}  // namespace rasterhold
