/*
 * Pins down the arithmetic behind the drawing tests with figures worked out for a 1024 x 768
 * screen at 32 bits. A fixture lays out a fresh state, from which the geometry, the pixels per
 * repeat and the rates are derived. Rates also depend on the pass totals and elapsed time stored
 * in that state, so these are set before a rate is read. The remaining tests cover calibration,
 * test lengths, colour wrapping and the reset, which need no screen layout.
 */
#include "pencaster/measures.h"

#include <gtest/gtest.h>

#include <memory>

namespace pencaster {
namespace {

class Measures1024 : public testing::Test {
protected:
    void SetUp() override {
        s = std::make_unique<PencasterState>();
        // The layout must be set before a test body runs, because the copy span, grid, spiral and
        // rings are all computed from it.
        setScreenLayout(*s, 1024, 768, 32);
    }
    std::unique_ptr<PencasterState> s;
};

TEST_F(Measures1024, PixelsPerRepeatOfTheSixPixelTests) {
    const CopySpan span = copySpan(*s);
    EXPECT_EQ(span.n, 227);
    EXPECT_EQ(span.h, 164);
    // 75240 is 2 x (227 + 1) x (164 + 1). Multiplied by twice the span, 454, it gives the 34158960
    // pixels of one copy repeat.
    EXPECT_EQ(copyPixelFactor(*s), 75240.0);
    EXPECT_EQ(copyPixelsPerRepeat(*s), 34158960.0);
    EXPECT_DOUBLE_EQ(ellipsePixelsPerRepeat(*s), 30414.56);
    EXPECT_EQ(fillPixelsPerRepeat(*s), 9672960.0);
    EXPECT_EQ(setPixelPixelsPerRepeat(*s), 75570.0);
}

TEST_F(Measures1024, RatesUseEachTestsOwnTotals) {
    s->passTotals[0] = 10;
    s->passTotals[1] = 100;
    s->passTotals[2] = 1000;  // 9.67e9 pixels: beyond 32-bit integers
    s->passTotals[3] = 8;
    s->passTotals[4] = 999;   // not used by test 5, which counts linePixels
    s->passTotals[5] = 3;
    // One iteration's worth of spirals: 50 repeats of the 4104 pixels that the spiral geometry
    // gives.
    s->linePixels = 205200.0;

    s->elapsedTotal = 2.0;
    // Ten repeats of 34158960 pixels in 2 seconds, in millions: 341589600 / 2 / 1e6 = 170.7948.
    EXPECT_DOUBLE_EQ(rateTest1(*s), 170.7948);
    s->elapsedTotal = 4.0;
    EXPECT_DOUBLE_EQ(rateTest2(*s), 0.760364);
    s->elapsedTotal = 1.0;
    EXPECT_DOUBLE_EQ(rateTest3(*s), 9672.96);
    s->elapsedTotal = 0.5;
    EXPECT_DOUBLE_EQ(rateTest4(*s), 1.20912);
    s->elapsedTotal = 0.1;
    EXPECT_DOUBLE_EQ(rateTest5(*s), 2.052);
    s->elapsedTotal = 1.0;
    // Test 6 counts the same pixels per repeat as test 1: 3 x 34158960 / 1e6 = 102.47688.
    EXPECT_DOUBLE_EQ(rateTest6(*s), 102.47688);
    EXPECT_DOUBLE_EQ(frameRate(150, 10.0), 15.0);
}

TEST_F(Measures1024, EllipseGridStartsOneOutsideThePanel) {
    setEllipseGrid(*s);
    // Columns and rows are both 22 apart: 402 + 9 x 22 = 600 and 484 + 7 x 22 = 638.
    EXPECT_EQ(s->ellipseX[0], 402);
    EXPECT_EQ(s->ellipseX[1], 424);
    EXPECT_EQ(s->ellipseX[9], 600);
    EXPECT_EQ(s->ellipseY[0], 484);
    EXPECT_EQ(s->ellipseY[7], 638);
}

TEST(SpiralStep, DependsOnScreenWidth) {
    EXPECT_EQ(spiralStep(640), 8);
    EXPECT_EQ(spiralStep(799), 8);
    // Exactly 800 is a case of its own, so both neighbours are checked to catch a shifted
    // comparison.
    EXPECT_EQ(spiralStep(800), 12);
    EXPECT_EQ(spiralStep(801), 16);
    EXPECT_EQ(spiralStep(1024), 16);
}

TEST_F(Measures1024, SpiralTurnsAndPixels) {
    const Spiral sp = spiralGeometry(*s);
    EXPECT_EQ(sp.start, (Point{739, 502}));
    EXPECT_EQ(sp.turns[0][0], (Point{951, 502}));
    EXPECT_EQ(sp.turns[0][1], (Point{951, 650}));
    EXPECT_EQ(sp.turns[0][2], (Point{739, 650}));
    // The fourth side stops 8 short of the start, at 510 instead of 502, which leads into the next
    // turn. Each turn then lies 8 further in on every side, so turn 8 begins at x = 951 - 64 =
    // 887.
    EXPECT_EQ(sp.turns[0][3], (Point{739, 510}));
    EXPECT_EQ(sp.turns[1][0], (Point{943, 510}));
    EXPECT_EQ(sp.turns[8][0], (Point{887, 566}));
    EXPECT_EQ(sp.turns[8][1], (Point{887, 586}));
    EXPECT_EQ(sp.turns[8][2], (Point{803, 586}));
    EXPECT_EQ(sp.turns[8][3], (Point{803, 574}));
    // Sum over t = 0..8 of 2(212 - 16t) + 2(148 - 16t) - 8.
    EXPECT_EQ(sp.pixels, 4104.0);
}

TEST_F(Measures1024, EllipseFrameRingsMirrorAndGrow) {
    const EllipseFrame f = ellipseFrameGeometry(*s);
    EXPECT_EQ(f.boxWidth, 32);
    EXPECT_EQ(f.boxHeight, 23);
    EXPECT_DOUBLE_EQ(f.stepX, 1.28);
    EXPECT_DOUBLE_EQ(f.stepY, 0.92);
    // Ring 0: box (0, 0, 32, 23); offsets (1, 0) then (2, 1).
    EXPECT_EQ(f.rings[0][0].left, (Rect{1, 0, 33, 23}));
    // Mirroring takes the left edge from 1023 and the right edge from 1024: 1023 - 33 = 990 and
    // 1024 - 1 = 1023. The right-hand box is therefore one pixel wider than the left.
    EXPECT_EQ(f.rings[0][0].right, (Rect{990, 0, 1023, 23}));
    EXPECT_EQ(f.rings[0][1].left, (Rect{2, 1, 34, 24}));
    EXPECT_EQ(f.rings[0][1].right, (Rect{989, 1, 1022, 24}));
    // Ring 1: box (22, 16, 74, 53) after growing by 32 -/+ 10 and 23 -/+ 7.
    EXPECT_EQ(f.rings[1][0].left, (Rect{23, 16, 75, 53}));
    EXPECT_EQ(f.rings[1][0].right, (Rect{948, 16, 1001, 53}));
    // Colours 1..220 over the 500 steps of a frame, then 1 again.
    EXPECT_EQ(f.rings[0][0].colour, 1);
    // A ring takes 25 colours, so ring 1 starts at 26 and step 19 of ring 8 has 8 x 25 + 19 + 1 =
    // 220.
    EXPECT_EQ(f.rings[1][0].colour, 26);
    EXPECT_EQ(f.rings[8][19].colour, 220);
    EXPECT_EQ(f.rings[8][20].colour, 1);
}

TEST(FramesPerCall, CalibratesToAboutOneSecond) {
    EXPECT_EQ(framesPerCallFor(0.25), 4);
    // The quotient is cut, not rounded: 1 / 0.3 = 3.33 gives 3. The result never falls below 1
    // here, even for a slow frame or a measured time of zero.
    EXPECT_EQ(framesPerCallFor(0.3), 3);
    EXPECT_EQ(framesPerCallFor(0.999), 1);
    EXPECT_EQ(framesPerCallFor(1.0), 1);
    EXPECT_EQ(framesPerCallFor(2.5), 1);
    EXPECT_EQ(framesPerCallFor(0.0), 1);
}

TEST(TestLength, PassesOfTheFirstSixAndTheFramesOfTheLastTwo) {
    struct Case {
        int testSeconds;
        double passSeconds;
        double passTests, frameTests;
    };
    // As SECS leaves them: below 5 one pass of that length.
    const Case cases[] = {{5, 5.0, 5, 5}, {6, 5.0, 10, 6}, {12, 5.0, 15, 12}, {3, 3.0, 3, 3}, {1, 1.0, 1, 1}};
    // Tests 1 to 6 run whole passes, so 12 seconds becomes three passes of 5, or 15. The frame
    // tests keep the requested 12.
    for (const Case& c : cases) {
        auto s = std::make_unique<PencasterState>();
        s->testSeconds = c.testSeconds;
        s->passSeconds = c.passSeconds;
        for (int test = 1; test <= 6; ++test) EXPECT_EQ(testLengthSecs(*s, test), c.passTests) << c.testSeconds;
        EXPECT_EQ(testLengthSecs(*s, 7), c.frameTests) << c.testSeconds;
        EXPECT_EQ(testLengthSecs(*s, 8), c.frameTests) << c.testSeconds;
    }
}

TEST(ColourCycles, WrapAtTheirLimits) {
    EXPECT_EQ(nextSetPixelColourIndex(499), 500);
    // Only this index returns to 0; the spiral and frame colours restart at 1.
    EXPECT_EQ(nextSetPixelColourIndex(500), 0);
    EXPECT_EQ(nextSpiralColour(14), 15);
    EXPECT_EQ(nextSpiralColour(15), 1);
    EXPECT_EQ(nextFrameColour(219), 220);
    EXPECT_EQ(nextFrameColour(220), 1);
}

TEST(Measurements, ResetClearsTotalsAndRestoresRepeatCounts) {
    auto s = std::make_unique<PencasterState>();
    for (int i = 0; i < 6; ++i) {
        s->passTotals[i] = 7;
        s->repeatCounts[i] = 99;
    }
    s->results[7] = 3.0;
    s->frameCounts[1] = 12;
    s->framesPerCall = 4;
    s->linePixels = 5.0;
    s->elapsedTotal = 9.0;
    resetMeasurements(*s);
    // Repeat counts go back to these starting values, not to zero as the totals do.
    const int32_t repeats[6] = {1, 25, 3, 4, 50, 5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s->passTotals[i], 0);
        EXPECT_EQ(s->repeatCounts[i], repeats[i]);
    }
    for (double r : s->results) EXPECT_EQ(r, 0.0);
    EXPECT_EQ(s->frameCounts[1], 0);
    EXPECT_EQ(s->framesPerCall, 1);
    EXPECT_EQ(s->linePixels, 0.0);
    EXPECT_EQ(s->elapsedTotal, 0.0);
}

}  // namespace
}  // namespace pencaster
