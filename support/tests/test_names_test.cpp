#include <gtest/gtest.h>

#include <string>

#include "support/log_format/flitterdeck.h"
#include "support/log_format/pencaster.h"
#include "support/log_format/trellisor.h"
#include "support/result_line.h"
#include "support/test_names.h"

namespace {

using support::Figure;

// Every name is the heading the log writes over the test's column, the
// two heading words joined by a blank where the log stacks them.
TEST(TestNameTables, AreTheLogsColumnHeadings) {
    namespace pen = support::log_format::pencaster;
    namespace flit = support::log_format::flitterdeck;
    namespace trel = support::log_format::trellisor;
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(support::kPencasterTestNames[i].name, pen::kColumns[i].heading);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(support::kFlitterdeckTestNames[i].name,
                  std::string(flit::kColumns[i].heading[0]) + " " + flit::kColumns[i].heading[1]);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(support::kTrellisorTestNames[i].name,
                  std::string(trel::kColumnHeadings[i][0]) + " " + trel::kColumnHeadings[i][1]);
        // The longer name is the one the log's single-test form shows.
        EXPECT_STREQ(support::kTrellisorTestNames[i].description, trel::kTestTitles[i] + 1);
    }
}

TEST(TestNameTables, HelpTableHasTheNumberAndNameAsOneTag) {
    const support::TestName tests[2] = {{"bltfast vid_ram", "tiles", "Mpixels/s"}, {"Save", "a file", "s"}};
    EXPECT_EQ(support::testTableHelp(tests, 2),
              "  1 bltfast vid_ram  tiles (Mpixels/s)\n"
              "  2 Save             a file (s)\n");
    EXPECT_EQ(support::testTableHelp(tests, 2, false),
              "  bltfast vid_ram  tiles (Mpixels/s)\n"
              "  Save             a file (s)\n");
}

TEST(ResultLine, OneFormatForEveryProgram) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {support::resultLine(1, "BitBlt1", {{5990.6944, 2, "Mpixels/s"}}, "block copies"),
         "  1  BitBlt1             5990.69 Mpixels/s  (block copies)\n"},
        {support::resultLine(1, "bltfast vid_ram", {{4856.34, 1, "Mpixels/s"}, {6736.46, 1, "frames/s"}}),
         "  1  bltfast vid_ram      4856.3 Mpixels/s  6736.5 frames/s\n"},
        {support::resultLine(4, "bltrect +vsynch", {{12.0, 1, "Mpixels/s"}, {59.94, 1, "frames/s", "refresh"}}),
         "  4  bltrect +vsynch        12.0 Mpixels/s  refresh 59.9 frames/s\n"},
        // A name longer than its column pushes the figures on by one blank;
        // labelled figures all follow two blanks.
        {support::resultLine(3, "2.0 MB 816 x 816", {{0.014, 2, "s", "Save"}, {3, 0, "device bitmaps", "Use"}}),
         "  3  2.0 MB 816 x 816  Save 0.01 s  Use 3 device bitmaps\n"},
        {support::resultLine(12, "512.0 MB 13377 x 13377", {{1.5, 1, "s", "Save"}}),
         " 12  512.0 MB 13377 x 13377  Save 1.5 s\n"},
        // A value wider than its column is written whole.
        {support::resultLine(2, "Ellipse", {{123456789.5, 3, "Mpixels/s"}}),
         "  2  Ellipse          123456789.500 Mpixels/s\n"},
        {support::resultNoteLine(7, "Pixel Shader2", "not available on this device"),
         "  7  Pixel Shader2    not available on this device\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
