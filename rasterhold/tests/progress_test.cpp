// The progress lines' estimate of the time left and their text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rasterhold/progress.h"
#include "rasterhold/size_ladder.h"

namespace rasterhold {
namespace {

constexpr uint32_t MB = 1048576;

// A size that cost `scroll` seconds of scroll test, 1.5 s fixed and 0.02 s a MB.
SizeTook linearSize(uint32_t megabytes, double scroll) {
    return {megabytes * MB, scroll + 1.5 + 0.02 * megabytes, scroll};
}

TEST(RasterholdProgress, NothingToGoByBeforeTheFirstSizeEnds) {
    EXPECT_LT(estimateSecondsLeft({}, {MB / 2, MB, 2 * MB}, 0.7), 0);
    EXPECT_EQ(sizeProgressLine(1, 11, SizeLadder[2].bufferBytes, SizePart::enlarge, -1),
              "rasterhold: size 1 of 11 (0.5 MB), enlarge; estimating the time left\n");
}

TEST(RasterholdProgress, FitsTheFixedPartAndThePartInProportionToTheBytes) {
    const std::vector<SizeTook> done = {linearSize(1, 2.0), linearSize(2, 2.4), linearSize(4, 1.6)};
    // Scroll tests of 2.0 s on average; each size 1.5 s and 0.02 s a MB
    // beside it. 3 s of the 8 MB size are spent.
    const double size8 = 2.0 + 1.5 + 0.16, size16 = 2.0 + 1.5 + 0.32;
    EXPECT_NEAR(estimateSecondsLeft(done, {8 * MB, 16 * MB}, 3.0), size8 - 3.0 + size16, 1e-9);
    // A current size that already took longer than its estimate has nothing left.
    EXPECT_NEAR(estimateSecondsLeft(done, {8 * MB, 16 * MB}, 60.0), size16, 1e-9);
}

TEST(RasterholdProgress, EstimatesNeverGoBelowZeroCosts) {
    struct Case {
        const char* what;
        std::vector<SizeTook> done;
        double nextTwo;  // the estimate of the next two sizes, 64 and 128 MB
    };
    const Case cases[] = {
        // One finished size: all of it taken as fixed.
        {"one size", {{MB, 3.0, 1.0}}, 6.0},
        // Sizes that took less as they grew: their mean, nothing in proportion.
        {"falling", {{MB, 3.0, 0}, {2 * MB, 2.0, 0}}, 5.0},
        // A fit whose fixed part would be below 0 (-0.5 s): all in
        // proportion, through 0, sum(x y) / sum(x x) = 20.5 / 21 s a MB.
        {"through zero", {{MB, 0.5, 0}, {2 * MB, 2.0, 0}, {4 * MB, 4.0, 0}}, (64 + 128) * 20.5 / 21},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(estimateSecondsLeft(c.done, {64 * MB, 128 * MB}, 0), c.nextTwo, 1e-9) << c.what;
        EXPECT_GE(estimateSecondsLeft(c.done, {MB / 2}, 0), 0) << c.what;
    }
}

TEST(RasterholdProgress, TimeLeftIsRoundedAsItIsTold) {
    struct Case {
        double seconds;
        long rounded;
        const char* tail;
    };
    const Case cases[] = {
        {0, 0, "less than a second left\n"},  {0.4, 0, "less than a second left\n"},
        {0.6, 1, "about 1 s left\n"},         {9.4, 9, "about 9 s left\n"},
        {12.6, 15, "about 15 s left\n"},      {57.4, 55, "about 55 s left\n"},
        {58, 60, "about 1 min left\n"},       {130.2, 130, "about 2 min 10 s left\n"},
        {3594, 3590, "about 59 min 50 s left\n"}, {3900, 3900, "about 1 h 5 min left\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundedEstimate(c.seconds), c.rounded) << c.seconds;
        EXPECT_EQ(sizeProgressLine(3, 11, 2 * MB, SizePart::save, c.seconds),
                  std::string("rasterhold: size 3 of 11 (2.0 MB), save; ") + c.tail)
            << c.seconds;
    }
}

// A run of three sizes (ladderEnd 5) on a clock the test sets: the scroll
// test's time is taken from the scroll line to the rotate line, and the
// next run starts from nothing again.
TEST(RasterholdProgress, LinesOfARunFromItsClockReadings) {
    RunProgress p;
    EXPECT_EQ(partStarts(p, 2, 5, SizePart::enlarge, 100.0),
              "rasterhold: size 1 of 3 (0.5 MB), enlarge; estimating the time left\n");
    partStarts(p, 2, 5, SizePart::scroll, 101.0);
    partStarts(p, 2, 5, SizePart::rotate, 103.0);
    sizeEnds(p, 2, 104.0);
    ASSERT_EQ(p.done.size(), 1u);
    EXPECT_DOUBLE_EQ(p.done[0].seconds, 4.0);
    EXPECT_DOUBLE_EQ(p.done[0].scrollSeconds, 2.0);
    // Three sizes of 4 s left, one second into the second.
    EXPECT_EQ(partStarts(p, 3, 5, SizePart::enlarge, 104.0),
              "rasterhold: size 2 of 3 (1.0 MB), enlarge; about 8 s left\n");
    EXPECT_EQ(partStarts(p, 3, 5, SizePart::save, 105.0),
              "rasterhold: size 2 of 3 (1.0 MB), save; about 7 s left\n");
    // MINTIME: no scroll test, its part 0.
    sizeEnds(p, 3, 108.0);
    EXPECT_DOUBLE_EQ(p.done[1].scrollSeconds, 0);

    EXPECT_EQ(partStarts(p, 2, 4, SizePart::enlarge, 200.0),
              "rasterhold: size 1 of 2 (0.5 MB), enlarge; estimating the time left\n");
    EXPECT_TRUE(p.done.empty());
}

}  // namespace
}  // namespace rasterhold
