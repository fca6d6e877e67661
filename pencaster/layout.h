// Pencaster's screen layout: every rectangle derived from the screen size,
// the pseudo-random colour and line tables, the program palette, the start
// pictures drawn before the first test, and the framed panels and label
// places of the panel display. All of it is plain arithmetic over the state,
// computed once at start; the drawing code only iterates what is here.
#pragma once
#include <array>
#include <vector>

#include "pencaster/state.h"

namespace pencaster {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// The character cell of the panel texts in pixels: a label of n characters
// is n cells wide and one high. The default is the drawing layer's font.
struct TextCell {
    int width = 9, height = 15;
};

// Screen size and depth, the borders T and L, the ellipse size S, the half
// width P of the centre panel, resolutionText, resolutionLeft and every panel
// rectangle, as designed for landscape screens: designScreenLayout, then
// keepBoxesApart.
void setScreenLayout(PencasterState& s, int width, int height, int bits, TextCell cell = {});
// Every rectangle from the screen size alone. All divisions truncate toward
// zero. On tall screens some of the boxes then overlap.
void designScreenLayout(PencasterState& s, int width, int height, int bits);
// Moves what overlaps, as little as it takes, and nothing else: the ellipse
// grid shrinks until its framed panel clears the bottom corner panels'
// frames; the resolution text starts after the status line when that
// covers it, with its box widened to hold it whole; a label that overlaps
// another box moves away from its panel, a line at a time (the corner
// panels' labels keep their places first).
void keepBoxesApart(PencasterState& s, TextCell cell);

// Seeds the runtime generator with 123 and fills colourTable (512 entries,
// 1..220), then lineX and lineY (alternating per index). Needs the screen
// size from setScreenLayout.
void fillRandomTables(PencasterState& s);

// The 256-entry programPalette: the 8 x 8 x 4 colour cube, with entries
// 0..15 then overwritten by the sixteen fixed colours; every flag is 1.
void buildProgramPalette(PencasterState& s);

// Size of each corner panel picture: (W/4 - 28) by (H/4 - 28). The start
// picture imageDC has this size.
Size cornerPictureSize(const PencasterState& s);

// One step k of the start figure: three shapes drawn with an 8-pixel pen in
// colour `colour`, in the order wideRect, ellipse, narrowRect.
struct StartFigureStep {
    int k = 0;
    int colour = 0;
    Rect wideRect;    // Rectangle(L + 94 + 3k, y0, L + 95 + 2k + 3k/2, y1)
    Rect ellipse;     // Ellipse(L + 54 + 2k, y0, L + 55 + k + 3k/2, y1)
    Rect narrowRect;  // Rectangle(L + 16 + k, y0, L + 18 + 3k/2, y1)
};

// Steps k = 0, 1, ... while 20 + k < (2W)/11; none when (2W)/11 <= 20.
int startFigureStepCount(int screenWidth);
std::vector<StartFigureStep> startFigureSteps(const PencasterState& s);

// The twelve nested outlines drawn below the start figure, j = 0..11, each
// with a 1-pixel pen in colour 180 + 4j.
Rect startOutline(const PencasterState& s, int j);
// Where the start picture is taken from the screen (for the copy below the
// figure and for imageDC): (L + 12, T).
Point startPictureOrigin(const PencasterState& s);
// Where the copy below the figure goes: (L + 14, T + W/4 + 64).
Point startCopyTarget(const PencasterState& s);

// Colour of frame line i (0..11) around every panel, and its rectangle.
inline int frameColour(int i) { return 180 + 4 * i; }
Rect panelFrame(const Rect& panel, int i);
// The seven framed panels in drawing order: the four corners, the ellipse
// panel, the centre panel, the colour band.
std::array<const Rect*, 7> framedPanels(const PencasterState& s);

// Where label n (test 1..6) is drawn and how many characters of it:
// beside its panel, moved by its labelShift.
struct LabelPlace {
    int x = 0, y = 0;
    int count = 0;
};
LabelPlace labelPlace(const PencasterState& s, int test);
// The status line: (leftBorder, topBorder / 2), 24 characters.
LabelPlace statusPlace(const PencasterState& s);

}  // namespace pencaster
