/*
 * Computes what the timed tests draw and how fast they ran, with all working values kept in
 * FlitterdeckState, so the order of calls matters. resetForTest gives the common start, a set-up
 * function adds the test's geometry, and the afterWarmUp functions put back what the warm-up call
 * moved. During the loop calibrate adjusts passes, updateRates turns total and time into rates,
 * and the remaining functions supply the next colour, band, square or scroll window. Tests are
 * numbered from 0 here.
 */
#include "flitterdeck/measures.h"

#include <algorithm>

namespace flitterdeck {

double timeLimit(const FlitterdeckState& s, int t) { return t == 3 ? 2.0 : static_cast<double>(s.testSeconds); }

double callSeconds(int t) { return (t == 1 || t == 4) ? 0.5 : 1.0; }

double pixelsPerUnit(const FlitterdeckState& s, int t) {
    // Test 1 has factor 1 because its total is already a pixel count; test 0 needs setTileGeometry
    // to have run.
    switch (t) {
        case 0: return static_cast<double>(s.tileRows) * s.tilesAcross * 64 * 64;
        case 1: return 1.0;
        default: return static_cast<double>(s.screenWidth) * (s.screenHeight - kTopMargin);
    }
}

void resetForTest(FlitterdeckState& s) {
    s.total = 0;
    s.destRect = BlitRect{0, 0, s.systemSide, s.systemSide};
    s.srcRect = BlitRect{0, 0, 256, 256};
    s.scrollDown = true;
    s.checkerStart = true;
}

void setTileGeometry(FlitterdeckState& s) {
    s.srcRect = BlitRect{0, 0, 64, 64};
    s.destRect = BlitRect{64, 0, 128, 64};
    s.passes = 1;
    // Tiles come in whole pairs, centred by tileOffset: a width of 1366 gives 10 pairs, 20 tiles
    // and an offset of 43.
    s.tilesAcross = (s.screenWidth / 128) * 2;
    s.tileOffset = (s.screenWidth - s.tilesAcross * 64) / 2;
    s.tileRows = (s.screenHeight - kTopMargin) / 64;
}

void setUpStretch(FlitterdeckState& s) {
    // nextStretchPosition adds 50 before use, so the first square lands at 0.
    s.stretchOffset = -50;
    s.stretchLimit = 1;
    s.stretchStep = 1;
}

void afterStretchWarmUp(FlitterdeckState& s, double warmUpSecs) {
    // A warm-up of 0.012 seconds turns step 1 into 3; the guard keeps a quick call from reducing
    // the step to 0.
    if (warmUpSecs > 0.004) s.stretchStep = static_cast<int>(s.stretchStep * warmUpSecs / 0.004);
    s.total = 0;
    s.stretchOffset = -50;
    s.stretchLimit = s.screenHeight - 160;
}

void setUpFills(FlitterdeckState& s) {
    s.fillRect.left = 0;
    s.fillRect.right = s.screenWidth;
    s.bandHeight = (s.screenHeight - kTopMargin) / 8;
}

int systemSideFor(int screenWidth, int screenHeight) { return std::max(screenWidth, screenHeight); }

int scrollStepFor(int screenWidth, int screenHeight, int screenBits) {
    // Integer division: 1920 x 1080 at 32 bits gives 20, while 640 x 480 at 8 bits gives 0, which
    // the minimum raises to 1 so that the window still moves.
    const int step = ((screenWidth * screenHeight) / 100000 * screenBits) / 32;
    return std::max(step, 1);
}

void setUpScroll(FlitterdeckState& s) {
    s.srcRect.left = 0;
    s.srcRect.right = s.screenWidth;
    // The window is screenHeight - kTopMargin high, so at this top its bottom is exactly
    // systemSide.
    s.maxScrollTop = kTopMargin + s.systemSide - s.screenHeight;
    s.scrollTop = 0;
    s.scrollBottom = s.screenHeight - kTopMargin;
    s.scrollDown = true;
    s.scrollStep = scrollStepFor(s.screenWidth, s.screenHeight, s.screenBits);
}

void afterScrollWarmUp(FlitterdeckState& s) {
    s.total = 0;
    s.scrollTop = 0;
    s.scrollDown = true;
    s.scrollBottom = s.screenHeight - kTopMargin;
}

void calibrate(FlitterdeckState& s, int t, double secs, bool& calibrating) {
    if (!calibrating) return;
    if (secs < 0.001) {
        s.passes = s.passes > INT32_MAX / 10 ? INT32_MAX : s.passes * 10;
        return;
    }
    const double wanted = s.passes / secs * callSeconds(t);
    // 1000 passes in 0.02 seconds become 50000, or 25000 for tests 1 and 4. The limit is checked
    // before the cast because converting a double too large for int is undefined.
    s.passes = wanted >= INT32_MAX ? INT32_MAX : std::max(static_cast<int>(wanted), 1);
    calibrating = false;
}

void updateRates(FlitterdeckState& s, int t, double secs) {
    const bool hasFrameRate = t != 1;
    // Cleared first, so that a zero time or an empty picture leaves 0 and not the previous rate.
    s.currentRate = 0;
    if (hasFrameRate) s.frameRate[t] = 0;
    // A screen too small for the test's picture draws nothing: no pixels and
    // no frames, however many empty passes were counted.
    const double pixels = pixelsPerUnit(s, t);
    if (secs > 0 && pixels > 0) {
        if (hasFrameRate) s.frameRate[t] = s.total / secs;
        s.currentRate = pixels * s.total / secs / 1000000.0;
    }
}

FillLevels nextFillLevels(FlitterdeckState& s) {
    const FillLevels levels{s.colourHigh, s.colourLow};
    s.colourLow += s.colourStep;
    s.colourHigh -= s.colourStep;
    // Both levels are set to their ends together: low 250, high 5 and step 10 become 255, 0 and
    // step -10.
    if (s.colourLow > 255) {
        s.colourLow = 255;
        s.colourHigh = 0;
        s.colourStep = -s.colourStep;
    } else if (s.colourHigh > 255) {
        s.colourHigh = 255;
        s.colourLow = 0;
        s.colourStep = -s.colourStep;
    }
    s.paletteBase += 20;
    // With a base of at most 220 the highest index bandColour forms is 16 + 8 + 1 + 220 = 245,
    // inside the palette.
    if (s.paletteBase > 220) s.paletteBase = 0;
    return levels;
}

uint32_t bandColour(const FlitterdeckState& s, int n, FillLevels levels) {
    // Band 6 is binary 110, so i = 1, j = 1, k = 0: red takes the high level, green and blue the
    // low one.
    const int i = (n >> 2) & 1, j = (n >> 1) & 1, k = n & 1;
    if (s.screenBits == 8) return 0x01000000u + static_cast<uint32_t>(16 * k + 8 * j + i + s.paletteBase);
    auto level = [&](int which) { return static_cast<uint32_t>(which ? levels.low : levels.high); };
    return (level(k) << 16) + (level(j) << 8) + level(i);
}

BlitRect bandRect(const FlitterdeckState& s, int n) {
    int top = kTopMargin, bottom = std::min(kTopMargin + s.bandHeight, s.screenHeight);
    for (int b = 1; b <= n; ++b) {
        top += s.bandHeight;
        bottom = std::min(bottom + s.bandHeight, s.screenHeight);
    }
    return BlitRect{s.fillRect.left, top, s.fillRect.right, bottom};
}

void nextStretchPosition(FlitterdeckState& s) {
    s.destRect.top = kTopMargin;
    s.destRect.bottom = kTopMargin + 128;
    s.stretchOffset += 50;
    // On a 1024 x 768 screen the limit is 608 after warm-up, so offsets run 0 to 250; 300 exceeds
    // 286 and wraps to 0.
    if (s.stretchOffset > s.screenWidth - s.stretchLimit - 130) s.stretchOffset = 0;
    s.destRect.left = s.stretchOffset;
    s.destRect.right = s.stretchOffset + 128;
}

void advanceScroll(FlitterdeckState& s) {
    if (s.scrollDown) {
        s.scrollTop += s.scrollStep;
        s.scrollBottom += s.scrollStep;
        // A step past the end is undone, so the window stays put for one call while turning: with
        // step 20 and maximum 850 it stops at 840.
        if (s.scrollTop > s.maxScrollTop) {
            s.scrollTop -= s.scrollStep;
            s.scrollBottom -= s.scrollStep;
            s.scrollDown = false;
        }
    } else {
        s.scrollTop -= s.scrollStep;
        s.scrollBottom -= s.scrollStep;
        if (s.scrollTop < 1) {
            s.scrollDown = true;
            s.scrollTop = 0;
            s.scrollBottom = s.screenHeight - kTopMargin;
        }
    }
}

}  // namespace flitterdeck
