#include "logbook/reading/text_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace logbook {
namespace {

std::string sample(const std::string& name) {
    std::ifstream in(std::string(LOGBOOK_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const TestValue* test(const Run& run, const std::string& name) {
    for (const TestValue& t : run.tests)
        if (t.name == name) return &t;
    return nullptr;
}

// What one run of a sample must show.
struct Expect {
    RunState state;
    int line;
    const char* start;  // local start, "" when the block has none
    size_t tests;
    const char* name;   // one test and its value (nan: not run)
    double value;
    const char* error = "";
};

void check(const std::string& file, const char* program, const std::vector<Expect>& expected) {
    const ParseResult r = parseTextLog(sample(file), file);
    for (const Problem& p : r.problems) ADD_FAILURE() << p.text();
    ASSERT_EQ(r.runs.size(), expected.size()) << file;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(file + " run " + std::to_string(i + 1));
        const Run& run = r.runs[i];
        const Expect& e = expected[i];
        EXPECT_EQ(run.program, program);
        EXPECT_STREQ(support::runStateName(run.state), support::runStateName(e.state));
        EXPECT_EQ(run.sourceLine, e.line);
        EXPECT_EQ(run.startLocal, e.start);
        EXPECT_EQ(run.tests.size(), e.tests);
        EXPECT_EQ(run.error, e.error);
        if (e.name[0]) {
            const TestValue* t = test(run, e.name);
            ASSERT_NE(t, nullptr) << e.name;
            if (std::isnan(e.value)) EXPECT_FALSE(t->value) << e.name;
            else EXPECT_DOUBLE_EQ(t->value.value_or(-1), e.value) << e.name;
        }
    }
}

const double notRun = std::nan("");

TEST(TextLog, PencasterForms) {
    check("pencaster_forms.txt", "pencaster",
          {
              {RunState::complete, 2, "2026-12-22T10:26:08", 8, "Ellipse", 358.461},
              {RunState::complete, 26, "2026-12-22T10:26:37", 8, "BitBlt1", 5869.32},  // SAVEHR
              {RunState::complete, 36, "", 8, "Ellips1K", 128.07},                     // SAVER
              {RunState::complete, 37, "", 8, "SetPixel", 2.790},                      // SAVERE
              {RunState::escape, 52, "2026-12-22T11:00:01", 8, "Rectfill", notRun},
              {RunState::error, 79, "2026-12-22T11:01:00", 8, "BitBlt1", 4504.31,
               "ERROR 0X00FFFFFF GetPixel SetPixel was 0X00000000"},
              {RunState::closed, 104, "2026-12-22T11:02:00", 0, "", 0},
          });
    const ParseResult r = parseTextLog(sample("pencaster_forms.txt"), "p.txt");
    const logbook::Run& full = r.runs[0];
    EXPECT_EQ(full.version, "Windows Video Test Version 3.2x - 64 bit");
    EXPECT_EQ(full.bits, 64);
    EXPECT_EQ(full.endLocal, "2026-12-22T10:26:37");
    EXPECT_EQ(full.settings["test_seconds"], 1);
    EXPECT_EQ(full.setup["cpu_brand"], "AMD EPYC");
    EXPECT_EQ(full.setup["cpu_mhz"], 2445);
    EXPECT_EQ(full.setup["cores"], 15);
    EXPECT_EQ(full.setup["memory_mb"], 24103);
    EXPECT_EQ(full.setup["kernel"], "6.18.44");
    EXPECT_EQ(full.setup["distribution"], "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(full.setup["display"]["screen"]["width"], 1024);
    EXPECT_EQ(full.setup["display"]["bits_per_pixel"], 32);
    EXPECT_EQ(full.machine, "AMD EPYC, 15 CPUs, 24 GB");
    // A row without header takes the program version of the header before it.
    EXPECT_EQ(r.runs[2].version, full.version);
    EXPECT_EQ(r.runs[2].bits, 64);
    EXPECT_EQ(r.runs[2].machine, "unknown");
    EXPECT_EQ(r.runs[3].endLocal, "2026-12-22T10:27:55");
    EXPECT_EQ(r.runs[5].setup["display"]["bits_per_pixel"], 16);
}

// A block timed natively on Wayland: "n/a" in the cells of the tests with
// no counterpart there reads as those tests not run, with the row's other
// figures; the same row header-less too. A cell that only looks like the
// word damages the row.
TEST(TextLog, PencasterCellsWithoutAResult) {
    const std::string wayland =
        "\n    ***************************************************************************\n\n"
        "       Windows Video Test Version 3.2x - 64 bit on Wayland, 25/12/2026 19:22:47 \n\n"
        "                  Pencaster: 2D drawing speed of a Wayland client on Linux\n\n"
        "               .......... Millions of Pixels Per Second ........... ..Frames/Second..\n"
        "  Resolution   BitBlt1  Ellipse Rectfill SetPixel DrawLine  BitBlt2 Lines10K Ellips1K\n\n";
    const std::string row = " 1024  768 32  1149.65   16.423  1124.11      n/a     8.04      n/a    26.26    27.45\n";
    const ParseResult r = parseTextLog(wayland + row + row, "w.txt");
    for (const Problem& p : r.problems) ADD_FAILURE() << p.text();
    ASSERT_EQ(r.runs.size(), 2u);
    for (const logbook::Run& run : r.runs) {
        SCOPED_TRACE(run.sourceLine);
        EXPECT_EQ(run.program, "pencaster");
        ASSERT_EQ(run.tests.size(), 8u);
        EXPECT_FALSE(run.tests[3].value.has_value());
        EXPECT_FALSE(run.tests[5].value.has_value());
        EXPECT_DOUBLE_EQ(run.tests[0].value.value_or(-1), 1149.65);
        EXPECT_DOUBLE_EQ(run.tests[4].value.value_or(-1), 8.04);
        EXPECT_DOUBLE_EQ(run.tests[7].value.value_or(-1), 27.45);
    }
    EXPECT_EQ(r.runs[0].setup["display"]["screen"]["width"], 1024);

    for (const char* cell : {"     n/ax", "      na ", "     N/A "}) {
        SCOPED_TRACE(cell);
        std::string bad = row;
        bad.replace(bad.find("     n/a"), 9, cell);
        const ParseResult damaged = parseTextLog(wayland + bad, "w.txt");
        EXPECT_FALSE(damaged.problems.empty());
        EXPECT_TRUE(damaged.runs.empty());
    }
}

TEST(TextLog, FlitterdeckForms) {
    check("flitterdeck_forms.txt", "flitterdeck",
          {
              {RunState::complete, 3, "2026-12-22T10:27:55", 8, "vsynch refresh", 60.0},
              {RunState::complete, 28, "", 8, "blt_and stretch", notRun},  // T1 SAVER: 0.0 is not run
              {RunState::escape, 31, "2026-12-22T10:30:00", 8, "blt_and stretch", 120.5},
              {RunState::error, 48, "2026-12-22T10:31:00", 0, "", 0, "DDLoadBitmap 2 FAILED"},
              {RunState::error, 62, "", 0, "", 0, "waitSynch 4 FAILURE"},
              {RunState::complete, 65, "", 8, "bltfast vid_ram", 12345678.9},
          });
    const ParseResult r = parseTextLog(sample("flitterdeck_forms.txt"), "f.txt");
    EXPECT_EQ(r.runs[0].setup["display"]["driver"], "The X.Org Foundation X server release 12101007 on :0");
    EXPECT_EQ(r.runs[0].setup["display"]["vendor"], "The X.Org Foundation");
    EXPECT_EQ(r.runs[0].version, "Version 4.1x for 64 bit Linux");
    EXPECT_EQ(r.runs[0].endLocal, "2026-12-22T10:28:03");
    EXPECT_DOUBLE_EQ(test(r.runs[1], "bltfast vid_ram frames")->value.value_or(0), 5648.8);
    // The wide cell runs into its neighbour, which still reads right.
    EXPECT_DOUBLE_EQ(test(r.runs[5], "blt_and stretch")->value.value_or(0), 1950.9);
    EXPECT_EQ(r.runs[4].setup["display"]["screen"]["width"], 800);
}

TEST(TextLog, TrellisorForms) {
    check("trellisor_forms.txt", "trellisor",
          {
              {RunState::complete, 3, "2026-12-22T10:28:06", 1, "Shaded Egg", 82.3},
              {RunState::complete, 23, "", 1, "500 Cubes", 11.6},  // NOH NOC
              {RunState::complete, 28, "2026-12-22T10:28:17", 8, "Vertex Shader2", 62.9},
              {RunState::complete, 51, "", 8, "Shaded Egg", 141.0},  // NOH NOC table
              {RunState::escape, 54, "2026-12-22T10:40:00", 8, "Colour Objects", notRun},
              {RunState::error, 67, "2026-12-22T10:41:00", 8, "Shaded Egg", notRun, "CreateDevice Failed"},
              {RunState::complete, 83, "2026-12-22T10:42:00", 8, "Pixel Shader2", notRun},
              {RunState::complete, 108, "2026-12-22T10:43:00", 1, "Pixel Shader2", notRun},
              {RunState::error, 130, "2026-12-22T10:44:00", 8, "500 Cubes", 17.5, "TILE1.BMP file not found"},
              {RunState::complete, 144, "", 1, "Texture Tunnel", 150.6},
          });
    const ParseResult r = parseTextLog(sample("trellisor_forms.txt"), "t.txt");
    EXPECT_EQ(r.runs[0].commandLine, "T 1 S 5 A");
    EXPECT_EQ(r.runs[0].setup["gl"]["renderer"], "llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(r.runs[0].settings["test_seconds"], 5);
    EXPECT_EQ(r.runs[2].bits, 32);
    EXPECT_EQ(r.runs[3].bits, 32);  // follows the 32-bit header
    EXPECT_EQ(r.runs[9].setup["display"]["screen"]["width"], 640);
}

TEST(TextLog, RasterholdForms) {
    check("rasterhold_forms.txt", "rasterhold",
          {
              {RunState::complete, 1, "2026-12-22T10:28:59", 14, "scroll overall 1.0 MB", 27641.1},
              {RunState::complete, 30, "2026-12-22T10:29:05", 7, "rotate 0.5 MB", 0.01},
              {RunState::complete, 62, "2026-12-22T10:29:10", 14, "scroll repeat 0.5 MB", notRun},
              {RunState::escape, 95, "2026-12-22T10:35:00", 7, "enlarge 0.5 MB", 0.01, "Escape Pressed"},
              {RunState::interrupted, 126, "2026-12-22T10:36:00", 0, "", 0, "Interrupted"},
              {RunState::error, 156, "2026-12-22T10:37:00", 0, "", 0,
               "VirtualAlloc 4 - Cannot allocate 512 MB memory Error 12 0x0000000c"},
              {RunState::closed, 186, "2026-12-22T10:38:00", 7, "", 0},
          });
    const ParseResult r = parseTextLog(sample("rasterhold_forms.txt"), "r.txt");
    EXPECT_EQ(r.runs[0].commandLine, "AUTO MAXSIZE 1 RUNSECS 1");
    EXPECT_EQ(r.runs[0].endLocal, "2026-12-22T10:29:05");
    EXPECT_EQ(r.runs[0].setup["memory_mb"], 24102);
    EXPECT_DOUBLE_EQ(test(r.runs[0], "bitblt 1.0 MB")->value.value_or(0), 3);
    EXPECT_EQ(r.runs[1].settings["debug"], true);
    EXPECT_EQ(r.runs[2].settings["minimum_time"], true);
    EXPECT_EQ(r.runs[2].settings["write_through"], true);
    EXPECT_EQ(r.runs[2].setup["storage"]["cache_bypassed"], false);
    // Minimum time: load was measured, scroll and rotate were not.
    EXPECT_DOUBLE_EQ(test(r.runs[2], "load 1.0 MB")->value.value_or(-1), 0.00);
    EXPECT_FALSE(test(r.runs[2], "rotate 1.0 MB")->value);
}

// Runs whose window was not all on view during a test (real runs with a
// window mapped over the program's): each program's way of saying so in
// place of its rates reads as state covered, the text as the error, and
// what the block did measure before (Trellisor's cells, Rasterhold's lines)
// stays as it stood.
// Blocks timed on Wayland: each program's title carries the mark after its
// version text; the block reads as on X (same columns), its version without
// the mark, and its run is a Wayland run. Rows without a header follow the
// back end of the header before them, also when the log is read in pieces.
TEST(TextLog, WaylandBlocksOfEveryProgram) {
    const std::string text = sample("wayland_forms.txt");
    const ParseResult r = parseTextLog(text, "wayland_forms.txt");
    for (const Problem& p : r.problems) ADD_FAILURE() << p.text();
    const struct {
        const char* program;
        const char* backend;
        const char* version;
        const char* start;
        const char* test;
        double value;
    } expected[] = {
        {"pencaster", kWayland, "Windows Video Test Version 3.2x - 64 bit", "2026-12-25T18:02:10", "Lines10K", 38.21},
        {"pencaster", kWayland, "Windows Video Test Version 3.2x - 64 bit", "", "BitBlt1", 1198.02},
        {"flitterdeck", kWayland, "Version 4.1x for 64 bit Linux", "2026-12-25T18:03:00", "vsynch refresh", 38.4},
        {"trellisor", kWayland, "64 Bit Version 1.1", "2026-12-25T18:04:00", "WireEgg Vsync", 38.4},
        {"rasterhold", kWayland, "BMP Benchmark Version 2.2x for 64 bit Linux", "2026-12-25T18:05:00", "load 1.0 MB",
         0.01},
        {"pencaster", kX11, "Windows Video Test Version 3.2x - 64 bit", "2026-12-25T18:06:00", "BitBlt1", 5504.31},
        {"pencaster", kX11, "Windows Video Test Version 3.2x - 64 bit", "", "BitBlt1", 5560.56},
    };
    ASSERT_EQ(r.runs.size(), std::size(expected));
    for (size_t i = 0; i < r.runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        const logbook::Run& run = r.runs[i];
        EXPECT_EQ(run.program, expected[i].program);
        EXPECT_EQ(run.backend, expected[i].backend);
        EXPECT_EQ(run.version, expected[i].version);
        EXPECT_EQ(run.bits, 64);
        EXPECT_EQ(run.startLocal, expected[i].start);
        EXPECT_EQ(run.state, RunState::complete);
        const TestValue* t = test(run, expected[i].test);
        ASSERT_NE(t, nullptr) << expected[i].test;
        EXPECT_DOUBLE_EQ(t->value.value_or(-1), expected[i].value);
    }
    EXPECT_EQ(r.runs[0].setup["display"]["screen"]["width"], 1280);
    // A test with no meaning on Wayland says so in its cell: not run.
    for (size_t i : {0, 1}) {
        ASSERT_NE(test(r.runs[i], "SetPixel"), nullptr);
        EXPECT_FALSE(test(r.runs[i], "SetPixel")->value) << i;
    }
    // The word is a whole cell; run into a figure, the row is damaged.
    std::string joined = text;
    joined.replace(joined.find("     n/a"), 8, "  n/a1.0");
    EXPECT_FALSE(parseTextLog(joined, "j.txt").problems.empty());
    EXPECT_EQ(r.runs[0].group(), "pencaster on Wayland");
    EXPECT_EQ(r.runs[5].group(), "pencaster");
    // A Wayland run's values never pass for an X11 run's of the same values.
    logbook::Run same = r.runs[0];
    same.backend = kX11;
    EXPECT_NE(same.signature(), r.runs[0].signature());
    EXPECT_NE(same.signatureHash(), r.runs[0].signatureHash());
    // The same block with the mark taken out is an X11 block, else alike.
    std::string unmarked = text;
    for (size_t at; (at = unmarked.find(" on Wayland")) != std::string::npos;) unmarked.erase(at, 11);
    const ParseResult x = parseTextLog(unmarked, "x.txt");
    ASSERT_EQ(x.runs.size(), r.runs.size());
    for (size_t i = 0; i < x.runs.size(); ++i) {
        EXPECT_EQ(x.runs[i].backend, kX11) << i;
        EXPECT_EQ(x.runs[i].version, r.runs[i].version) << i;
        EXPECT_EQ(x.runs[i].tests.size(), r.runs[i].tests.size()) << i;
    }
}

TEST(TextLog, RunsWhoseWindowWasCovered) {
    struct Want {
        const char* program;
        const char* error;
        const char* test;  // a test with its value, "" for none
        double value;
    };
    const Want video[] = {
        {"pencaster", "The window was covered during test 3; the rates are not valid", "", 0},
        {"flitterdeck", "The window was covered during test 2; the rates are not valid", "", 0},
        {"trellisor", "The window was covered during test 2; the rates are not valid", "Shaded Egg", 115.6},
        {"trellisor", "The window was covered during test 5; the rates are not valid", "Colour Objects", notRun},
    };
    const ParseResult r = parseTextLog(sample("covered_VideoLog.txt"), "v.txt");
    for (const Problem& p : r.problems) ADD_FAILURE() << p.text();
    ASSERT_EQ(r.runs.size(), std::size(video));
    for (size_t i = 0; i < std::size(video); ++i) {
        SCOPED_TRACE(video[i].program);
        EXPECT_EQ(r.runs[i].program, video[i].program);
        EXPECT_STREQ(support::runStateName(r.runs[i].state), "covered");
        EXPECT_EQ(r.runs[i].error, video[i].error);
        EXPECT_FALSE(r.runs[i].counts());
        if (!video[i].test[0]) continue;
        const TestValue* t = test(r.runs[i], video[i].test);
        ASSERT_NE(t, nullptr);
        if (std::isnan(video[i].value)) EXPECT_FALSE(t->value);
        else EXPECT_DOUBLE_EQ(t->value.value_or(-1), video[i].value);
    }
    EXPECT_EQ(r.runs[0].setup["cpu_brand"], "AMD EPYC");  // the system lines after the line still read

    check("covered_BMPTime.txt", "rasterhold",
          {{RunState::covered, 1, "2026-12-25T15:52:30", 14, "enlarge 1.0 MB", 0.01,
            "The window was covered during the enlarge test of the 2.0 MB image; the results are not valid"}});
}

TEST(TextLog, TheSuitesOwnLogsReadWhole) {
    for (const char* file : {"suite_24bit_VideoLog.txt", "suite_24bit_BMPTime.txt"}) {
        const ParseResult r = parseTextLog(sample(file), file);
        EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems[0].text());
        for (const logbook::Run& run : r.runs) EXPECT_TRUE(run.counts()) << file << ":" << run.sourceLine;
        EXPECT_EQ(r.runs.size(), std::string(file).find("Video") != std::string::npos ? 10u : 3u);
    }
}

const char kGoodPencaster[] =
    "\n    ***************************************************************************\n\n"
    "       Windows Video Test Version 3.2x - 64 bit, 22/12/2026 10:26:8 \n\n"
    "                  Pencaster: 2D drawing speed of the X server on Linux\n\n"
    "               .......... Millions of Pixels Per Second ........... ..Frames/Second..\n"
    "  Resolution   BitBlt1  Ellipse Rectfill SetPixel DrawLine  BitBlt2 Lines10K Ellips1K\n\n"
    " 1024  768 32  5504.31  358.461  5130.01    3.290   373.19  6450.71   125.99   134.60\n";

TEST(TextLog, ADamagedBlockIsSkippedWithItsLineAndNothingElseIsLost) {
    std::string text = kGoodPencaster;
    std::string damaged = kGoodPencaster;
    damaged.replace(damaged.find("5504.31"), 7, "55x4.31");
    damaged.replace(damaged.find("10:26:8"), 7, "10:27:9");
    text += damaged;  // lines 12 to 22, its row the last
    text += " 1024  768 32  5448.17  282.691  3853.99    2.381   332.15  6303.88   111.56   128.07\n";
    text += "some words nobody wrote here\n";                // line 24
    text += " 1024  768 32  4072.2     0.0     0.0     0.0     0.0     0.0  5648.8     0.0\n";
    const ParseResult r = parseTextLog(text, "lab2/VideoLog.txt");
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].file, "lab2/VideoLog.txt");
    EXPECT_EQ(r.problems[0].line, 22);
    EXPECT_NE(r.problems[0].message.find("block from line 13 skipped"), std::string::npos) << r.problems[0].message;
    EXPECT_EQ(r.problems[1].line, 24);
    EXPECT_EQ(r.problems[1].text().substr(0, 21), "lab2/VideoLog.txt:24:");
    ASSERT_EQ(r.runs.size(), 3u);
    EXPECT_EQ(r.runs[0].sourceLine, 2);
    EXPECT_EQ(r.runs[1].sourceLine, 23);  // the SAVER row after the damaged block
    EXPECT_EQ(r.runs[1].program, "pencaster");
    EXPECT_EQ(r.runs[2].program, "flitterdeck");
}

TEST(TextLog, DamageOfEveryKindNeverLosesTheNextBlock) {
    // Each line of a full block replaced in turn by nonsense, or cut off:
    // the block after it is always read.
    const std::string block = sample("pencaster_forms.txt").substr(0, 1200);
    const std::string next = kGoodPencaster;
    std::vector<std::string> lines;
    std::istringstream in(block);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find_first_not_of(' ') == std::string::npos) continue;
        std::string text;
        for (size_t k = 0; k < lines.size(); ++k) text += (k == i ? std::string("#garbage#") : lines[k]) + "\n";
        const ParseResult r = parseTextLog(text + next, "x");
        ASSERT_FALSE(r.runs.empty()) << "line " << i;
        EXPECT_EQ(r.runs.back().startLocal, "2026-12-22T10:26:08") << "line " << i;
        EXPECT_TRUE(r.runs.back().counts()) << "line " << i;
    }
}

TEST(TextLog, ABlockCutShortInItsSystemLinesLeavesTheNextWhole) {
    const std::string full = sample("pencaster_forms.txt");
    // The first block up to two of its system lines, then a whole block.
    const size_t cpuid = full.find("  CPUID");
    ASSERT_NE(cpuid, std::string::npos);
    size_t cut = cpuid;
    for (int i = 0; i < 3; ++i) cut = full.find('\n', cut) + 1;
    const ParseResult r = parseTextLog(full.substr(0, cut) + kGoodPencaster, "x");
    EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems[0].text());
    ASSERT_EQ(r.runs.size(), 2u);
    EXPECT_STREQ(support::runStateName(r.runs[0].state), "interrupted");
    EXPECT_TRUE(r.runs[1].counts());
    EXPECT_EQ(r.runs[1].startLocal, "2026-12-22T10:26:08");
}

// A log read in pieces on their own and joined in order gives what reading
// it whole gives: the same runs with the same identities, the same problems.
struct Joined : ParseResult {
    int settled = 0;    // runs whose version came from an earlier piece
    int readAgain = 0;  // runs of pieces read again at the join
};

Joined readInPieces(const std::string& text, size_t pieces) {
    Joined out;
    const std::vector<size_t> cuts = textLogCuts(text, pieces);
    EXPECT_EQ(cuts.front(), 0u);
    EXPECT_EQ(cuts.back(), text.size());
    std::vector<TextLogPiece> read;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        const int firstLine = 1 + static_cast<int>(std::count(text.begin(), text.begin() + cuts[k], '\n'));
        read.push_back(readTextLogPiece(text, cuts[k], cuts[k + 1], firstLine, "f.txt"));
    }
    TextLogJoin join(text, "f.txt");
    for (TextLogPiece& piece : read) {
        std::vector<bool> settled;
        for (size_t i = 0; i < piece.size(); ++i) settled.push_back(piece.settledAtJoin(i));
        const auto each = [&](logbook::Run&& run, size_t i) {
            if (i == TextLogJoin::kReadAgain) ++out.readAgain;
            else if (settled.at(i)) ++out.settled;
            out.runs.push_back(std::move(run));
        };
        join.join(piece, each, out.problems);
    }
    return out;
}

TEST(TextLog, PiecesJoinedAreTheWholeLog) {
    std::string all;
    for (const char* f : {"pencaster_forms.txt", "flitterdeck_forms.txt", "trellisor_forms.txt", "rasterhold_forms.txt",
                          "damaged.txt", "suite_24bit_VideoLog.txt", "suite_24bit_BMPTime.txt", "wayland_forms.txt"})
        all += sample(f);
    // Rows that follow a header in an earlier piece, a row whose program
    // only the block before it tells (its trailing blank lost), the same
    // block twice, a cut-short block and damage at a piece's end.
    const std::string row = " 1024  768 32  5448.17  282.691  3853.99    2.381   332.15  6303.88   111.56   128.07\n";
    const std::string ambiguous = " 1024  768 32    140.8    35.1    17.5   142.8    69.8    70.5    62.5    62.9\n";
    std::string tricky = std::string(kGoodPencaster) + sample("trellisor_forms.txt") + ambiguous + kGoodPencaster +
                         row + row + kGoodPencaster + row + sample("flitterdeck_forms.txt") + ambiguous + row +
                         "    ***************************************************************************\n" +
                         kGoodPencaster + "nonsense\n" + kGoodPencaster +
                         "    ***************************************************************************\n"
                         "some words\n" + ambiguous + sample("trellisor_forms.txt") +
                         "    ***************************************************************************\n"
                         "some words\n" + ambiguous;
    // A row after a block of another program follows the Wayland header
    // before that block: its back end comes from an earlier piece.
    std::string wayland = kGoodPencaster;
    wayland.replace(wayland.find("64 bit, "), 8, "64 bit on Wayland, ");
    tricky += wayland + sample("flitterdeck_forms.txt") + row + kGoodPencaster + sample("rasterhold_forms.txt") + row;
    for (const std::string* text : {&all, &tricky}) {
        const ParseResult whole = parseTextLog(*text, "f.txt");
        ASSERT_GT(whole.runs.size(), 10u);
        const size_t rules = textLogCuts(*text, text->size()).size() - 1;  // a piece a rule line
        ASSERT_GT(rules, 10u);
        for (size_t pieces : {size_t{2}, size_t{3}, size_t{7}, rules}) {
            SCOPED_TRACE(std::to_string(pieces) + " pieces");
            const Joined joined = readInPieces(*text, pieces);
            if (text == &tricky && pieces == rules) {
                EXPECT_GT(joined.settled, 0);
                EXPECT_GT(joined.readAgain, 0);
            }
            ASSERT_EQ(joined.runs.size(), whole.runs.size());
            for (size_t i = 0; i < whole.runs.size(); ++i) {
                const logbook::Run& a = whole.runs[i];
                const logbook::Run& b = joined.runs[i];
                EXPECT_EQ(a.identity, b.identity) << i;
                EXPECT_EQ(a.program, b.program) << i;
                EXPECT_EQ(a.version, b.version) << i;
                EXPECT_EQ(a.bits, b.bits) << i;
                EXPECT_EQ(a.backend, b.backend) << i;
                EXPECT_EQ(a.startLocal, b.startLocal) << i;
                EXPECT_EQ(a.state, b.state) << i;
                EXPECT_EQ(a.sourceLine, b.sourceLine) << i;
                EXPECT_EQ(a.signature(), b.signature()) << i;
                EXPECT_EQ(a.setup, b.setup) << i;
                EXPECT_EQ(a.settings, b.settings) << i;
                EXPECT_EQ(a.machine, b.machine) << i;
            }
            ASSERT_EQ(joined.problems.size(), whole.problems.size());
            for (size_t i = 0; i < whole.problems.size(); ++i)
                EXPECT_EQ(joined.problems[i].text(), whole.problems[i].text());
        }
    }
}

TEST(TextLog, IdentitiesDependOnTheTextNotTheFile) {
    const std::string text = sample("pencaster_forms.txt");
    const ParseResult a = parseTextLog(text, "VideoLog.txt");
    const ParseResult b = parseTextLog(text, "/elsewhere/copy.log");
    const ParseResult grown = parseTextLog(text + kGoodPencaster, "VideoLog.txt");
    std::set<std::string> ids;
    for (size_t i = 0; i < a.runs.size(); ++i) {
        EXPECT_EQ(a.runs[i].identity, b.runs[i].identity);
        EXPECT_EQ(a.runs[i].identity, grown.runs[i].identity);
        ids.insert(a.runs[i].identity);
    }
    EXPECT_EQ(ids.size(), a.runs.size());
    // The same row twice after one header: two runs, two identities.
    const std::string row = " 1024  768 32  5448.17  282.691  3853.99    2.381   332.15  6303.88   111.56   128.07\n";
    const ParseResult twice = parseTextLog(std::string(kGoodPencaster) + row + row, "x");
    ASSERT_EQ(twice.runs.size(), 3u);
    EXPECT_NE(twice.runs[1].identity, twice.runs[2].identity);
}

TEST(TextLog, TimesOfBothForms) {
    EXPECT_EQ(isoFromDayMonthYear("22/12/2026 10:26:8 "), "2026-12-22T10:26:08");
    EXPECT_EQ(isoFromDayMonthYear("1/2/2027 0:0:0"), "2027-02-01T00:00:00");
    EXPECT_EQ(isoFromDayMonthYear("32/12/2026 10:26:8"), "");
    EXPECT_EQ(isoFromDayMonthYear("22/12/2026 10:26"), "");
    EXPECT_EQ(isoFromCtime("Tue Dec 22 10:27:55 2026"), "2026-12-22T10:27:55");
    EXPECT_EQ(isoFromCtime("Sat Jan  3 01:02:03 2026\n"), "2026-01-03T01:02:03");
    EXPECT_EQ(isoFromCtime("Tue Foo 22 10:27:55 2026"), "");
    EXPECT_EQ(isoFromCtime("?"), "");
}

TEST(TextLog, CarriageReturnsAndEmptyInput) {
    std::string crlf;
    for (char c : std::string(kGoodPencaster)) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const ParseResult r = parseTextLog(crlf, "x");
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.runs[0].identity, parseTextLog(kGoodPencaster, "y").runs[0].identity);
    EXPECT_TRUE(parseTextLog("", "x").runs.empty());
    EXPECT_TRUE(parseTextLog("\n\n   \n", "x").problems.empty());
}

}  // namespace
}  // namespace logbook
