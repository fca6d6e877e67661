#include "pencaster/layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "support/crt_rand.h"

namespace pencaster {

namespace {

Rect ellipsePanelFor(int W, int H, int T, int S) {
    return {W / 2 - 5 * S + 1, H - T - 8 * S - 11, W / 2 + 5 * S - 1, H - T - 13};
}

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect textBox(const LabelPlace& p, TextCell cell) {
    return {p.x, p.y, p.x + p.count * cell.width, p.y + cell.height};
}

// What the resolution text covers: its 30 characters, clipped to its box.
Rect resolutionTextBox(const PencasterState& s, TextCell cell) {
    const Rect& r = s.resolutionRect;
    const int y = s.topBorder / 2;
    return {s.resolutionLeft, y, std::min(r.right, s.resolutionLeft + 30 * cell.width),
            std::min(r.bottom, y + cell.height)};
}

// The characters of text up to its last non-blank one, at most count.
int shownLength(const char* text, int count) {
    int n = static_cast<int>(strnlen(text, static_cast<size_t>(count)));
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

// The ellipse grid is as tall as a quarter of the screen; on a tall narrow
// screen that makes its panel wider than the room between the bottom
// corner panels, so the ellipses get smaller until its frame fits.
void fitEllipsePanel(PencasterState& s) {
    const Rect left = panelFrame(s.bottomLeftPanel, 0), right = panelFrame(s.bottomRightPanel, 0);
    while (s.ellipseSize > 1) {
        const Rect frame = panelFrame(s.ellipsePanel, 0);
        if (!overlap(frame, left) && !overlap(frame, right)) return;
        --s.ellipseSize;
        s.ellipsePanel = ellipsePanelFor(s.screenWidth, s.screenHeight, s.topBorder, s.ellipseSize);
    }
}

// On a narrow screen the status line runs into the resolution text on the
// same line: the text then starts where the status line ends.
void clearResolutionText(PencasterState& s, TextCell cell) {
    const Rect status = textBox(statusPlace(s), cell);
    if (!overlap(status, resolutionTextBox(s, cell))) return;
    s.resolutionLeft = status.right;
    s.resolutionRect.left = s.resolutionLeft;
    const int whole = s.resolutionLeft + shownLength(s.resolutionText, 30) * cell.width;
    s.resolutionRect.right = std::max(s.resolutionRect.right, std::min(whole, s.screenWidth));
}

// Labels above their panels (2, 3, 5) move up, the others down, a line at
// a time, at most three lines, until they clear every frame, the two texts
// at the top and the labels placed before them; one that finds no free
// line keeps its place.
void clearLabels(PencasterState& s, TextCell cell) {
    std::vector<Rect> taken;
    for (const Rect* panel : framedPanels(s)) taken.push_back(panelFrame(*panel, 0));
    taken.push_back(textBox(statusPlace(s), cell));
    taken.push_back(resolutionTextBox(s, cell));
    for (const int n : {1, 3, 4, 5, 2, 6}) {
        s.labelShift[n] = 0;
        const int direction = (n == 2 || n == 3 || n == 5) ? -1 : 1;
        const Rect place = textBox(labelPlace(s, n), cell);
        for (int lines = 0; lines <= 3; ++lines) {
            const int shift = direction * lines * (cell.height + 2);
            const Rect box{place.left, place.top + shift, place.right, place.bottom + shift};
            if (std::none_of(taken.begin(), taken.end(), [&box](const Rect& t) { return overlap(box, t); })) {
                s.labelShift[n] = shift;
                break;
            }
        }
        const LabelPlace placed = labelPlace(s, n);
        taken.push_back(textBox(placed, cell));
    }
}

}  // namespace

void setScreenLayout(PencasterState& s, int width, int height, int bits, TextCell cell) {
    designScreenLayout(s, width, height, bits);
    keepBoxesApart(s, cell);
}

void keepBoxesApart(PencasterState& s, TextCell cell) {
    fitEllipsePanel(s);
    clearResolutionText(s, cell);
    clearLabels(s, cell);
}

void designScreenLayout(PencasterState& s, int width, int height, int bits) {
    const int W = width, H = height;
    s.screenWidth = W;
    s.screenHeight = H;
    s.screenBits = bits;

    const int T = H / 8, L = W / 20;
    s.topBorder = T;
    s.leftBorder = L;
    std::snprintf(s.resolutionText, sizeof s.resolutionText, "%d x %d, %d bits/pixel            ", W, H,
                  bits);
    const int S = (H / 4 - 16) / 8;
    s.ellipseSize = S;
    const int P = (W / 4 - 27) / 2;
    s.halfPanelWidth = P;

    s.topLeftPanel = {L + 14, T + 14, L + W / 4 - 14, T + H / 4 - 14};
    s.bottomLeftPanel = {L + 14, H - T - H / 4 + 14, L + W / 4 - 14, H - T - 14};
    s.topRightPanel = {W - L - W / 4 + 14, T + 14, W - L - 14, T + H / 4 - 14};
    s.bottomRightPanel = {W - L - W / 4 + 14, H - T - H / 4 + 14, W - L - 14, H - T - 14};
    s.topCentrePanel = {W / 2 - P, T + 14, W / 2 + P, T + H / 4 - 14};
    s.ellipsePanel = ellipsePanelFor(W, H, T, S);
    s.colourBand = {L + 14, H / 4 + T / 2 + T, W - L - 14, H - H / 4 - T / 2 - T - 14};

    // The resolution text gets room for its wider forms: narrow screens and
    // more than 8 bits per pixel widen the box.
    int resolutionRight = W / 2 + 5 * S - 2;
    s.resolutionLeft = W / 2 - 5 * S + 2;
    if (W < 800) resolutionRight += 30;
    if (bits > 7) {
        resolutionRight += 30;
        s.resolutionLeft -= 30;
    }
    s.resolutionRect = {s.resolutionLeft, T / 2, resolutionRight, T - 10};
    for (int& shift : s.labelShift) shift = 0;
}

void fillRandomTables(PencasterState& s) {
    support::CrtRand generator;
    generator.srand(123);
    // Each value passes through single precision before it is scaled in
    // double precision; the order of the calls fixes every table entry.
    auto next = [&generator]() { return static_cast<double>(static_cast<float>(generator.rand())); };
    for (int i = 0; i < kColourTableSize; ++i) {
        s.colourTable[i] = 1 + static_cast<int32_t>(next() / 32768.0 * 220.0);
    }
    for (int i = 0; i < kLineCount; ++i) {
        s.lineX[i] = static_cast<int32_t>(next() / 32768.0 * s.screenWidth);
        s.lineY[i] = 10 + static_cast<int32_t>(next() / 32768.0 * (s.screenHeight - 10));
    }
}

void buildProgramPalette(PencasterState& s) {
    for (int r = 0; r < 8; ++r) {
        for (int g = 0; g < 8; ++g) {
            for (int b = 0; b < 4; ++b) {
                PaletteEntry& e = s.programPalette[32 * r + 4 * g + b];
                e.red = static_cast<uint8_t>(36 * r);
                e.green = static_cast<uint8_t>(36 * g);
                e.blue = static_cast<uint8_t>(85 * b);
                e.flags = 1;
            }
        }
    }
    static constexpr uint8_t kFixed[16][3] = {
        {0, 0, 0},     {0, 0, 128},   {0, 128, 0},   {0, 128, 128}, {128, 0, 0},   {128, 0, 128},
        {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    for (int i = 0; i < 16; ++i) {
        s.programPalette[i] = {kFixed[i][0], kFixed[i][1], kFixed[i][2], 1};
    }
    s.paletteCount = kPaletteSize;
}

Size cornerPictureSize(const PencasterState& s) {
    return {s.screenWidth / 4 - 28, s.screenHeight / 4 - 28};
}

int startFigureStepCount(int screenWidth) {
    const int limit = (2 * screenWidth) / 11;
    return limit > 20 ? limit - 20 : 0;
}

std::vector<StartFigureStep> startFigureSteps(const PencasterState& s) {
    const int L = s.leftBorder, T = s.topBorder;
    const int count = startFigureStepCount(s.screenWidth);
    std::vector<StartFigureStep> steps;
    steps.reserve(count);
    int m = 0, step = 2;
    for (int k = 0; k < count; ++k) {
        const int y0 = T + k, y1 = T + 1 + (3 * k) / 2;
        StartFigureStep st;
        st.k = k;
        st.colour = m;
        st.wideRect = {L + 94 + 3 * k, y0, L + 95 + 2 * k + (3 * k) / 2, y1};
        st.ellipse = {L + 54 + 2 * k, y0, L + 55 + k + (3 * k) / 2, y1};
        st.narrowRect = {L + 16 + k, y0, L + 18 + (3 * k) / 2, y1};
        steps.push_back(st);
        // Colours run 0, 2, ... and jump into the upper palette; the two
        // checks follow each other, so reaching 16 by any road goes to 170.
        m += step;
        if (m > 220) {
            m = 1;
            step = 1;
        }
        if (m == 16) {
            m = 170;
            step = 3;
        }
    }
    return steps;
}

Rect startOutline(const PencasterState& s, int j) {
    const int W = s.screenWidth, H = s.screenHeight, L = s.leftBorder, T = s.topBorder;
    return {L + j, T + W / 4 + 50 + j, L + W / 4 - j, T + W / 4 + H / 4 + 50 - j};
}

Point startPictureOrigin(const PencasterState& s) { return {s.leftBorder + 12, s.topBorder}; }

Point startCopyTarget(const PencasterState& s) {
    return {s.leftBorder + 14, s.topBorder + s.screenWidth / 4 + 64};
}

Rect panelFrame(const Rect& panel, int i) {
    return {panel.left - 12 + i, panel.top - 12 + i, panel.right + 12 - i, panel.bottom + 12 - i};
}

std::array<const Rect*, 7> framedPanels(const PencasterState& s) {
    return {&s.topLeftPanel,  &s.bottomLeftPanel, &s.topRightPanel, &s.bottomRightPanel,
            &s.ellipsePanel, &s.topCentrePanel,  &s.colourBand};
}

LabelPlace labelPlace(const PencasterState& s, int test) {
    LabelPlace p;
    switch (test) {
        case 1: p = {s.topLeftPanel.left - 12, s.topLeftPanel.bottom + 15, 24}; break;
        case 2: p = {s.ellipsePanel.left - 12, s.ellipsePanel.top - 30, 24}; break;
        case 3: p = {s.bottomLeftPanel.left - 12, s.bottomLeftPanel.top - 30, 24}; break;
        case 4: p = {s.topRightPanel.left - 12, s.topRightPanel.bottom + 15, 25}; break;
        case 5: p = {s.bottomRightPanel.left - 12, s.bottomRightPanel.top - 30, 24}; break;
        case 6: p = {s.topCentrePanel.left - 12, s.topCentrePanel.bottom + 15, 24}; break;
        default: return {};
    }
    p.y += s.labelShift[test];
    return p;
}

LabelPlace statusPlace(const PencasterState& s) { return {s.leftBorder, s.topBorder / 2, 24}; }

}  // namespace pencaster
