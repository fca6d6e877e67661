// The results viewer's chart layout: log-log placement of an entry's times,
// decade ticks, times of 0 left out, the slope-1 reference.
#include <gtest/gtest.h>

#include "rasterhold/dialogs/result_chart.h"

namespace rasterhold {
namespace {

LogResultRow row(double mb, double enlarge, double save, double load, double rotate) {
    LogResultRow r;
    r.mbytes = mb, r.enlarge = enlarge, r.save = save, r.load = load, r.rotate = rotate;
    return r;
}

TEST(ResultChart, TimesOnLogLogAxes) {
    LogEntry e;
    // Enlarge doubles with the size: equal steps on both log axes.
    e.rows = {row(1, 0.01, 0, 0.02, 0.01), row(2, 0.02, 0.05, 0.04, 0.02), row(4, 0.04, 0.1, 0.08, 0.05),
              row(8, 0.08, 0.2, 0.16, 0.1)};
    const ResultChart c = layoutResultChart(e, 400, 300, 12);
    ASSERT_EQ(c.series.size(), 4u);
    EXPECT_EQ(c.series[0].name, "Enlarge");
    EXPECT_EQ(c.series[0].points.size(), 4u);
    EXPECT_EQ(c.series[1].points.size(), 3u);  // the save time of 0 has no place on a log axis
    const auto& p = c.series[0].points;
    for (size_t i = 2; i < p.size(); ++i) {
        EXPECT_NEAR(p[i].x - p[i - 1].x, p[1].x - p[0].x, 1);
        EXPECT_NEAR(p[i].y - p[i - 1].y, p[1].y - p[0].y, 1);
        EXPECT_LT(p[i].y, p[i - 1].y);  // longer times stand higher
    }
    // Decades: 1 to 10 MB, 0.01 to 1 s.
    std::vector<std::string> x, y;
    for (const ChartTick& t : c.xTicks) x.push_back(t.label);
    for (const ChartTick& t : c.yTicks) y.push_back(t.label);
    EXPECT_EQ(x, (std::vector<std::string>{"1", "10"}));
    EXPECT_EQ(y, (std::vector<std::string>{"0.01", "0.1", "1"}));
    EXPECT_EQ(c.xTicks.front().at, c.left);
    EXPECT_EQ(c.xTicks.back().at, c.right);
    EXPECT_EQ(c.yTicks.front().at, c.bottom);
    // Every point inside the plot area; the enlarge line is its own slope-1 reference.
    for (const ChartSeries& s : c.series)
        for (const ChartPoint& q : s.points) {
            EXPECT_GE(q.x, c.left);
            EXPECT_LE(q.x, c.right);
            EXPECT_GE(q.y, c.top);
            EXPECT_LE(q.y, c.bottom);
        }
    ASSERT_TRUE(c.reference);
    const double slope = double(c.referenceTo.y - c.referenceFrom.y) / (c.referenceTo.x - c.referenceFrom.x);
    const double enlargeSlope = double(p.back().y - p.front().y) / (p.back().x - p.front().x);
    EXPECT_NEAR(slope, enlargeSlope, 0.02);
    EXPECT_TRUE(c.note.empty());
}

TEST(ResultChart, NothingToDrawSaysSo) {
    for (const LogEntry& e : {LogEntry{}, LogEntry{"x", {row(1, 0, 0, 0, 0), row(2, 0, 0, 0, 0)}, false}}) {
        const ResultChart c = layoutResultChart(e, 400, 300, 12);
        EXPECT_EQ(c.note, "no times above 0");
        EXPECT_TRUE(c.series.empty());
        EXPECT_FALSE(c.reference);
    }
}

}  // namespace
}  // namespace rasterhold
