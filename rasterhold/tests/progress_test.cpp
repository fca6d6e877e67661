// The progress lines' estimate of the time left and their text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rasterhold/progress.h"
#include "rasterhold/size_ladder.h"

namespace rasterhold {
namespace {

constexpr uint32_t MB = 1048576;

TEST(RasterholdProgress, NothingToGoByBeforeTheFirstSizeEnds) {
    EXPECT_LT(estimateSecondsLeft({}, {MB / 2, MB, 2 * MB}, 0.7), 0);
    EXPECT_EQ(sizeProgressLine(1, 11, SizeLadder[2].bufferBytes, SizePart::enlarge, -1),
              "rasterhold: size 1 of 11 (0.5 MB), enlarge; estimating the time left\n");
}

TEST(RasterholdProgress, AFixedPartAndThePartInProportionToTheBytes) {
    // Image spans of 0.02 s a MB; beside them 2.8, 3.2 and 3.0 s (the scroll
    // test, the pause): 3.0 s a size.
    const std::vector<SizeTook> done = {{MB, 2.82, 0.02}, {2 * MB, 3.24, 0.04}, {4 * MB, 3.08, 0.08}};
    const double size8 = 3.0 + 0.16, size16 = 3.0 + 0.32;
    // 3 s of the 8 MB size are spent.
    EXPECT_NEAR(estimateSecondsLeft(done, {8 * MB, 16 * MB}, 3.0), size8 - 3.0 + size16, 1e-9);
    // A current size that already took longer than its estimate has nothing left.
    EXPECT_NEAR(estimateSecondsLeft(done, {8 * MB, 16 * MB}, 60.0), size16, 1e-9);
}

TEST(RasterholdProgress, TheSecondsAMegabyteWeighTheLargestSizesMost) {
    struct Case {
        const char* what;
        std::vector<SizeTook> done;
        double nextTwo;  // the estimate of the next two sizes, 64 and 128 MB
    };
    const Case cases[] = {
        // One size: 2 s beside 1 s a MB.
        {"one size", {{MB, 3.0, 1.0}}, 2 * 2.0 + 192 * 1.0},
        // Image spans of 1 s at 1 MB and at 2 MB: sum(x y) / sum(x x) = 3 / 5
        // s a MB, nearer the 0.5 of the larger size.
        {"level", {{MB, 1.0, 1.0}, {2 * MB, 1.0, 1.0}}, 192 * 0.6},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(estimateSecondsLeft(c.done, {64 * MB, 128 * MB}, 0), c.nextTwo, 1e-9) << c.what;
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

// A run of three sizes (ladderEnd 5) on a clock the test sets; the next run
// starts from nothing again.
TEST(RasterholdProgress, LinesOfARunFromItsClockReadings) {
    RunProgress p;
    EXPECT_EQ(partStarts(p, 2, 5, SizePart::enlarge, 100.0),
              "rasterhold: size 1 of 3 (0.5 MB), enlarge; estimating the time left\n");
    EXPECT_EQ(partStarts(p, 2, 5, SizePart::rotate, 103.0),
              "rasterhold: size 1 of 3 (0.5 MB), rotate; estimating the time left\n");
    sizeEnds(p, 2, 104.0, 0);
    ASSERT_EQ(p.done.size(), 1u);
    EXPECT_DOUBLE_EQ(p.done[0].seconds, 4.0);
    // Two sizes of 4 s left, one second into the first of them.
    EXPECT_EQ(partStarts(p, 3, 5, SizePart::enlarge, 104.0),
              "rasterhold: size 2 of 3 (1.0 MB), enlarge; about 8 s left\n");
    EXPECT_EQ(partStarts(p, 3, 5, SizePart::save, 105.0),
              "rasterhold: size 2 of 3 (1.0 MB), save; about 7 s left\n");

    EXPECT_EQ(partStarts(p, 2, 4, SizePart::enlarge, 200.0),
              "rasterhold: size 1 of 2 (0.5 MB), enlarge; estimating the time left\n");
    EXPECT_TRUE(p.done.empty());
}

}  // namespace
}  // namespace rasterhold
