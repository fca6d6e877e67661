// The results viewer: pick an entry of a log ("Select Log Entry"), then see
// its result lines under the three column headings, beside a chart of its
// times against the image size.
#include <FL/Fl_Device.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/fl_draw.H>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog_window.h"
#include "platform/ui/message_box.h"
#include "rasterhold/dialogs/dialogs.h"
#include "rasterhold/dialogs/log_entries.h"
#include "rasterhold/dialogs/result_chart.h"

namespace rasterhold {

namespace {

constexpr int kListEntries = 811;
constexpr int kListResults = 801;

// The index of the chosen entry, -1 when none was chosen.
int selectLogEntry(RasterholdState& s, const std::vector<LogEntry>& entries) {
    // Lets the user pick one entry. List lines are added in the order of entries, so a list
    // position is also an index into that vector.
    platform::DialogWindow d("Results", 220, 150);
    d.addText("Select Log Entry", 5, 4, 210, 8);
    d.addList(kListEntries, 5, 14, 210, 110);
    d.addButton(platform::kIdCancel, "Cancel", 120, 130, 40, 14);
    d.addButton(platform::kIdOk, "OK", 170, 130, 40, 14, true);
    for (const LogEntry& e : entries) d.addListLine(kListEntries, entryLabel(e));
    // Starts on the last entry, the newest one in a log that is appended to.
    d.selectListLine(kListEntries, static_cast<int>(entries.size()) - 1);
    d.onCommand([&d](int id, int code) {
        if (id == platform::kIdOk || (id == kListEntries && code == platform::kNotifyDoubleClick))
            d.endDialog(d.listSelection(kListEntries));
        else if (id == platform::kIdCancel)
            d.endDialog(-1);
    });
    // The callback lets the dialog give up when the program is ending; the caller tests
    // modalAbandoned again before it goes on.
    return d.runModal([&s] { return modalAbandoned(s); });
}

// Each cast keeps the lowest eight bits of the shifted value: 0x0072b2 gives red 0, green 114 and
// blue 178.
void colour(uint32_t rgb) { fl_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb)); }

// The entry's chart drawn with FLTK into an offscreen picture: 3-byte RGB
// pixels, width x height.
std::vector<unsigned char> drawChart(const LogEntry& entry, int width, int height) {
    // Stays empty if the picture cannot be used, and showEntry then leaves the chart out.
    std::vector<unsigned char> rgb;
    Fl_Image_Surface surface(width, height);
    // From here the FLTK drawing calls go to the offscreen surface, until the display device is
    // made current again below.
    surface.set_current();
    // The font has to be set before fl_height and fl_width, which measure the current font and so
    // decide the layout.
    fl_font(FL_HELVETICA, 10);
    const int textHeight = fl_height();
    const ResultChart c = layoutResultChart(entry, width, height, textHeight);
    colour(0xffffff);
    // Painting order matters, as later shapes cover earlier ones: background, grid, frame and
    // labels, reference line, then the series.
    fl_rectf(0, 0, width, height);
    colour(0xe0e0e0);
    fl_line_style(FL_SOLID, 1);
    for (const ChartTick& t : c.xTicks) fl_line(t.at, c.top, t.at, c.bottom);
    for (const ChartTick& t : c.yTicks) fl_line(c.left, t.at, c.right, t.at);
    colour(0x000000);
    // The right and bottom pixels belong to the plot, hence the 1 added to width and height.
    fl_rect(c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1);
    // Size labels are centred under their tick. fl_draw takes the text's baseline, so one text
    // height below the plot puts the letters just beneath it.
    for (const ChartTick& t : c.xTicks)
        fl_draw(t.label.c_str(), t.at - static_cast<int>(fl_width(t.label.c_str())) / 2, c.bottom + textHeight);
    // Time labels end 3 pixels left of the plot, and a third of the text height downwards centres
    // them roughly on their grid line.
    for (const ChartTick& t : c.yTicks)
        fl_draw(t.label.c_str(), c.left - 3 - static_cast<int>(fl_width(t.label.c_str())), t.at + textHeight / 3);
    const std::string axes = c.yLabel + " against " + c.xLabel + ", log-log";
    fl_draw(axes.c_str(), c.left, c.bottom + 2 * textHeight);
    if (!c.note.empty()) {
        fl_draw(c.note.c_str(), (c.left + c.right - static_cast<int>(fl_width(c.note.c_str()))) / 2, (c.top + c.bottom) / 2);
    }
    if (c.reference) {
        colour(0x777777);
        fl_line_style(FL_DASH, 1);
        fl_line(c.referenceFrom.x, c.referenceFrom.y, c.referenceTo.x, c.referenceTo.y);
    }
    int keyX = c.left;
    for (const ChartSeries& line : c.series) {
        colour(line.rgb);
        fl_line_style(FL_SOLID, 2);
        // Starts at 1 because each segment joins a point to the one before it; a series with a
        // single point shows only its dot.
        for (size_t i = 1; i < line.points.size(); ++i)
            fl_line(line.points[i - 1].x, line.points[i - 1].y, line.points[i].x, line.points[i].y);
        fl_line_style(FL_SOLID, 1);
        // The 7 x 7 circle reaches 3 pixels to each side of the point, so it is centred on it.
        for (const ChartPoint& p : line.points) fl_pie(p.x - 3, p.y - 3, 7, 7, 0, 360);
        // The key, one name a colour, along the bottom.
        fl_rectf(keyX, c.bottom + 2 * textHeight + 5, 8, 8);
        colour(0x000000);
        fl_draw(line.name.c_str(), keyX + 11, c.bottom + 3 * textHeight + 3);
        // The 16 pixels are the 8 of the colour square, 3 up to the name and 5 before the next
        // square.
        keyX += 16 + static_cast<int>(fl_width(line.name.c_str()));
    }
    fl_line_style(0);
    // surface.image() hands over a new image that the caller has to delete, which the unique_ptr
    // does on every return.
    std::unique_ptr<Fl_RGB_Image> image(surface.image());
    // Done before the check below, so that drawing goes back to the display on the early return
    // too.
    Fl_Display_Device::display_device()->set_current();
    // The copy loop reads width x height pixels of at least three bytes, so an image of another
    // size or depth is refused.
    if (!image || image->w() != width || image->h() != height || image->d() < 3) return rgb;
    const auto* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
    const int depth = image->d();
    // In an FLTK image an ld() of 0 means that rows follow each other without padding.
    const int stride = image->ld() ? image->ld() : width * depth;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    // Only the first three bytes of each pixel are copied, which drops an alpha byte if depth is
    // 4.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) rgb[(static_cast<size_t>(y) * width + x) * 3 + k] = data[y * stride + x * depth + k];
    return rgb;
}

void showEntry(RasterholdState& s, const LogEntry& entry) {
    // The result lines on the left, the chart of the same entry beside them.
    platform::DialogWindow d("Results", 480, 160);
    // The chart is drawn at the pixel size of 175 x 130 dialog units. Placed at x = 300 it ends at
    // 475, inside the dialog's 480.
    const int chartW = d.units().x(175), chartH = d.units().y(130);
    const std::vector<unsigned char> chart = drawChart(entry, chartW, chartH);
    if (!chart.empty()) d.addPicture(chart.data(), chartW, chartH, 300, 5);
    // Seven tab stops, 36 units apart, line up the eight tab-separated columns of headings and
    // rows.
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
    // Without a main window neither the viewer nor its messages are shown.
    if (!s.window) return;
    std::vector<LogEntry> entries;
    if (!readLogEntries(path, entries)) {
        platform::messageBox(path, "Cannot open log file", platform::Buttons::Ok, platform::Icon::Error);
        return;
    }
    if (entries.empty()) {
        platform::messageBox("Results", "The log file holds no results of this program", platform::Buttons::Ok,
                             platform::Icon::Information);
        return;
    }
    const int chosen = selectLogEntry(s, entries);
    // The range check turns away the -1 of a cancelled choice, and modalAbandoned keeps a second
    // dialog from opening while the program ends.
    if (chosen >= 0 && chosen < static_cast<int>(entries.size()) && !modalAbandoned(s)) showEntry(s, entries[chosen]);
}

void chooseAndViewLog(RasterholdState& s) {
    if (!s.window) return;
    // An empty logDirectory means that no folder has been remembered yet, so the chooser begins in
    // the start directory.
    if (!s.logDirectory[0]) std::snprintf(s.logDirectory, sizeof s.logDirectory, "%s", s.startDirectory);
    std::string chosen;
    if (!platform::chooseFile("Open", "File (*.txt)", s.logDirectory, chosen, [&s] { return modalAbandoned(s); }))
        return;
    // The folder is kept with its final slash: "/data/logs/a.txt" leaves "/data/logs/". It is
    // stored before the log is read, so the next chooser opens there even if this file turns out
    // unreadable.
    const size_t slash = chosen.rfind('/');
    if (slash != std::string::npos)
        std::snprintf(s.logDirectory, sizeof s.logDirectory, "%s", chosen.substr(0, slash + 1).c_str());
    viewLogResults(s, chosen.c_str());
}

}  // namespace rasterhold
