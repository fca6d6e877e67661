/*
 * Checks the arithmetic and texts of a run on a plain state record, with no window or drawing
 * device. The tests set the screen size and depth, call a set-up function, then step the state on
 * and compare it with numbers worked out by hand. The functions share that state, so order
 * matters: a set-up must follow the screen size it is to use, and each step starts from what the
 * previous one left. Screens too narrow for tiles, spans of zero seconds and the turning points of
 * sweeps are covered as well as ordinary cases.
 */
#include "flitterdeck/measures.h"

#include <gtest/gtest.h>

#include <vector>

#include "flitterdeck/texts.h"

namespace flitterdeck {
namespace {

// Refreshes the surface side and the test names along with the screen facts, so one state can
// serve several screens in a test. Tile counts are not set here, so setTileGeometry has to be
// called again after a change of size.
void setScreen(FlitterdeckState& s, int w, int h, int bits) {
    s.screenWidth = w;
    s.screenHeight = h;
    s.screenBits = bits;
    s.systemSide = systemSideFor(w, h);
    fillTestNames(s);
}

TEST(Geometry, TilesAt1024x768) {
    FlitterdeckState s;
    setScreen(s, 1024, 768, 32);
    resetForTest(s);
    setTileGeometry(s);
    // The top 30 rows are kept free of tiles: (768 - 30) / 64 leaves 11 whole rows.
    EXPECT_EQ(s.tileRows, 11);
    EXPECT_EQ(s.tilesAcross, 16);
    EXPECT_EQ(s.tileOffset, 0);
    // One pass covers 11 rows of 16 tiles, each 64 x 64 = 4096 pixels.
    EXPECT_DOUBLE_EQ(pixelsPerUnit(s, 0), 11.0 * 16 * 4096);

    setScreen(s, 1000, 700, 32);
    setTileGeometry(s);
    // 1000 / 64 would give 15 whole tiles, but the count is kept even, so 14 fit. They take 896
    // pixels, and half of the remaining 104 makes the offset 52.
    EXPECT_EQ(s.tilesAcross, 14);
    EXPECT_EQ(s.tileOffset, (1000 - 14 * 64) / 2);

    setScreen(s, 127, 400, 32);
    setTileGeometry(s);
    // One 64-pixel tile would fit in 127, but rounding down to an even count gives none. Code that
    // divides or multiplies by the pixels of a pass must therefore cope with zero.
    EXPECT_EQ(s.tilesAcross, 0);
    EXPECT_DOUBLE_EQ(pixelsPerUnit(s, 0), 0.0);
}

TEST(Geometry, StretchSquareMovesRightAndWraps) {
    FlitterdeckState s;
    setScreen(s, 1024, 768, 32);
    setUpStretch(s);
    afterStretchWarmUp(s, 0.001);  // a fast warm-up keeps the step
    EXPECT_EQ(s.stretchStep, 1);
    EXPECT_EQ(s.stretchLimit, 608);
    std::vector<int> offsets;
    for (int call = 0; call < 8; ++call) {
        nextStretchPosition(s);
        offsets.push_back(s.stretchOffset);
        EXPECT_EQ(s.destRect.top, 30);
        EXPECT_EQ(s.destRect.bottom, 158);
        EXPECT_EQ(s.destRect.right - s.destRect.left, 128);
    }
    // The first call gives offset 0 rather than one step, and the call after 250 starts again at
    // 0. The square keeps its 128 x 128 size throughout.
    EXPECT_EQ(offsets, (std::vector<int>{0, 50, 100, 150, 200, 250, 0, 50}));

    setUpStretch(s);
    afterStretchWarmUp(s, 0.0123);  // a slow warm-up makes bigger steps
    EXPECT_EQ(s.stretchStep, 3);
}

TEST(Geometry, FillBandsAndScrollWindow) {
    FlitterdeckState s;
    setScreen(s, 1024, 768, 32);
    setUpFills(s);
    // (768 - 30) / 8 is 92.25, rounded down to 92, so the eight bands end at 766 and the last two
    // rows stay unfilled.
    EXPECT_EQ(s.bandHeight, 92);
    const BlitRect first = bandRect(s, 0), last = bandRect(s, 7);
    EXPECT_EQ(first.top, 30);
    EXPECT_EQ(first.bottom, 122);
    EXPECT_EQ(last.top, 30 + 7 * 92);
    EXPECT_EQ(last.bottom, 30 + 8 * 92);
    EXPECT_EQ(last.right, 1024);

    setUpScroll(s);
    // The surface is 1024 high and the window shows 738 rows of it, which leaves 1024 - 738 = 286.
    EXPECT_EQ(s.maxScrollTop, 286);
    EXPECT_EQ(s.scrollStep, 7);
    EXPECT_EQ(scrollStepFor(1024, 768, 8), 1);
    EXPECT_EQ(scrollStepFor(320, 200, 8), 1);  // never below one
    // Down to the last top not past maxScrollTop, then back up to 0.
    int highest = 0, steps = 0;
    // The step limit ends the loop if the direction never changes.
    while (s.scrollDown && steps < 1000) {
        highest = std::max(highest, s.scrollTop);
        EXPECT_EQ(s.scrollBottom - s.scrollTop, 738);
        advanceScroll(s);
        ++steps;
    }
    // Steps of 7 reach 280, and 287 would pass 286. The call that turns the direction leaves the
    // top where it is, so 280 is seen both before and after the turn.
    EXPECT_EQ(highest, 280);
    EXPECT_EQ(s.scrollTop, 280);
    while (!s.scrollDown) advanceScroll(s);
    EXPECT_EQ(s.scrollTop, 0);
    EXPECT_EQ(s.scrollBottom, 738);
}

// On every monitor shape the scroll window stays inside the square surface
// over the whole sweep, down and back up, and moves; landscape and square
// screens keep a square of their width.
TEST(Geometry, ScrollWindowFitsTheSurfaceOnEveryShape) {
    struct Shape {
        int w, h, side, maxTop;
    };
    // The side is the larger of width and height. Where height decides, the room to scroll is just
    // the 30-row margin: for 640x1024, 1024 - (1024 - 30) = 30.
    for (const Shape& shape : {Shape{1024, 768, 1024, 286}, Shape{1920, 1080, 1920, 870}, Shape{800, 800, 800, 30},
                               Shape{1000, 1020, 1020, 30}, Shape{1000, 1080, 1080, 30}, Shape{640, 1024, 1024, 30},
                               Shape{768, 1366, 1366, 30}}) {
        SCOPED_TRACE(testing::Message() << shape.w << "x" << shape.h);
        FlitterdeckState s;
        setScreen(s, shape.w, shape.h, 32);
        EXPECT_EQ(s.systemSide, shape.side);
        resetForTest(s);
        setUpScroll(s);
        EXPECT_EQ(s.maxScrollTop, shape.maxTop);
        EXPECT_LE(s.srcRect.right, s.systemSide);
        int highest = 0, turns = 0;
        for (int step = 0; step < 10000 && turns < 2; ++step) {
            ASSERT_GE(s.scrollTop, 0);
            ASSERT_LE(s.scrollBottom, s.systemSide);
            ASSERT_EQ(s.scrollBottom - s.scrollTop, shape.h - kTopMargin);
            highest = std::max(highest, s.scrollTop);
            const bool down = s.scrollDown;
            advanceScroll(s);
            // Adds one whenever the direction flips, so two turns mean a full sweep down and back
            // up.
            turns += s.scrollDown != down;
        }
        EXPECT_EQ(turns, 2) << "down and back up";
        EXPECT_GT(highest, 0);
    }
}

TEST(Calibration, GrowsTenfoldUntilAMillisecondThenAimsAtTheCallLength) {
    FlitterdeckState s;
    s.passes = 1;
    bool calibrating = true;
    std::vector<int> seen;
    for (double secs : {0.0001, 0.0002, 0.0004}) {
        calibrate(s, 0, secs, calibrating);
        seen.push_back(s.passes);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 100, 1000}));
    // 4 ms is long enough to measure, so the count is scaled to a call of one second: 1000 / 0.004
    // = 250000. The flag is cleared, and later timings leave the count alone.
    calibrate(s, 0, 0.004, calibrating);  // 1000 passes in 4 ms
    EXPECT_FALSE(calibrating);
    EXPECT_EQ(s.passes, 250000);
    calibrate(s, 0, 5.0, calibrating);  // calibration is over
    EXPECT_EQ(s.passes, 250000);

    s.passes = 10;
    calibrating = true;
    calibrate(s, 1, 0.01, calibrating);  // half-second calls
    // 10 passes in 10 ms is 1 ms a pass, so half a second takes 500.
    EXPECT_EQ(s.passes, 500);
    s.passes = 1;
    calibrating = true;
    // One pass already takes 3 seconds; scaling down would round to zero passes, and the loop
    // would do no work.
    calibrate(s, 4, 3.0, calibrating);  // never below one pass
    EXPECT_EQ(s.passes, 1);
}

TEST(Rates, PixelAndFrameRates) {
    FlitterdeckState s;
    setScreen(s, 1024, 768, 32);
    setTileGeometry(s);
    s.total = 100;
    updateRates(s, 0, 2.0);
    // For test 0 the total counts passes: 100 in 2 seconds is 50 frames a second, or about 36.04
    // million pixels a second.
    EXPECT_DOUBLE_EQ(s.frameRate[0], 50.0);
    EXPECT_DOUBLE_EQ(s.currentRate, 50.0 * 11 * 16 * 4096 / 1e6);
    s.total = 3e8;
    updateRates(s, 1, 1.5);
    // Here the total is already in pixels: 3e8 / 1.5 seconds is 200 million a second, and no frame
    // rate is set.
    EXPECT_DOUBLE_EQ(s.currentRate, 200.0);
    EXPECT_DOUBLE_EQ(s.frameRate[1], 0.0);
    s.total = 120;
    updateRates(s, 3, 2.0);
    EXPECT_DOUBLE_EQ(s.frameRate[3], 60.0);
    // For test 3 the total counts frames, each filling 1024 x 738 pixels below the margin.
    EXPECT_DOUBLE_EQ(s.currentRate, 60.0 * 1024 * 738 / 1e6);
    // A span of zero seconds gives zero rates instead of a division by zero.
    updateRates(s, 3, 0.0);
    EXPECT_DOUBLE_EQ(s.frameRate[3], 0.0);
    EXPECT_DOUBLE_EQ(s.currentRate, 0.0);
    setScreen(s, 127, 400, 32);  // no tiles: empty passes are no frames
    setTileGeometry(s);
    s.total = 1e9;
    updateRates(s, 0, 1.0);
    EXPECT_DOUBLE_EQ(s.frameRate[0], 0.0);
    EXPECT_DOUBLE_EQ(s.currentRate, 0.0);
    EXPECT_DOUBLE_EQ(timeLimit(s, 3), 2.0);
    s.testSeconds = 900;
    // Test 3 keeps its two seconds whatever length is asked for; test 2 follows the setting.
    EXPECT_DOUBLE_EQ(timeLimit(s, 3), 2.0);
    EXPECT_DOUBLE_EQ(timeLimit(s, 2), 900.0);
}

TEST(Fills, LevelsSweepAndTurnBack) {
    FlitterdeckState s;
    setScreen(s, 1024, 768, 32);
    std::vector<FillLevels> levels;
    std::vector<int> bases;
    for (int call = 0; call < 30; ++call) {
        levels.push_back(nextFillLevels(s));
        bases.push_back(s.paletteBase);
        EXPECT_EQ(levels.back().high + levels.back().low, 255);
    }
    EXPECT_EQ(levels[0].high, 255);
    EXPECT_EQ(levels[0].low, 0);
    EXPECT_EQ(levels[1].high, 245);
    EXPECT_EQ(levels[25].high, 5);
    // High falls by 10 a call from 255, reaching 5 at index 25. The next step would give -5, so it
    // stops at 0 and low stays within 255.
    EXPECT_EQ(levels[26].high, 0);  // clamped at the turn
    EXPECT_EQ(levels[26].low, 255);
    EXPECT_EQ(levels[27].high, 10);  // and back the other way
    // The base wraps to 0 instead of reaching 240. Bands add up to 25 to it, so 220 gives at most
    // entry 245, while 240 would run past 255.
    EXPECT_EQ(std::vector<int>(bases.begin(), bases.begin() + 13),
              (std::vector<int>{20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 0, 20}));
}

TEST(Fills, BandColoursAtTrueColourAndEightBits) {
    FlitterdeckState s;
    setScreen(s, 1024, 768, 32);
    const FillLevels levels{200, 55};
    // n = 4i + 2j + k: red from k, green from j, blue from i.
    EXPECT_EQ(bandColour(s, 0, levels), 0x00C8C8C8u);
    EXPECT_EQ(bandColour(s, 1, levels), 0x0037C8C8u);
    EXPECT_EQ(bandColour(s, 2, levels), 0x00C837C8u);
    EXPECT_EQ(bandColour(s, 4, levels), 0x00C8C837u);
    EXPECT_EQ(bandColour(s, 7, levels), 0x00373737u);
    setScreen(s, 1024, 768, 8);
    s.paletteBase = 40;
    // At 8 bits the levels play no part: the value is the base plus 16 for k, 8 for j and 1 for i.
    // Band 7 has all three, so 40 + 25 = 65.
    EXPECT_EQ(bandColour(s, 0, levels), 0x01000000u + 40);
    EXPECT_EQ(bandColour(s, 1, levels), 0x01000000u + 56);
    EXPECT_EQ(bandColour(s, 2, levels), 0x01000000u + 48);
    EXPECT_EQ(bandColour(s, 4, levels), 0x01000000u + 41);
    EXPECT_EQ(bandColour(s, 7, levels), 0x01000000u + 65);
}

TEST(Texts, StatusLinesAndFailureTexts) {
    FlitterdeckState s;
    setScreen(s, 1024, 768, 32);
    s.currentRate = 123.46;
    formatStatus(s, 0, 1.31);
    // The comparison includes the trailing blanks, whose number differs between tests, so a change
    // of wording or padding shows up here.
    EXPECT_EQ(std::string(s.statusText),
              "1024x768x32 bits BltFast VRAM     123.5M Pixels Per Sec   1.3 Secs" + std::string(24, ' '));
    formatStatus(s, 1, 3.0);
    EXPECT_EQ(std::string(s.statusText),
              "1024x768x32 bits Blt Stretch      123.5M Pixels Per Sec   3.0 Secs" + std::string(32, ' '));
    // Test 3 reports its stored frame rate, not the current pixel rate; 59.96 is rounded to 60.0.
    s.frameRate[3] = 59.96;
    formatStatus(s, 3, 2.0);
    EXPECT_EQ(std::string(s.statusText),
              "Blt VSYNCH        60.0 Frames Per Second   2.0 Seconds" + std::string(33, ' '));
    EXPECT_EQ(preparationText(s, 4), "1024x768x32 bits Blt CPU RAM  " + std::string(57, ' '));
    EXPECT_EQ(startingText(s), "Test Starting 1024x768x32 bits" + std::string(60, ' '));

    EXPECT_EQ(cooperativeLevelFailure(platform::DDERR_INVALIDPARAMS), "SetCooperativeLevel FAILED DDERR_INVALIDPARAMS ");
    EXPECT_EQ(cooperativeLevelFailure(platform::DDERR_HWNDALREADYSET), "SetCooperativeLevel FAILED DDERR_HWNDALREADYSET");
    // A code without a text of its own gives the bare message.
    EXPECT_EQ(cooperativeLevelFailure(0x80004005), "SetCooperativeLevel FAILED");
    // The size named follows from the depth alone, one megabyte for each byte of a pixel: 24 / 8 =
    // 3.
    EXPECT_EQ(systemMemoryFailure(8), "Creating system memory bitmap FAILED at 1 MB");
    EXPECT_EQ(systemMemoryFailure(16), "Creating system memory bitmap FAILED at 2 MB");
    EXPECT_EQ(systemMemoryFailure(24), "Creating system memory bitmap FAILED at 3 MB");
    EXPECT_EQ(systemMemoryFailure(32), "Creating system memory bitmap FAILED at 4 MB");
    s.notShownTest = 5;
    s.notShownFault = support::ViewFault::hidden;
    EXPECT_EQ(notShownTextOf(s), "The window was hidden during test 5; the rates are not valid");
    // The extra one is for the terminating null, so the message fits errorText uncut.
    EXPECT_LT(notShownTextOf(s).size() + 1, sizeof s.errorText);

    std::snprintf(s.commandText, sizeof s.commandText, "SECS 3");
    EXPECT_EQ(confirmText(s),
              "Command: SECS 3\n\nTest at 1024 x 768 x 32 bits\n\nAt end, results should be\nin file VideoLog.txt\n\n"
              "Press OK to run");
}

}  // namespace
}  // namespace flitterdeck
