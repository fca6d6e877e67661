// Client-side 2D drawing into pixels in memory, as the Wayland window and
// its memory bitmaps draw: which pixels each call covers, checked over the
// whole image so that a stray pixel shows.
#include "platform/wayland/image_canvas.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using platform::Brush;
using platform::Colour;
using platform::Pen;
using platform::paletteIndex;
using platform::rgb;
using platform::wayland::Box;
using platform::wayland::ImageDrawContext;
using platform::wayland::XrgbPalette;

namespace {

// cairo and fontconfig keep the text font in caches of their own until the
// process ends; emptied at the end, the leak checker sees only our memory.
class FontCaches : public ::testing::Environment {
public:
    // cairo goes first because its cached fonts refer to fontconfig's patterns, which have to be
    // given up before fontconfig shuts down. Both calls need every canvas to be gone, so they run
    // once after the last test and not after each one.
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
// The variable exists only so that the registration runs during static initialisation, before main
// starts the tests. googletest owns the environment from here on and deletes it itself.
const auto* const kFontCaches = ::testing::AddGlobalTestEnvironment(new FontCaches);

// Three colours that differ from one another, so that a single pixel tells whether it was
// outlined, filled or left alone.
const Colour kPen = rgb(255, 0, 0);
const Colour kBrush = rgb(0, 0, 255);
const Colour kBlack = rgb(0, 0, 0);

// A context of that size, black, drawing with a red one-pixel pen and a
// blue brush.
struct Canvas {
    ImageDrawContext dc;
    // The tests below count on the fresh image being black: an untouched pixel is expected to read
    // kBlack.
    Canvas(int width, int height) : dc(width, height) {
        dc.selectPen(dc.createPen(1, kPen));
        dc.selectBrush(dc.createSolidBrush(kBrush));
    }
};

// The first pixel whose colour is not the one expected, as text; "" when
// every pixel is.
std::string firstDifference(ImageDrawContext& dc, const std::function<Colour(int, int)>& expected) {
    // Rows are scanned from the top and each from the left, so the pixel reported is the topmost
    // difference, and the leftmost one in its row.
    for (int y = 0; y < dc.height(); ++y) {
        for (int x = 0; x < dc.width(); ++x) {
            const Colour got = dc.getPixel(x, y), want = expected(x, y);
            if (got != want) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel %d,%d is %06X, not %06X", x, y, got, want);
                return text;
            }
        }
    }
    return "";
}

// Right and bottom are exclusive, as in the drawing calls. A box whose right is not past its left,
// or whose bottom is not past its top, holds no pixel, so the inverted and empty cases need no
// branch of their own.
bool inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

}  // namespace

TEST(ImageCanvas, RectanglesAreOutlinedAndFilledUpToTheirExclusiveRightAndBottom) {
    struct Case {
        const char* what;
        int left, top, right, bottom;
    };
    for (const Case& c : {Case{"an ordinary one", 3, 2, 13, 10}, Case{"two by two, all outline", 4, 4, 6, 6},
                          Case{"one pixel", 5, 5, 6, 6}, Case{"one row", 2, 7, 12, 8},
                          Case{"cut by the image's edges", -3, -2, 5, 4}, Case{"reaching past them", 15, 10, 30, 30},
                          Case{"inverted: nothing", 10, 10, 5, 5}, Case{"no width: nothing", 4, 4, 4, 9}}) {
        Canvas canvas(20, 14);
        canvas.dc.rectangle(c.left, c.top, c.right, c.bottom);
        const std::string diff = firstDifference(canvas.dc, [&](int x, int y) {
            if (!inside(x, y, c.left, c.top, c.right, c.bottom)) return kBlack;
            // The edges are those of the box as given, not of the part left after cutting. For
            // -3,-2 to 5,4 only column 4 and row 3 of the outline are on the image, and pixel 0,0
            // is brush; an outline drawn round the cut box would fail here.
            const bool edge = x == c.left || y == c.top || x == c.right - 1 || y == c.bottom - 1;
            return edge ? kPen : kBrush;
        });
        EXPECT_EQ(diff, "") << c.what;
    }
}

TEST(ImageCanvas, FillRectFillsWithTheBrushGivenAndLeavesTheSelectedOne) {
    Canvas canvas(12, 10);
    canvas.dc.fillRect(2, 3, 9, 7, canvas.dc.createSolidBrush(rgb(0, 255, 0)));
    // Drawn after the fill to show that the selected blue brush is still in place. The two areas
    // do not meet: this one ends before row 3, where the fill starts.
    canvas.dc.rectangle(0, 0, 3, 3);
    EXPECT_EQ(firstDifference(canvas.dc,
                              [](int x, int y) {
                                  // A three by three rectangle has a one-pixel outline and just
                                  // one pixel inside it, at 1,1.
                                  if (inside(x, y, 0, 0, 3, 3)) return x == 1 && y == 1 ? kBrush : kPen;
                                  return inside(x, y, 2, 3, 9, 7) ? rgb(0, 255, 0) : kBlack;
                              }),
              "");
}

TEST(ImageCanvas, AnEllipseLiesInsideItsBoxAndTouchesEachSide) {
    struct Case {
        const char* what;
        int left, top, right, bottom;
    };
    for (const Case& c : {Case{"wide, even sides", 2, 3, 22, 13}, Case{"tall, odd sides", 5, 1, 14, 24},
                          Case{"a circle", 1, 1, 18, 18}, Case{"small", 6, 6, 10, 10}}) {
        Canvas canvas(26, 26);
        canvas.dc.ellipse(c.left, c.top, c.right, c.bottom);
        // Nothing outside the box, nor in its corners.
        for (int y = 0; y < 26; ++y) {
            for (int x = 0; x < 26; ++x) {
                if (!inside(x, y, c.left, c.top, c.right, c.bottom)) {
                    // ASSERT rather than EXPECT: the first stray pixel ends the test instead of
                    // reporting hundreds of them.
                    ASSERT_EQ(canvas.dc.getPixel(x, y), kBlack) << c.what << " at " << x << "," << y;
                }
            }
        }
        for (const auto& [x, y] : {std::pair{c.left, c.top}, {c.right - 1, c.top}, {c.left, c.bottom - 1},
                                   {c.right - 1, c.bottom - 1}}) {
            EXPECT_EQ(canvas.dc.getPixel(x, y), kBlack) << c.what << ": corner " << x << "," << y;
        }
        // The outline meets each side of the box at its middle, and the
        // brush fills the centre.
        const int midX = (c.left + c.right - 1) / 2, midY = (c.top + c.bottom - 1) / 2;
        // With an even side the middle lies between two pixels and the division takes the lower
        // one: columns 2 to 21 give (2 + 22 - 1) / 2 = 11. The outline is flat enough there that
        // either pixel would be on it.
        EXPECT_EQ(canvas.dc.getPixel(c.left, midY), kPen) << c.what;
        EXPECT_EQ(canvas.dc.getPixel(c.right - 1, midY), kPen) << c.what;
        EXPECT_EQ(canvas.dc.getPixel(midX, c.top), kPen) << c.what;
        EXPECT_EQ(canvas.dc.getPixel(midX, c.bottom - 1), kPen) << c.what;
        EXPECT_EQ(canvas.dc.getPixel(midX, midY), kBrush) << c.what;
    }
}

TEST(ImageCanvas, AnEllipseWithNoInsideIsItsOutlineOnly) {
    Canvas canvas(10, 10);
    // Two columns wide, so the left and right outlines take up the whole width. All sixteen pixels
    // are expected in the pen's colour, corners included, unlike the larger ellipses above.
    canvas.dc.ellipse(3, 1, 5, 9);
    EXPECT_EQ(firstDifference(canvas.dc, [](int x, int y) { return inside(x, y, 3, 1, 5, 9) ? kPen : kBlack; }), "");
}

// A one-pixel line sets one pixel each step along its major axis, from its
// start up to but not including its end point, as X's thin lines do.
TEST(ImageCanvas, AThinLineSetsOnePixelAStepAndLeavesOutItsEndPoint) {
    struct Case {
        int x0, y0, x1, y1;
    };
    // Level, upright, diagonal, shallow and steep lines, nearly all in both directions, since a
    // rule for leaving out the end point can hold one way and fail the other.
    for (const Case& c : {Case{2, 5, 17, 5}, Case{17, 6, 2, 6}, Case{4, 1, 4, 18}, Case{5, 18, 5, 1},
                          Case{1, 1, 15, 15}, Case{15, 1, 1, 15}, Case{1, 15, 15, 1}, Case{15, 15, 1, 1},
                          Case{1, 2, 18, 9}, Case{18, 9, 1, 2}, Case{3, 1, 9, 18}, Case{9, 18, 3, 1},
                          Case{2, 3, 18, 4}}) {
        Canvas canvas(20, 20);
        canvas.dc.moveTo(c.x0, c.y0);
        canvas.dc.lineTo(c.x1, c.y1);
        const std::string line = std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " + std::to_string(c.x1) +
                                 "," + std::to_string(c.y1);
        // A diagonal counts as x-major; the choice does not matter there, because both distances,
        // and so the step counts, are equal.
        const bool xMajor = std::abs(c.x1 - c.x0) >= std::abs(c.y1 - c.y0);
        const int steps = xMajor ? std::abs(c.x1 - c.x0) : std::abs(c.y1 - c.y0);
        EXPECT_EQ(canvas.dc.getPixel(c.x0, c.y0), kPen) << line << ": its start";
        EXPECT_EQ(canvas.dc.getPixel(c.x1, c.y1), kBlack) << line << ": its end point";
        // Per step along the major axis: how many pixels, and none off the
        // line's box.
        std::vector<int> perStep(20, 0);
        int total = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (canvas.dc.getPixel(x, y) != kPen) continue;
                ++total;
                // The box takes in the end point's row and column, hence the + 1 on its exclusive
                // sides. The end point itself is checked on its own.
                EXPECT_TRUE(inside(x, y, std::min(c.x0, c.x1), std::min(c.y0, c.y1), std::max(c.x0, c.x1) + 1,
                                   std::max(c.y0, c.y1) + 1))
                    << line << ": " << x << "," << y;
                ++perStep[xMajor ? x : y];
            }
        }
        // This and the limit of one pixel a step together rule out gaps. From 1,2 to 18,9 there
        // are 17 steps over 18 columns; 17 pixels with no column used twice leave just one column
        // empty.
        EXPECT_EQ(total, steps) << line;
        for (int i = 0; i < 20; ++i) EXPECT_LE(perStep[i], 1) << line << " at step " << i;
        EXPECT_EQ(canvas.dc.getPixel(c.x1, c.y1), kBlack) << line;
    }
}

TEST(ImageCanvas, LinesFromPointToPointJoinAndLeaveOutOnlyTheLastEnd) {
    Canvas canvas(12, 12);
    canvas.dc.moveTo(1, 1);
    // Each lineTo leaves the current position at its end point, where the next one starts. Pixel
    // 9,1 is left out by this line and set by the next as its start, so the corner has no hole.
    canvas.dc.lineTo(9, 1);
    canvas.dc.lineTo(9, 9);
    canvas.dc.lineTo(9, 9);  // no length: draws nothing, not even its point
    EXPECT_EQ(firstDifference(canvas.dc,
                              [](int x, int y) {
                                  // The top run includes x = 9, the corner, while the right run
                                  // stops before y = 9, the end point of the last line with any
                                  // length.
                                  const bool top = y == 1 && x >= 1 && x <= 9, right = x == 9 && y >= 1 && y < 9;
                                  return top || right ? kPen : kBlack;
                              }),
              "");
}

TEST(ImageCanvas, APixelSetReadsBackInItsColourAndPaletteEntriesResolve) {
    Canvas canvas(8, 8);
    std::vector<platform::PaletteColour> entries(256, {0, 0, 0});
    entries[7] = {10, 200, 30};
    XrgbPalette palette(entries.data(), 256);
    // selectPalette returns the palette selected before, which is null on a new context. The
    // context keeps the pointer, so the palette has to live for as long as it is selected.
    EXPECT_EQ(canvas.dc.selectPalette(&palette), nullptr);
    struct Case {
        int x, y;
        Colour set, read;
    };
    for (const Case& c : {Case{0, 0, rgb(1, 2, 3), rgb(1, 2, 3)}, Case{7, 7, rgb(255, 255, 255), rgb(255, 255, 255)},
                          Case{3, 4, paletteIndex(7), rgb(10, 200, 30)}, Case{4, 3, paletteIndex(8), kBlack}}) {
        // A palette index is resolved on the way in, and the read gives back the plain colour:
        // index 7 reads as 10,200,30. Entry 8 was left at zero and reads as black.
        canvas.dc.setPixel(c.x, c.y, c.set);
        EXPECT_EQ(canvas.dc.getPixel(c.x, c.y), c.read) << c.x << "," << c.y;
    }
    // A pen's pixel comes from the palette selected when it is made.
    const Pen pen = canvas.dc.createPen(1, paletteIndex(7));
    EXPECT_EQ(canvas.dc.selectPalette(nullptr), &palette);
    EXPECT_EQ(canvas.dc.createPen(1, paletteIndex(7)).pixel, platform::wayland::xrgbOf(kBlack));  // no palette: black
    // No palette is selected any more, yet the line comes out in entry 7's colour, because the pen
    // carries the pixel worked out when it was made.
    canvas.dc.selectPen(pen);
    canvas.dc.moveTo(0, 6);
    canvas.dc.lineTo(3, 6);
    EXPECT_EQ(canvas.dc.getPixel(1, 6), rgb(10, 200, 30));
    // Outside the image nothing is set and the read says so.
    canvas.dc.setPixel(8, 0, kPen);
    canvas.dc.setPixel(-1, 2, kPen);
    EXPECT_EQ(canvas.dc.getPixel(8, 0), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.dc.getPixel(0, -1), 0xFFFFFFFFu);
}

// Copies within one image read every source pixel before it is
// overwritten, whichever way the block moves.
TEST(ImageCanvas, ABlockCopiedOntoItselfMovesIntactInEveryDirection) {
    constexpr int W = 16, H = 12;
    // Red and green alone tell every pixel apart: x * 15 reaches 225 and y * 20 reaches 220, so
    // neither overflows its byte, and a pixel copied from the wrong place cannot match by chance.
    auto pattern = [](int x, int y) { return rgb(x * 15, y * 20, (x * 7 + y * 3) & 0xFF); };
    struct Case {
        int dx, dy;
    };
    for (const Case& c : {Case{3, 0}, Case{-3, 0}, Case{0, 2}, Case{0, -2}, Case{2, 3}, Case{-2, -3}, Case{3, -1},
                          Case{-1, 2}, Case{0, 0}}) {
        Canvas canvas(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) canvas.dc.setPixel(x, y, pattern(x, y));
        // The block covers columns 4 to 11 and rows 3 to 8. Each shift above keeps it inside the
        // image and overlapping its old place, so cutting plays no part in the result.
        const int sx = 4, sy = 3, w = 8, h = 6;
        canvas.dc.bitBlt(sx + c.dx, sy + c.dy, w, h, canvas.dc, sx, sy);
        EXPECT_EQ(firstDifference(canvas.dc,
                                  [&](int x, int y) {
                                      // Moved right by 3, column 4 lands on column 7, which is
                                      // itself still to be copied to column 10. A plain
                                      // left-to-right copy would put column 4 there too, and this
                                      // comparison would show it.
                                      if (inside(x, y, sx + c.dx, sy + c.dy, sx + c.dx + w, sy + c.dy + h))
                                          return pattern(x - c.dx, y - c.dy);
                                      return pattern(x, y);
                                  }),
                  "")
            << "moved by " << c.dx << "," << c.dy;
    }
}

// Between images, the parts of a block outside either image are left out:
// nothing outside the source is copied as black.
TEST(ImageCanvas, ABlockCopiedBetweenImagesIsCutToBoth) {
    struct Case {
        const char* what;
        int destX, destY, width, height, srcX, srcY;
    };
    for (const Case& c : {Case{"inside both", 2, 1, 4, 3, 1, 1}, Case{"source starts before", 3, 3, 6, 4, -2, -1},
                          Case{"source ends past", 1, 1, 8, 8, 3, 2}, Case{"destination starts before", -2, -1, 5, 4, 0, 0},
                          Case{"destination ends past", 8, 6, 6, 6, 0, 0}, Case{"nothing in common", 0, 0, 3, 3, 20, 0}}) {
        Canvas from(6, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) from.dc.setPixel(x, y, rgb(40 * x + 10, 50 * y + 5, 99));
        Canvas to(10, 8);
        // Grey and not black, so that black brought in from outside the source differs from a
        // pixel that was rightly left alone. The source's blue of 99 differs from both.
        to.dc.fillRect(0, 0, 10, 8, to.dc.createSolidBrush(rgb(7, 7, 7)));
        to.dc.bitBlt(c.destX, c.destY, c.width, c.height, from.dc, c.srcX, c.srcY);
        EXPECT_EQ(firstDifference(to.dc,
                                  [&](int x, int y) {
                                      // Maps a destination pixel back to the source pixel it
                                      // should hold. With the block at 3,3 and the source at
                                      // -2,-1, pixel 5,4 takes source 0,0, while columns 3 and 4
                                      // have no source and stay grey.
                                      const int fx = x - c.destX + c.srcX, fy = y - c.destY + c.srcY;
                                      if (inside(x, y, c.destX, c.destY, c.destX + c.width, c.destY + c.height) &&
                                          inside(fx, fy, 0, 0, 6, 5))
                                          return rgb(40 * fx + 10, 50 * fy + 5, 99);
                                      return rgb(7, 7, 7);
                                  }),
                  "")
            << c.what;
    }
}

TEST(ImageCanvas, ColoursArePutRowByRowAndCutToTheImage) {
    Canvas canvas(6, 5);
    // The red value is the place in the array plus one, so a wrong pixel's colour tells which
    // entry it came from.
    const Colour colours[] = {rgb(1, 0, 0), rgb(2, 0, 0), rgb(3, 0, 0), rgb(4, 0, 0), rgb(5, 0, 0), rgb(6, 0, 0)};
    canvas.dc.putColours(4, 3, 3, 2, colours);  // its right column falls off
    EXPECT_EQ(firstDifference(canvas.dc,
                              [&](int x, int y) {
                                  // The index steps by the full width of 3 even though only two
                                  // columns fit. Pixel 4,4 takes entry 3; stepping by the cut
                                  // width would give it entry 2.
                                  return inside(x, y, 4, 3, 6, 5) ? colours[(y - 3) * 3 + (x - 4)] : kBlack;
                              }),
              "");
}

TEST(ImageCanvas, TextFillsItsCellsWithTheBackgroundInsideTheClipOnly) {
    int cellW = 0, cellH = 0, ascent = 0;
    // The cell's size depends on the machine's font, so every position below is a multiple of it
    // and no pixel count is fixed.
    ASSERT_TRUE(platform::wayland::textCell(cellW, cellH, ascent)) << "no monospace font on this machine";
    EXPECT_GT(cellW, 4);
    EXPECT_GT(cellH, 8);
    EXPECT_LT(ascent, cellH);
    const Colour text = rgb(255, 255, 0), back = rgb(0, 128, 0);
    struct Case {
        const char* what;
        int clipLeft, clipTop, clipRight, clipBottom;
    };
    // Twelve cells by three, with the text in cells 1 to 8 of the middle row, leaves untouched
    // cells on every side where a stray pixel would show.
    const int W = cellW * 12, H = cellH * 3;
    for (const Case& c : {Case{"the whole image", 0, 0, W, H}, Case{"the left half", 0, 0, W / 2, H},
                          Case{"a band through the middle", cellW * 2, cellH + 3, cellW * 7, cellH + cellH / 2},
                          Case{"nothing", 5, 5, 5, 20}, Case{"inverted", 20, 20, 5, 5}}) {
        Canvas canvas(W, H);
        canvas.dc.setTextColour(text);
        canvas.dc.setBackgroundColour(back);
        // Five characters given, eight drawn: three blanks follow.
        canvas.dc.textOut(cellW, cellH, "WM#@H", 8, c.clipLeft, c.clipTop, c.clipRight, c.clipBottom);
        int textPixels = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const Colour got = canvas.dc.getPixel(x, y);
                const bool drawn = inside(x, y, cellW, cellH, cellW * 9, cellH * 2) &&
                                   inside(x, y, c.clipLeft, c.clipTop, c.clipRight, c.clipBottom);
                if (!drawn) {
                    ASSERT_EQ(got, kBlack) << c.what << " at " << x << "," << y;
                    continue;
                }
                // Just the two colours are allowed, so a glyph edge smoothed into a blend of them
                // fails.
                ASSERT_TRUE(got == back || got == text) << c.what << " at " << x << "," << y;
                if (got == text) {
                    ++textPixels;
                    // The five characters take cells 1 to 5, which end at cellW * 6; the blanks
                    // after them may hold background only.
                    EXPECT_LT(x, cellW * 6) << c.what << ": text in the blanks at " << x << "," << y;
                }
            }
        }
        // The two empty clips can show no text. The others must show some, or a textOut that
        // painted nothing but background would pass.
        if (c.clipRight > c.clipLeft && c.clipBottom > c.clipTop) {
            EXPECT_GT(textPixels, 0) << c.what;
        }
    }
}

TEST(ImageCanvas, DamageHoldsWhatWasDrawnUntilTaken) {
    Canvas canvas(40, 30);
    EXPECT_FALSE(canvas.dc.drawnSinceTaken());
    canvas.dc.fillRect(50, 50, 60, 60, canvas.dc.createSolidBrush(kPen));  // wholly outside
    EXPECT_FALSE(canvas.dc.drawnSinceTaken());
    canvas.dc.setPixel(3, 4, kPen);
    canvas.dc.fillRect(10, 12, 15, 14, canvas.dc.createSolidBrush(kPen));
    EXPECT_TRUE(canvas.dc.drawnSinceTaken());
    // The damage is one box round everything drawn, not a list: the pixel at 3,4 and the fill from
    // 10,12 to 15,14 join to 3,4,15,14, taking in untouched pixels between them.
    EXPECT_EQ(canvas.dc.takeDamage(), (Box{3, 4, 15, 14}));
    EXPECT_FALSE(canvas.dc.drawnSinceTaken());
    // A line's box holds all of its pixels; a box reaching past the image
    // is cut to it.
    canvas.dc.moveTo(30, 25);
    canvas.dc.lineTo(39, 29);
    const Box line = canvas.dc.takeDamage();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (canvas.dc.getPixel(x, y) == kPen && !inside(x, y, 3, 4, 15, 14)) {
                // Taking the damage clears the record and not the image, so the earlier drawing is
                // still there in the same colour. The condition skips its box to leave only the
                // line's pixels.
                EXPECT_TRUE(inside(x, y, line.left, line.top, line.right, line.bottom)) << x << "," << y;
            }
    EXPECT_LE(line.right, 40);
    EXPECT_LE(line.bottom, 30);
    // A resize damages everything and keeps what overlaps.
    ASSERT_TRUE(canvas.dc.resize(20, 50));
    EXPECT_EQ(canvas.dc.takeDamage(), (Box{0, 0, 20, 50}));
    EXPECT_EQ(canvas.dc.getPixel(3, 4), kPen);
    // Row 40 lies below the old bottom of 30, so it is new area, and new area has to start out
    // black.
    EXPECT_EQ(canvas.dc.getPixel(10, 40), kBlack);
}

// A frame copies only the damage, so a pixel drawn outside it would never
// reach the screen: every call's box holds every pixel it changed.
TEST(ImageCanvas, TheDamageHoldsEveryPixelEachCallDrew) {
    struct Case {
        const char* what;
        // Each case gets a new canvas with the red one-pixel pen and blue brush selected, so a
        // case that wants a wider pen selects it itself.
        std::function<void(ImageDrawContext&)> draw;
    };
    const Case cases[] = {
        {"thin rectangle", [](ImageDrawContext& dc) { dc.rectangle(10, 10, 30, 25); }},
        {"wide rectangle", [](ImageDrawContext& dc) {
             dc.selectPen(dc.createPen(8, kPen));
             dc.rectangle(10, 10, 30, 25);
         }},
        {"thin ellipse", [](ImageDrawContext& dc) { dc.ellipse(5, 8, 40, 30); }},
        {"wide ellipse", [](ImageDrawContext& dc) {
             dc.selectPen(dc.createPen(7, kPen));
             dc.ellipse(8, 8, 40, 30);
         }},
        {"thin line", [](ImageDrawContext& dc) {
             dc.moveTo(3, 37);
             dc.lineTo(44, 2);
         }},
        {"wide line", [](ImageDrawContext& dc) {
             dc.selectPen(dc.createPen(6, kPen));
             dc.moveTo(8, 30);
             dc.lineTo(40, 9);
         }},
        {"text", [](ImageDrawContext& dc) {
             dc.setTextColour(kPen);
             dc.setBackgroundColour(kBrush);
             dc.textOut(3, 4, "Wg|", 4, 0, 0, 48, 40);
         }},
        {"pixel", [](ImageDrawContext& dc) { dc.setPixel(47, 39, kPen); }},
        {"block copy", [](ImageDrawContext& dc) {
             dc.fillRect(0, 0, 4, 4, dc.createSolidBrush(kPen));
             // The fill only prepares the source. Its damage is taken here so that the box read
             // later comes from the copy alone.
             dc.takeDamage();
             dc.bitBlt(30, 20, 4, 4, dc, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        Canvas canvas(48, 40);
        canvas.dc.takeDamage();
        std::vector<Colour> before;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) before.push_back(canvas.dc.getPixel(x, y));
        c.draw(canvas.dc);
        const Box box = canvas.dc.takeDamage();
        int changed = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 48; ++x) {
                // The index follows the order in which the pixels were saved, 48 to a row. A pixel
                // drawn in the colour it already had does not count as changed.
                if (canvas.dc.getPixel(x, y) == before[size_t(y) * 48 + size_t(x)]) continue;
                // The prepared source block differs from the saved image too, but its damage was
                // already taken inside the case. The std::string makes this compare the text and
                // not two pointers.
                if (c.what == std::string("block copy") && inside(x, y, 0, 0, 4, 4)) continue;
                ++changed;
                EXPECT_TRUE(inside(x, y, box.left, box.top, box.right, box.bottom)) << c.what << ": " << x << "," << y;
            }
        }
        // Guards against a case that passes because it drew nothing at all.
        EXPECT_GT(changed, 0) << c.what;
    }
}

// A wide pen's outline is centred on the one-pixel outline: half of it
// outside the box, half inside over the brush.
TEST(ImageCanvas, AWidePensOutlineIsCentredOnTheThinOne) {
    Canvas canvas(60, 60);
    canvas.dc.selectPen(canvas.dc.createPen(8, kPen));
    canvas.dc.rectangle(15, 15, 45, 45);
    const int mid = 30;
    // The thin outline would be column 15, centre 15.5, so a pen of 8 reaches from about 11.5 to
    // 19.5, and on the right from about 40.5 to 48.5. The columns tested here and below keep clear
    // of those limits, where rounding could decide.
    for (const int x : {12, 15, 18, 41, 44, 47}) EXPECT_EQ(canvas.dc.getPixel(x, mid), kPen) << x;
    for (const int x : {9, 50}) EXPECT_EQ(canvas.dc.getPixel(x, mid), kBlack) << x;
    for (const int x : {21, 30, 38}) EXPECT_EQ(canvas.dc.getPixel(x, mid), kBrush) << x;
    // The pixel's centre is 3 away from the corner both ways, about 4.2 in all. A rounded corner
    // of radius 4 would miss it, so only a pointed one passes.
    EXPECT_EQ(canvas.dc.getPixel(12, 12), kPen);  // a mitred corner
}

TEST(ImageCanvas, AContextOfNoSizeDrawsNothingAndOneTooLargeIsRefused) {
    ImageDrawContext none(0, 0);
    // No size is a valid state and not a failure: drawing calls are accepted and leave no damage,
    // and a read answers as for any point outside an image.
    EXPECT_TRUE(none.ok());
    none.rectangle(0, 0, 10, 10);
    none.moveTo(0, 0);
    none.lineTo(5, 5);
    none.textOut(0, 0, "x", 1, 0, 0, 10, 10);
    EXPECT_FALSE(none.drawnSinceTaken());
    EXPECT_EQ(none.getPixel(0, 0), 0xFFFFFFFFu);
    // Only 80000 pixels in all, so it is the length of the side that is refused and not the memory
    // needed. The refused context reports a width of 0, and ok() is what tells it from an empty
    // one.
    ImageDrawContext huge(40000, 2);
    EXPECT_FALSE(huge.ok());
    EXPECT_EQ(huge.width(), 0);
}
