/*
 * Converts the rows of a log entry into pixel positions for a log-log chart. One pass over the
 * rows finds the range of sizes and times, which is widened to whole decades; two mappings built
 * from it then place the ticks, the series and the reference line. Logarithms need positive input,
 * so values of zero or below are left out of the range and of the points alike.
 */
#include "rasterhold/dialogs/result_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rasterhold {

namespace {

// Pairs a series' name and colour with the member of LogResultRow it plots, so one loop serves all
// the series.
struct Column {
    const char* name;
    uint32_t rgb;
    double LogResultRow::*value;
};

const Column kColumns[] = {
    {"Enlarge", 0x0072b2, &LogResultRow::enlarge},
    {"Save", 0xe69f00, &LogResultRow::save},
    {"Load", 0x009e73, &LogResultRow::load},
    {"Rotate", 0xcc79a7, &LogResultRow::rotate},
};

std::string decadeLabel(int exponent) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::pow(10.0, exponent));
    return text;
}

}  // namespace

ResultChart layoutResultChart(const LogEntry& entry, int width, int height, int textHeight) {
    ResultChart c;
    // Room for the y tick labels on the left, the x labels and the key below.
    c.left = 6 * textHeight / 2 + 4;
    c.top = textHeight;
    c.right = width - textHeight;
    c.bottom = height - 3 * textHeight - 6;
    double minX = INFINITY, maxX = 0, minY = INFINITY, maxY = 0;
    for (const LogResultRow& r : entry.rows) {
        // Written as a negated comparison so that NaN is rejected together with zero and negative
        // sizes.
        if (!(r.mbytes > 0)) continue;
        for (const Column& col : kColumns) {
            const double v = r.*col.value;
            if (!(v > 0)) continue;
            minX = std::min(minX, r.mbytes), maxX = std::max(maxX, r.mbytes);
            minY = std::min(minY, v), maxY = std::max(maxY, v);
        }
    }
    // maxY is still 0 when no row gave a usable time; minX and minY are then infinite and must not
    // reach the logarithms below.
    if (maxY == 0 || c.right - c.left < 10 || c.bottom - c.top < 10) {
        c.note = "no times above 0";
        return c;
    }
    // Whole decades on both axes, at least one wide.
    int x0 = static_cast<int>(std::floor(std::log10(minX) + 1e-9)), x1 = static_cast<int>(std::ceil(std::log10(maxX) - 1e-9));
    // The 1e-9 keeps an exact power of ten from slipping into the next decade through rounding.
    // Times from 0.03 to 4 seconds have logarithms of about -1.52 and 0.60, giving an axis from -2
    // to 1, that is 0.01 to 10.
    int y0 = static_cast<int>(std::floor(std::log10(minY) + 1e-9)), y1 = static_cast<int>(std::ceil(std::log10(maxY) - 1e-9));
    // If every size is 1 MB, x0 and x1 are both 0; without the extra decade px would divide by
    // zero.
    if (x1 <= x0) ++x1;
    if (y1 <= y0) ++y1;
    const auto px = [&](double mb) {
        return c.left + static_cast<int>(std::lround((std::log10(mb) - x0) / (x1 - x0) * (c.right - c.left)));
    };
    // Pixel rows grow downwards, so larger times are subtracted from the bottom edge.
    const auto py = [&](double s) {
        return c.bottom - static_cast<int>(std::lround((std::log10(s) - y0) / (y1 - y0) * (c.bottom - c.top)));
    };
    for (int e = x0; e <= x1; ++e) c.xTicks.push_back({px(std::pow(10.0, e)), decadeLabel(e)});
    for (int e = y0; e <= y1; ++e) c.yTicks.push_back({py(std::pow(10.0, e)), decadeLabel(e)});
    for (const Column& col : kColumns) {
        ChartSeries s{col.name, col.rgb, {}};
        for (const LogResultRow& r : entry.rows)
            if (r.mbytes > 0 && r.*col.value > 0) s.points.push_back({px(r.mbytes), py(r.*col.value)});
        c.series.push_back(std::move(s));
    }
    // Slope 1 through the largest image's enlarge time, across the chart.
    for (auto it = entry.rows.rbegin(); it != entry.rows.rend(); ++it) {
        if (!(it->mbytes > 0) || !(it->enlarge > 0)) continue;
        // k is seconds per MB and the line is time = k * size. With 8 seconds at 64 MB k is 0.125;
        // on axes of 0.1 to 100 MB and 0.1 to 10 seconds the line is clipped to sizes from 0.8 to
        // 80 MB.
        const double k = it->enlarge / it->mbytes;
        const double fromX = std::pow(10.0, x0), toX = std::pow(10.0, x1);
        // Clipped to the plot's time range.
        const double lowX = std::max(fromX, std::pow(10.0, y0) / k), highX = std::min(toX, std::pow(10.0, y1) / k);
        if (lowX < highX) {
            c.reference = true;
            c.referenceFrom = {px(lowX), py(lowX * k)};
            c.referenceTo = {px(highX), py(highX * k)};
        }
        break;
    }
    return c;
}

}  // namespace rasterhold
