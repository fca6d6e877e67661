// The results viewer's chart: an entry's times (enlarge, save, load,
// rotate) against the image size on log-log axes, laid out in pixels of a
// picture of a given size. Pure arithmetic; the viewer draws it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rasterhold/dialogs/log_entries.h"

namespace rasterhold {

struct ChartPoint {
    int x = 0, y = 0;
};

struct ChartSeries {
    std::string name;
    uint32_t rgb = 0;  // 0xRRGGBB
    std::vector<ChartPoint> points;  // in order of image size; times of 0 left out
};

struct ChartTick {
    int at = 0;  // pixel position along its axis
    std::string label;
};

struct ResultChart {
    int left = 0, top = 0, right = 0, bottom = 0;  // the plot area
    std::vector<ChartTick> xTicks, yTicks;         // decades
    std::vector<ChartSeries> series;
    // A dashed line of slope 1 (time in proportion to the image) through
    // the largest image's enlarge time; absent when there is none.
    bool reference = false;
    ChartPoint referenceFrom, referenceTo;
    std::string xLabel = "image MB", yLabel = "seconds";
    std::string note;  // shown instead of lines when nothing can be drawn
};

// The layout of the entry's chart in a width x height picture; textHeight
// is the height of a line of the tick labels' font.
ResultChart layoutResultChart(const LogEntry& entry, int width, int height, int textHeight);

}  // namespace rasterhold
