// The results viewer: pick an entry of a log ("Select Log Entry"), then see
// its result lines under the three column headings, beside a chart of its
// times against the image size.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rasterhold/dialogs/dialogs.h"
#include "rasterhold/dialogs/log_entries.h"
#include "rasterhold/dialogs/result_chart.h"

namespace rasterhold {

namespace {

constexpr int kListEntries = 811;
constexpr int kListResults = 801;

// The index of the chosen entry, -1 when none was chosen.
int selectLogEntry(RasterholdState& s, const std::vector<LogEntry>& entries) {
    const std::unique_ptr<platform::Dialog> dialog = s.widgets->makeDialog("Results", 220, 150);
    platform::Dialog& d = *dialog;
    d.addText("Select Log Entry", 5, 4, 210, 8);
    d.addList(kListEntries, 5, 14, 210, 110);
    d.addButton(platform::kIdCancel, "Cancel", 120, 130, 40, 14);
    d.addButton(platform::kIdOk, "OK", 170, 130, 40, 14, true);
    for (const LogEntry& e : entries) d.addListLine(kListEntries, entryLabel(e));
    d.selectListLine(kListEntries, static_cast<int>(entries.size()) - 1);
    d.onCommand([&d](int id, int code) {
        if (id == platform::kIdOk || (id == kListEntries && code == platform::kNotifyDoubleClick))
            d.endDialog(d.listSelection(kListEntries));
        else if (id == platform::kIdCancel)
            d.endDialog(-1);
    });
    return d.runModal([&s] { return modalAbandoned(s); });
}

constexpr int kChartFontSize = 10;

// The entry's chart: its grid, axes and their labels, the reference line,
// one line of points a series and the key along the bottom.
void drawChart(platform::PictureCanvas& g, const LogEntry& entry, int width, int height) {
    g.setFontSize(kChartFontSize);
    const int textHeight = g.lineHeight();
    const ResultChart c = layoutResultChart(entry, width, height, textHeight);
    g.setColour(0xffffff);
    g.fillRect(0, 0, width, height);
    g.setColour(0xe0e0e0);
    g.setLineStyle(false, 1);
    for (const ChartTick& t : c.xTicks) g.line(t.at, c.top, t.at, c.bottom);
    for (const ChartTick& t : c.yTicks) g.line(c.left, t.at, c.right, t.at);
    g.setColour(0x000000);
    g.frameRect(c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1);
    for (const ChartTick& t : c.xTicks)
        g.text(t.label.c_str(), t.at - g.textWidth(t.label.c_str()) / 2, c.bottom + textHeight);
    for (const ChartTick& t : c.yTicks)
        g.text(t.label.c_str(), c.left - 3 - g.textWidth(t.label.c_str()), t.at + textHeight / 3);
    const std::string axes = c.yLabel + " against " + c.xLabel + ", log-log";
    g.text(axes.c_str(), c.left, c.bottom + 2 * textHeight);
    if (!c.note.empty())
        g.text(c.note.c_str(), (c.left + c.right - g.textWidth(c.note.c_str())) / 2, (c.top + c.bottom) / 2);
    if (c.reference) {
        g.setColour(0x777777);
        g.setLineStyle(true, 1);
        g.line(c.referenceFrom.x, c.referenceFrom.y, c.referenceTo.x, c.referenceTo.y);
    }
    int keyX = c.left;
    for (const ChartSeries& line : c.series) {
        g.setColour(line.rgb);
        g.setLineStyle(false, 2);
        for (size_t i = 1; i < line.points.size(); ++i)
            g.line(line.points[i - 1].x, line.points[i - 1].y, line.points[i].x, line.points[i].y);
        g.setLineStyle(false, 1);
        for (const ChartPoint& p : line.points) g.fillEllipse(p.x - 3, p.y - 3, 7, 7);
        // The key, one name a colour, along the bottom.
        g.fillRect(keyX, c.bottom + 2 * textHeight + 5, 8, 8);
        g.setColour(0x000000);
        g.text(line.name.c_str(), keyX + 11, c.bottom + 3 * textHeight + 3);
        keyX += 16 + g.textWidth(line.name.c_str());
    }
}

void showEntry(RasterholdState& s, const LogEntry& entry) {
    // The result lines on the left, the chart of the same entry beside them.
    const std::unique_ptr<platform::Dialog> dialog = s.widgets->makeDialog("Results", 480, 160);
    platform::Dialog& d = *dialog;
    const int chartW = d.units().x(175), chartH = d.units().y(130);
    const std::vector<unsigned char> chart = s.widgets->drawPicture(
        chartW, chartH, [&](platform::PictureCanvas& g) { drawChart(g, entry, chartW, chartH); });
    if (!chart.empty()) d.addPicture(chart.data(), chartW, chartH, 300, 5);
    d.addList(kListResults, 5, 5, 290, 130, {36, 72, 108, 144, 180, 216, 252});
    d.addButton(platform::kIdOk, "OK", 220, 140, 40, 14, true);
    for (const std::string& line : resultHeadingLines()) d.addListLine(kListResults, line);
    d.addListLine(kListResults, "");
    for (const LogResultRow& row : entry.rows) d.addListLine(kListResults, resultRowLine(row));
    d.onCommand([&d](int id, int) {
        if (id == platform::kIdOk || id == platform::kIdCancel) d.endDialog(id);
    });
    d.runModal([&s] { return modalAbandoned(s); });
}

}  // namespace

void viewLogResults(RasterholdState& s, const char* path) {
    if (!s.window || !s.widgets) return;
    std::vector<LogEntry> entries;
    if (!readLogEntries(path, entries)) {
        s.windowSystem->messageBox(path, "Cannot open log file", platform::Buttons::Ok, platform::Icon::Error);
        return;
    }
    if (entries.empty()) {
        s.windowSystem->messageBox("Results", "The log file holds no results of this program",
                                   platform::Buttons::Ok, platform::Icon::Information);
        return;
    }
    const int chosen = selectLogEntry(s, entries);
    if (chosen >= 0 && chosen < static_cast<int>(entries.size()) && !modalAbandoned(s)) showEntry(s, entries[chosen]);
}

void chooseAndViewLog(RasterholdState& s) {
    if (!s.window || !s.widgets) return;
    if (!s.logDirectory[0]) std::snprintf(s.logDirectory, sizeof s.logDirectory, "%s", s.startDirectory);
    std::string chosen;
    if (!s.widgets->chooseFile("Open", "File (*.txt)", s.logDirectory, chosen, [&s] { return modalAbandoned(s); }))
        return;
    const size_t slash = chosen.rfind('/');
    if (slash != std::string::npos)
        std::snprintf(s.logDirectory, sizeof s.logDirectory, "%s", chosen.substr(0, slash + 1).c_str());
    viewLogResults(s, chosen.c_str());
}

}  // namespace rasterhold
