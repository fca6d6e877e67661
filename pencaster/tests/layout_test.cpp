/*
 * Pins the screen geometry, random tables, palette and start figure to worked-out numbers. Most
 * tests lay out a fresh PencasterState for a given screen and compare its rectangles, text places
 * and tables with literal figures. For other screen sizes, drawnBoxes turns a state into the
 * rectangles the display covers and overlaps names the pairs that collide. That check ties the two
 * layout functions together: setScreenLayout must equal designScreenLayout where the designed
 * boxes are already apart, and must separate them where they are not.
 */
#include "pencaster/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/crt_rand.h"

namespace pencaster {
namespace {

TEST(CrtRand, MatchesTheRuntimeSequence) {
    support::CrtRand r;  // unseeded: as after srand(1)
    // From seed 1 the first state is 214013 + 2531011 = 2745024, and shifting it right by 16 bits
    // gives 41.
    EXPECT_EQ(r.rand(), 41);
    EXPECT_EQ(r.rand(), 18467);
    EXPECT_EQ(r.rand(), 6334);
    EXPECT_EQ(r.rand(), 26500);
    r.srand(1);
    EXPECT_EQ(r.rand(), 41);
    r.srand(0xFFFFFFFFu);  // wraps modulo 2^32
    // The seed acts as -1 modulo 2^32, so the next state is 2531011 - 214013 = 2316998 and the
    // value is 35. Unsigned arithmetic is required here, since signed overflow would be undefined.
    const uint32_t next = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(r.rand(), static_cast<int>((next >> 16) & 0x7FFF));
}

// The screen the layout figures below are worked out for.
class Layout1024 : public testing::Test {
protected:
    // Runs before each test of the fixture, so a test that fills tables or the palette cannot
    // affect another.
    void SetUp() override {
        s = std::make_unique<PencasterState>();
        setScreenLayout(*s, 1024, 768, 32);
    }
    std::unique_ptr<PencasterState> s;
};

TEST_F(Layout1024, BordersSizesAndPanels) {
    EXPECT_EQ(s->topBorder, 96);
    EXPECT_EQ(s->leftBorder, 51);
    EXPECT_EQ(s->ellipseSize, 22);
    EXPECT_EQ(s->halfPanelWidth, 114);
    EXPECT_STREQ(s->resolutionText, "1024 x 768, 32 bits/pixel            ");
    // The corner panels start 14 pixels inside the borders, at 51 + 14 = 65 and 96 + 14 = 110, and
    // mirror each other: the right edge is 1024 - 65 = 959, the lowest 768 - 110 = 658.
    EXPECT_EQ(s->topLeftPanel, (Rect{65, 110, 293, 274}));
    EXPECT_EQ(s->bottomLeftPanel, (Rect{65, 494, 293, 658}));
    EXPECT_EQ(s->topRightPanel, (Rect{731, 110, 959, 274}));
    EXPECT_EQ(s->bottomRightPanel, (Rect{731, 494, 959, 658}));
    EXPECT_EQ(s->topCentrePanel, (Rect{398, 110, 626, 274}));
    // Ten columns and eight rows of 22-pixel ellipses, less 2 pixels each way, give 218 x 174.
    EXPECT_EQ(s->ellipsePanel, (Rect{403, 485, 621, 659}));
    EXPECT_EQ(s->colourBand, (Rect{65, 336, 959, 418}));
    EXPECT_EQ(s->resolutionRect, (Rect{374, 48, 650, 86}));
    EXPECT_EQ(s->resolutionLeft, 374);
    EXPECT_EQ(cornerPictureSize(*s), (Size{228, 164}));
    // Every corner panel is the size of the corner picture.
    for (const Rect* r : {&s->topLeftPanel, &s->bottomLeftPanel, &s->topRightPanel, &s->bottomRightPanel}) {
        EXPECT_EQ(r->right - r->left, 228);
        EXPECT_EQ(r->bottom - r->top, 164);
    }
}

TEST_F(Layout1024, PanelFramesAndLabelPlaces) {
    const auto panels = framedPanels(*s);
    // Compares addresses, not values: framedPanels points into the state. The order matters to
    // drawnBoxes, which pairs these entries with names by index.
    EXPECT_EQ(panels[0], &s->topLeftPanel);
    EXPECT_EQ(panels[4], &s->ellipsePanel);
    EXPECT_EQ(panels[5], &s->topCentrePanel);
    EXPECT_EQ(panels[6], &s->colourBand);
    // Ring i lies 12 - i pixels outside the panel, so ring 0 is the outermost and ring 11 touches
    // the panel at a distance of 1. Both colours below fit 180 + 4 * i.
    EXPECT_EQ(panelFrame(s->topLeftPanel, 0), (Rect{53, 98, 305, 286}));
    EXPECT_EQ(panelFrame(s->topLeftPanel, 11), (Rect{64, 109, 294, 275}));
    EXPECT_EQ(frameColour(0), 180);
    EXPECT_EQ(frameColour(11), 224);

    // Labels start at the left edge of the panel's outer frame, such as 65 - 12 = 53. Those below
    // a panel sit 3 pixels under the frame, 274 + 12 + 3 = 289; those above start 18 pixels over
    // it, 494 - 12 - 18 = 464.
    struct Expect { int test, x, y, count; };
    for (const Expect e : {Expect{1, 53, 289, 24}, Expect{2, 391, 455, 24}, Expect{3, 53, 464, 24},
                           Expect{4, 719, 289, 25}, Expect{5, 719, 464, 24}, Expect{6, 386, 289, 24}}) {
        const LabelPlace p = labelPlace(*s, e.test);
        EXPECT_EQ(p.x, e.x) << "label " << e.test;
        EXPECT_EQ(p.y, e.y) << "label " << e.test;
        EXPECT_EQ(p.count, e.count) << "label " << e.test;
    }
    const LabelPlace status = statusPlace(*s);
    EXPECT_EQ(status.x, 51);
    EXPECT_EQ(status.y, 48);
    EXPECT_EQ(status.count, 24);
}

struct ScreenCase {
    int width, height, bits;
    Rect resolutionRect;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.width << 'x' << c.height << 'x' << c.bits; }

class ResolutionBox : public testing::TestWithParam<ScreenCase> {};

TEST_P(ResolutionBox, WidensForNarrowScreensAndDeepPixels) {
    const ScreenCase& c = GetParam();
    auto s = std::make_unique<PencasterState>();
    // Calls the designed layout directly, so the adjustments setScreenLayout makes against
    // overlaps cannot alter the box. At 640 wide, going from 4 to 8 bits moves each side out by
    // 30: 257 to 227 and 413 to 443.
    designScreenLayout(*s, c.width, c.height, c.bits);
    EXPECT_EQ(s->resolutionRect, c.resolutionRect);
    EXPECT_EQ(s->resolutionLeft, c.resolutionRect.left);
}

INSTANTIATE_TEST_SUITE_P(Screens, ResolutionBox,
                         testing::Values(ScreenCase{1024, 768, 32, {374, 48, 650, 86}},
                                         // 800 wide: no widening for the width
                                         ScreenCase{800, 600, 8, {292, 37, 508, 65}},
                                         // 640 wide: 30 for the width and 30 for the depth
                                         ScreenCase{640, 480, 8, {227, 30, 443, 50}},
                                         // 7 bits or fewer: only the width counts
                                         ScreenCase{640, 480, 4, {257, 30, 413, 50}}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             const ScreenCase& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                                    std::to_string(c.bits);
                         });

// What the panel display covers, box by box: each panel with its frame,
// the status line, the resolution text as far as its box lets it show, and
// the six labels, with the font's cell of 9 x 15 pixels.
struct DrawnBox {
    std::string name;
    Rect box;
};

// Builds 15 boxes: seven frames, the status line, the resolution text and six labels. Right and
// bottom edges are exclusive, which overlaps relies on.
std::vector<DrawnBox> drawnBoxes(const PencasterState& s) {
    constexpr int kCellW = 9, kCellH = 15;
    std::vector<DrawnBox> boxes;
    const char* panelNames[7] = {"top left", "bottom left", "top right", "bottom right",
                                 "ellipses", "top centre", "colour band"};
    const auto panels = framedPanels(s);
    // Uses ring 0, the outermost, because the frame reaches 12 pixels beyond the panel on each
    // side.
    for (int i = 0; i < 7; ++i) boxes.push_back({panelNames[i], panelFrame(*panels[i], 0)});
    auto text = [&](const std::string& name, const LabelPlace& p) {
        // Takes the full character count of the place, not the length of a particular text: 24
        // characters reserve 216 pixels.
        boxes.push_back({name, Rect{p.x, p.y, p.x + p.count * kCellW, p.y + kCellH}});
    };
    text("status line", statusPlace(s));
    const Rect& r = s.resolutionRect;
    const int y = s.topBorder / 2;
    // Clipped to its box, so text that would run past the right edge cannot count as an overlap.
    // At 1024 x 768 the 30 cells end at 374 + 270 = 644, inside the edge at 650.
    boxes.push_back({"resolution text", Rect{s.resolutionLeft, y, std::min(r.right, s.resolutionLeft + 30 * kCellW),
                                             std::min(r.bottom, y + kCellH)}});
    for (int n = 1; n <= 6; ++n) text("label " + std::to_string(n), labelPlace(s, n));
    return boxes;
}

// Compares each pair once and returns the names of those that collide, or an empty string.
// Returning text rather than a flag lets a failed expectation show which boxes are involved.
std::string overlaps(const PencasterState& s) {
    const auto boxes = drawnBoxes(s);
    std::string found;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Rect &a = boxes[i].box, &b = boxes[j].box;
            // The comparisons are strict, so boxes that merely share an edge do not count as
            // overlapping.
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                found += boxes[i].name + " / " + boxes[j].name + "; ";
        }
    return found;
}

struct TallScreen {
    int width, height;
};

class TallLayout : public testing::TestWithParam<TallScreen> {};

// On a portrait monitor the layout keeps every box clear of the others and
// the resolution text whole, inside the screen.
TEST_P(TallLayout, BoxesStayApartAndTheResolutionTextWhole) {
    const TallScreen& c = GetParam();
    auto s = std::make_unique<PencasterState>();
    setScreenLayout(*s, c.width, c.height, 32);
    EXPECT_EQ(overlaps(*s), "");
    std::string shown = s->resolutionText;
    // The text is padded with blanks, which would otherwise count towards its width. If it held
    // nothing but blanks, npos + 1 wraps to 0 and the whole string is erased.
    shown.erase(shown.find_last_not_of(' ') + 1);
    const Rect& r = s->resolutionRect;
    EXPECT_EQ(r.left, s->resolutionLeft);
    // drawnBoxes clips the resolution text, so a truncated text would pass the overlap check; this
    // catches it. At 640 x 1024 the 25 characters end at 248 + 225 = 473, within 528.
    EXPECT_LE(s->resolutionLeft + static_cast<int>(shown.size()) * 9, r.right) << shown;
    EXPECT_LE(r.right, c.width);
    EXPECT_LE(s->topBorder / 2 + 15, r.bottom);
    for (const Rect* panel : framedPanels(*s)) {
        const Rect f = panelFrame(*panel, 0);
        EXPECT_TRUE(f.left >= 0 && f.top >= 0 && f.right <= c.width && f.bottom <= c.height);
    }
    // Shrinking is one way to remove overlaps, and the check for them does not by itself demand
    // that the ellipses keep a size.
    EXPECT_GT(s->ellipseSize, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, TallLayout,
                         testing::Values(TallScreen{640, 1024}, TallScreen{1000, 1080}, TallScreen{600, 800},
                                         TallScreen{768, 1024}, TallScreen{800, 1280}, TallScreen{1080, 1920},
                                         TallScreen{1200, 1920}, TallScreen{1440, 2560}),
                         [](const testing::TestParamInfo<TallScreen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Where nothing overlaps, the layout is the designed one to the pixel.
TEST(WideLayout, KeepsTheDesignedLayoutWhereNothingOverlaps) {
    struct Screen { int width, height, bits; };
    for (const Screen c : {Screen{800, 600, 32}, Screen{800, 600, 8}, Screen{1024, 768, 32}, Screen{1024, 768, 16},
                           Screen{1152, 864, 32}, Screen{1280, 720, 32}, Screen{1280, 800, 32},
                           Screen{1280, 1024, 32}, Screen{1366, 768, 32}, Screen{1600, 1200, 32},
                           Screen{1920, 1080, 32}, Screen{1920, 1200, 32}, Screen{2560, 1440, 32},
                           Screen{3840, 2160, 32}}) {
        auto designed = std::make_unique<PencasterState>();
        designScreenLayout(*designed, c.width, c.height, c.bits);
        // The comparison below makes sense only if the designed layout needs no correction. A
        // failure ends the whole test, so the screens after it are not tried.
        ASSERT_EQ(overlaps(*designed), "") << c.width << "x" << c.height;
        auto s = std::make_unique<PencasterState>();
        setScreenLayout(*s, c.width, c.height, c.bits);
        const std::string at = std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits);
        EXPECT_EQ(s->ellipseSize, designed->ellipseSize) << at;
        EXPECT_EQ(s->resolutionLeft, designed->resolutionLeft) << at;
        const auto a = framedPanels(*s), b = framedPanels(*designed);
        // Dereferences both sides, since the pointers lead into two different states and would
        // differ even for equal panels.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(*a[i], *b[i]) << at << " panel " << i;
        EXPECT_EQ(s->resolutionRect, designed->resolutionRect) << at;
        for (int n = 1; n <= 6; ++n) EXPECT_EQ(s->labelShift[n], 0) << at << " label " << n;
    }
}

TEST(TallLayout640x1024, ShrinksTheEllipsesAndMovesTheTextsThatOverlap) {
    auto s = std::make_unique<PencasterState>();
    designScreenLayout(*s, 640, 1024, 32);
    EXPECT_NE(overlaps(*s), "");  // the designed layout does overlap here
    // Lays out the same state a second time, so the figures below also require that nothing left
    // by the first layout shows through.
    setScreenLayout(*s, 640, 1024, 32);
    // The ellipses shrink from 30 to 23 pixels; their panel fits between
    // the bottom corners' frames, which end at 190 and start at 450.
    EXPECT_EQ(s->ellipseSize, 23);
    // At 23 pixels the panel is 10 * 23 - 2 = 228 wide and its frame spans 194 to 446. At 24 a
    // centred panel would be 238 wide and its frame would span 189 to 451, running into both
    // corner frames.
    EXPECT_EQ(s->ellipsePanel, (Rect{206, 701, 434, 883}));
    // The resolution text starts after the 24 cells of the status line at
    // 32; the box keeps its right edge, which holds the text.
    EXPECT_EQ(s->resolutionRect, (Rect{248, 64, 528, 118}));
    // The status line ends at 32 + 24 * 9 = 248, and the text may start right there because
    // touching edges do not overlap.
    EXPECT_EQ(s->resolutionLeft, 248);
    // The centre label goes a line down, clear of the corner labels it
    // overlapped; the others keep their places.
    const int shifts[7] = {0, 0, 0, 0, 0, 0, 17};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(s->labelShift[n], shifts[n]) << "label " << n;
    EXPECT_EQ(s->topLeftPanel, (Rect{46, 142, 178, 370}));
    EXPECT_EQ(s->colourBand, (Rect{46, 448, 594, 562}));
}

TEST_F(Layout1024, RandomTablesFollowTheGeneratorInCallOrder) {
    // Needs the layout first, because the line coordinates are scaled to the screen size.
    fillRandomTables(*s);
    // The generator written out here: x = x * 214013 + 2531011 mod 2^32,
    // value bits 16..30. Scaling by a power of two is exact, so the tables
    // are integer quotients.
    uint32_t x = 123;
    auto next = [&x]() {
        x = x * 214013u + 2531011u;
        return static_cast<int64_t>((x >> 16) & 0x7FFF);
    };
    for (int i = 0; i < kColourTableSize; ++i) {
        // Gives colours from 1 to 220. ASSERT stops at the first mismatch, as one missing or extra
        // draw would put the following entries out of step too.
        ASSERT_EQ(s->colourTable[i], 1 + next() * 220 / 32768) << "colourTable[" << i << "]";
    }
    for (int i = 0; i < kLineCount; ++i) {
        // The draws alternate, x before y for each point, after the colour table is complete.
        // Filling one array and then the other would give different lines. The ranges are 0 to
        // 1023 and 10 to 767.
        ASSERT_EQ(s->lineX[i], next() * 1024 / 32768) << "lineX[" << i << "]";
        ASSERT_EQ(s->lineY[i], 10 + next() * 758 / 32768) << "lineY[" << i << "]";
    }
}

TEST_F(Layout1024, PaletteHasFixedColoursOverTheCube) {
    buildProgramPalette(*s);
    static constexpr int kFixed[16][3] = {
        {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
        {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255}};
    for (int i = 0; i < 16; ++i) {
        const PaletteEntry& e = s->programPalette[i];
        EXPECT_EQ(e.red, kFixed[i][0]) << i;
        EXPECT_EQ(e.green, kFixed[i][1]) << i;
        EXPECT_EQ(e.blue, kFixed[i][2]) << i;
    }
    struct Cube { int index, red, green, blue; };
    // The samples fit index = 32 * r + 4 * g + b, with red and green in steps of 36 and blue in
    // steps of 85. Index 181 is 160 + 20 + 1, so r = 5, g = 5, b = 1 and the colour is 180, 180,
    // 85. The fixed colours replace the cube's first 16 entries.
    for (const Cube c : {Cube{16, 0, 144, 0}, Cube{100, 108, 36, 0}, Cube{181, 180, 180, 85},
                         Cube{227, 252, 0, 255}, Cube{255, 252, 252, 255}}) {
        const PaletteEntry& e = s->programPalette[c.index];
        EXPECT_EQ(e.red, c.red) << c.index;
        EXPECT_EQ(e.green, c.green) << c.index;
        EXPECT_EQ(e.blue, c.blue) << c.index;
    }
    for (const PaletteEntry& e : s->programPalette) EXPECT_EQ(e.flags, 1);
    EXPECT_EQ(s->paletteCount, 256);
}

TEST_F(Layout1024, StartFigureShapesAndColours) {
    const auto steps = startFigureSteps(*s);
    // Must hold before steps[165] and the colour samples are indexed, hence ASSERT.
    ASSERT_EQ(steps.size(), 166u);
    EXPECT_EQ(steps[0].wideRect, (Rect{145, 96, 146, 97}));
    EXPECT_EQ(steps[0].ellipse, (Rect{105, 96, 106, 97}));
    EXPECT_EQ(steps[0].narrowRect, (Rect{67, 96, 69, 97}));
    EXPECT_EQ(steps[165].k, 165);
    // Both ends fit the same rule: at step k the top is 96 + k, and the left edges move by 3k, 2k
    // and k. Here 145 + 495 = 640, 105 + 330 = 435 and 67 + 165 = 232. Sizes grow by k / 2, so the
    // first two shapes are 1 + 82 = 83 wide and the narrow one 84.
    EXPECT_EQ(steps[165].wideRect, (Rect{640, 261, 723, 344}));
    EXPECT_EQ(steps[165].ellipse, (Rect{435, 261, 518, 344}));
    EXPECT_EQ(steps[165].narrowRect, (Rect{232, 261, 316, 344}));

    // 0, 2, ... 14, then 16 jumps to 170 and steps by 3 up to 218; past 220
    // it starts again at 1 with step 1, and 16 jumps to 170 again.
    struct Colour { int k, m; };
    // The samples sit on both sides of each jump: step 24 reaches 170 + 16 * 3 = 218, and the next
    // would be 221, so step 25 restarts at 1.
    for (const Colour c : {Colour{0, 0}, Colour{1, 2}, Colour{7, 14}, Colour{8, 170}, Colour{9, 173},
                           Colour{24, 218}, Colour{25, 1}, Colour{26, 2}, Colour{39, 15}, Colour{40, 170},
                           Colour{57, 1}}) {
        EXPECT_EQ(steps[c.k].colour, c.m) << "k = " << c.k;
    }

    // The count is (2W)/11 less 20, so a width of 1024 gives 186 - 20 = 166, the size checked
    // above.
    EXPECT_EQ(startFigureStepCount(110), 0);  // (2W)/11 = 20: no figure
    EXPECT_EQ(startFigureStepCount(116), 1);  // (2W)/11 = 21
}

TEST_F(Layout1024, StartOutlinesAndCopyPlaces) {
    EXPECT_EQ(startOutline(*s, 0), (Rect{51, 402, 307, 594}));
    // Outline i lies i pixels further in on each side than outline 0.
    EXPECT_EQ(startOutline(*s, 11), (Rect{62, 413, 296, 583}));
    EXPECT_EQ(startPictureOrigin(*s), (Point{63, 96}));
    // A corner picture of 228 x 164 placed here ends at (293, 580), which leaves 3 pixels to
    // outline 11 on each side.
    EXPECT_EQ(startCopyTarget(*s), (Point{65, 416}));
}

}  // namespace
}  // namespace pencaster
