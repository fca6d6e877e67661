/*
 * Checks the wording of durations and of the line printed when a test starts, which uses the same
 * wording for its length.
 */
#include <gtest/gtest.h>

#include "support/progress_lines.h"

namespace support {
namespace {

TEST(ProgressLines, DurationInWordsAtEachUnitsEdge) {
    struct Case {
        long seconds;
        const char* text;
    };
    // Units are cut, not rounded, and seconds are dropped from one hour up: 3659 is 1 h 0 min 59 s
    // and reads "1 h". A negative time reads as zero.
    const Case cases[] = {
        {-3, "0 s"}, {0, "0 s"},          {59, "59 s"},      {60, "1 min"},
        {61, "1 min 1 s"},                {130, "2 min 10 s"}, {3599, "59 min 59 s"},
        {3600, "1 h"},                    {3659, "1 h"},       {3900, "1 h 5 min"},
        {7199, "1 h 59 min"},             {7200, "2 h"},
    };
    for (const Case& c : cases) EXPECT_EQ(durationText(c.seconds), c.text) << c.seconds;
}

TEST(ProgressLines, TestStartLineNamesTheTestAndItsLength) {
    EXPECT_EQ(testStartLine("pencaster", 3, 8, "Rectfill", 5), "pencaster: test 3 of 8, Rectfill, 5 s\n");
    EXPECT_EQ(testStartLine("flitterdeck", 1, 1, "bltfast vid_ram", 900), "flitterdeck: test 1 of 1, bltfast vid_ram, 15 min\n");
}

}  // namespace
}  // namespace support
