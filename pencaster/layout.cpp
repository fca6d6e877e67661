#include "pencaster/layout.h"

#include <cstdio>

#include "support/crt_rand.h"

namespace pencaster {

void setScreenLayout(PencasterState& s, int width, int height, int bits) {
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
    s.ellipsePanel = {W / 2 - 5 * S + 1, H - T - 8 * S - 11, W / 2 + 5 * S - 1, H - T - 13};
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
    switch (test) {
        case 1: return {s.topLeftPanel.left - 12, s.topLeftPanel.bottom + 15, 24};
        case 2: return {s.ellipsePanel.left - 12, s.ellipsePanel.top - 30, 24};
        case 3: return {s.bottomLeftPanel.left - 12, s.bottomLeftPanel.top - 30, 24};
        case 4: return {s.topRightPanel.left - 12, s.topRightPanel.bottom + 15, 25};
        case 5: return {s.bottomRightPanel.left - 12, s.bottomRightPanel.top - 30, 24};
        case 6: return {s.topCentrePanel.left - 12, s.topCentrePanel.bottom + 15, 24};
        default: return {};
    }
}

LabelPlace statusPlace(const PencasterState& s) { return {s.leftBorder, s.topBorder / 2, 24}; }

}  // namespace pencaster
