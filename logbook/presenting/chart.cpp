/*
 * Turns measured runs into gnuplot scripts with a data text beside them, and runs gnuplot to draw
 * them. The three chart builders gather values or ratios, write numbered blocks into the data and
 * plot each block by its index, so blocks and plot commands have to be added together. Drawing
 * puts script and data in a scratch folder, runs gnuplot there as a child process, then moves the
 * picture out or reads it back. A signal handler shares a stop flag, a counter and a pipe with the
 * wait for gnuplot, so that a stop still lets the scratch folder be removed. The handler works
 * only once stopOnSignals has been called; failures come back as false with the reason in why.
 */
#include "logbook/presenting/chart.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "logbook/comparing/stats.h"

namespace logbook {

namespace {

namespace fs = std::filesystem;

// A colour-blind-safe palette (Okabe and Ito), one colour a series.
const char* const kColours[] = {"#0072b2", "#e69f00", "#009e73", "#cc79a7", "#56b4e9", "#d55e00", "#f0e442", "#000000"};
// The verdict chart's two hues, both also in the palette above.
constexpr const char* kSlower = "#d55e00";
constexpr const char* kFaster = "#009e73";

// Starts again when the palette runs out: series 8 gives 8 % 8 = 0 and has the first series'
// colour.
const char* colour(size_t i) { return kColours[i % (sizeof kColours / sizeof kColours[0])]; }

// The attribute lets the compiler check each call's arguments against its format: the format is
// parameter 2 and the values start at 3.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a fixed buffer, so one call adds at most 511 bytes. vsnprintf returns the length
// the whole text would have had, say 600, and the min brings that back to what the buffer holds.
// Text of unbounded length is better joined with +=.
void appendf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[512];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0) out.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// The head every script shares: where it draws and the terminal.
std::string header(const std::string& what, ChartFormat format, const ChartScript& c, int width, int height,
                   int fontSize = 10) {
    std::string s;
    s += "# " + what + "\n";
    // The name has no control characters (gnuplotQuoted's rule), so the
    // comment stays one line.
    std::string stem = gnuplotQuoted(fs::path(c.outputName).stem().string());
    // Takes off the outer quotes that gnuplotQuoted put on; a quote inside the name stays doubled.
    stem = stem.substr(1, stem.size() - 2);
    s += "# Drawn by logbook chart; restyle and redraw with: gnuplot " + stem + ".gp\n";
    // Only a default: a redraw can define outfile on gnuplot's command line and send the picture
    // elsewhere without editing the script.
    s += "if (!exists(\"outfile\")) outfile = " + gnuplotQuoted(c.outputName) + "\n";
    s += "datafile = " + gnuplotQuoted(c.dataName) + "\n";
    // The PNG font is one point smaller than the SVG one: a fontSize of 10 gives 'sans,9' here.
    if (format == ChartFormat::svg)
        appendf(s, "set terminal svg size %d,%d dynamic noenhanced font 'sans,%d' background '#ffffff'\n", width, height,
                fontSize);
    else
        appendf(s, "set terminal pngcairo size %d,%d noenhanced font 'sans,%d' background '#ffffff'\n", width, height,
                fontSize - 1);
    // Without noenhanced, gnuplot would read an underscore or a caret in a test's name as markup
    // for a subscript or superscript.
    s += "set output outfile\nset termoption noenhanced\nset encoding utf8\n";
    s += "set datafile separator whitespace\nset datafile missing '?'\n";
    return s;
}

// Nine significant digits without trailing zeros: a third becomes 0.333333333 and 2.0 becomes 2.
std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// rfind from position 0 matches only at the start, so a group with more text after the program's
// name passes too, such as "trellisor (32 bit)".
bool isDisplayProgram(const std::string& group) {
    return group.rfind("pencaster", 0) == 0 || group.rfind("flitterdeck", 0) == 0 || group.rfind("trellisor", 0) == 0;
}

// A program's X11 group before its Wayland group.
int programRank(const std::string& group) {
    static const char* const order[] = {"pencaster", "flitterdeck", "trellisor", "trellisor (32 bit)", "rasterhold"};
    const std::string_view program = groupOnAnyBackend(group);
    // A group that groupOnAnyBackend shortens is a Wayland one; the comparison gives 0 or 1, which
    // is added to the rank below.
    const int wayland = program.size() != group.size();
    // Each program takes two ranks: flitterdeck at index 1 gets 2, and 3 for its Wayland group.
    for (int i = 0; i < 5; ++i)
        if (program == order[i]) return 2 * i + wayland;
    // Behind the listed programs, whose highest rank is 2 * 4 + 1 = 9.
    return 10 + wayland;
}

// A series' values of each test of each group, in first-seen order.
struct Values {
    std::vector<std::string> groups;
    std::map<std::string, std::vector<std::string>> tests;                 // group -> tests in order
    std::map<std::string, std::string> units;                              // group/test -> unit
    // Indexed as the series passed in. A test with no finite value in a series has no entry there,
    // so readers use find and treat a miss as nothing to draw.
    std::vector<std::map<std::string, std::vector<double>>> perSeries;     // group/test -> values
};

// The control character between the two keeps pairs apart that would otherwise join to the same
// text, such as "ab" with "c" and "a" with "bc".
std::string key(const std::string& group, const std::string& test) { return group + '\x1f' + test; }

// Merges the runs of all series into one list of groups and tests, so that every series is drawn
// against the same places on the axis, while the values stay apart by series. Runs that do not
// count, and groups that wanted refuses, leave no trace.
Values gatherValues(const std::vector<Series>& series, bool (*wanted)(const std::string&)) {
    Values v;
    v.perSeries.resize(series.size());
    for (size_t i = 0; i < series.size(); ++i) {
        for (const Run& r : series[i].runs) {
            if (!r.counts()) continue;
            const std::string group = r.group();
            if (!wanted(group)) continue;
            // Has to come before the lookup below, which creates the group's entry and would make
            // it look already seen.
            if (!v.tests.count(group)) v.groups.push_back(group);
            auto& tests = v.tests[group];
            for (const TestValue& t : r.tests) {
                const std::string k = key(group, t.name);
                // The first sighting settles both the test's place in the order and its unit; a
                // later run with another unit does not change it.
                if (!v.units.count(k)) {
                    v.units[k] = t.unit;
                    tests.push_back(t.name);
                }
                // A missing or non-finite value is left out, though its test keeps its place, so a
                // listed test may have no values at all.
                if (t.value && std::isfinite(*t.value)) v.perSeries[i][k].push_back(*t.value);
            }
        }
    }
    // Stable, so groups of equal rank, such as two unlisted programs, stay in first-seen order.
    std::stable_sort(v.groups.begin(), v.groups.end(),
                     [](const std::string& a, const std::string& b) { return programRank(a) < programRank(b); });
    return v;
}

// An exact match, unlike the test for display programs: sizeChart looks the group up under this
// very name with at(), which would throw if another name could pass.
bool isRasterhold(const std::string& group) { return group == "rasterhold"; }

}  // namespace

// In gnuplot's single quotes a quote is written twice and a backslash is plain text: it's becomes
// 'it''s'. Control characters become blanks, so a line break in a label cannot end the command it
// stands in.
std::string gnuplotQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // The cast matters for UTF-8: where char is signed, its bytes from 0x80 up are negative
        // and would count as below 0x20.
        if (c == '\'') out += "''";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) out += ' ';
        else out += c;
    }
    return out + "'";
}

// Shortens a comma-separated list of run numbers for a chart's key. "3,4,5,9" gives the spans 3–5
// and 9 and so "runs 3–5, 9", with the machine's name in front when all the runs share one.
std::string runListLabel(const std::string& ids, const std::vector<Run>& runs) {
    std::vector<long long> numbers;
    for (size_t at = 0; at < ids.size();) {
        const size_t comma = std::min(ids.find(',', at), ids.size());
        // An empty entry, as between two commas, is skipped. strtoll stops at the comma by itself,
        // so the entry need not be cut out first.
        if (comma > at) numbers.push_back(std::strtoll(ids.c_str() + at, nullptr, 10));
        at = comma + 1;
    }
    // Numbers that follow each other as one span, in the order given.
    std::vector<std::string> spans;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        // A span needs at least three numbers: 3,4,5 becomes 3–5, but 3,4 stays as two entries.
        if (j >= i + 2) spans.push_back(std::to_string(numbers[i]) + "–" + std::to_string(numbers[j]));
        else
            for (size_t k = i; k <= j; ++k) spans.push_back(std::to_string(numbers[k]));
        i = j + 1;
    }
    constexpr size_t kShown = 4;
    std::string list;
    for (size_t i = 0; i < spans.size() && i < kShown; ++i) list += (i ? ", " : "") + spans[i];
    // The limit counts spans while the figure in brackets counts runs, so five spans may stand for
    // many more runs than five.
    if (spans.size() > kShown) list += ", … (" + std::to_string(numbers.size()) + " runs)";
    std::string label = (numbers.size() == 1 ? "run " : "runs ") + list;
    if (!runs.empty() && !runs.front().machine.empty() &&
        std::all_of(runs.begin(), runs.end(), [&](const Run& r) { return r.machine == runs.front().machine; }))
        label = runs.front().machine + ": " + label;
    return label;
}

// Judges by the extension alone, in any mix of upper and lower case. With another extension, or
// none, format keeps the value it had.
bool chartFormatOf(const std::string& path, ChartFormat& format) {
    std::string ext = fs::path(path).extension().string();
    // The lambda takes an unsigned char because tolower is undefined for negative values other
    // than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".svg") format = ChartFormat::svg;
    else if (ext == ".png") format = ChartFormat::png;
    else return false;
    return true;
}

namespace {

// Runs after the builder has reset its ChartScript and before header, which writes both names into
// the script. They must match the files that drawIn creates.
void names(ChartScript& out, const std::string& stem, ChartFormat format) {
    out.outputName = stem + (format == ChartFormat::svg ? ".svg" : ".png");
    out.dataName = stem + ".dat";
}

}  // namespace

namespace {

// One panel of a bar chart: a program's tests of one unit, or with a
// baseline all its tests as ratios.
struct Panel {
    // With a baseline unit stays empty, and that is what brings all of a program's tests into one
    // panel.
    std::string group, unit;
    std::vector<std::string> tests;
};

// A bar: where it stands, its median and the span of its runs.
struct Bar {
    // All in the units of the panel's axis: with a baseline, the median and both ends are already
    // divided by the baseline's median.
    double x, median, lo, hi;
    // True with more than one value; a single run has no span worth a whisker.
    bool spread;
};

// The axis of a panel: logarithmic when its values span more than a factor
// of 10, since the small ones would be flat on a linear axis from 0; its
// range then runs from the decade below the smallest to the decade above
// the largest.
struct ValueAxis {
    bool log = false;
    // Set only when log is true; a linear axis runs from 0 to wherever gnuplot ends it.
    double low = 0, high = 0;
};

// Values from 3 to 250 span more than 10 * 3, so the axis is logarithmic from 1 to 1000. Values
// from 20 to 150 stay on a linear one.
ValueAxis valueAxis(const std::vector<std::vector<Bar>>& bars) {
    double lo = 0, hi = 0;
    bool any = false;
    for (const auto& series : bars)
        for (const Bar& b : series) {
            // A bar that reaches 0 or below has no logarithm, so it has no say in the choice;
            // barChart removes such bars if the axis turns out logarithmic.
            if (!(b.lo > 0)) continue;
            lo = any ? std::min(lo, b.lo) : b.lo;
            hi = any ? std::max(hi, b.hi) : b.hi;
            any = true;
        }
    ValueAxis axis;
    if (!any || hi <= 10 * lo) return axis;
    axis.log = true;
    axis.low = std::pow(10.0, std::floor(std::log10(lo)));
    // The 5 % is headroom: a largest value of 99 counts as 103.95, so the axis ends at 1000 and
    // the bar does not touch the top at 100.
    axis.high = std::pow(10.0, std::ceil(std::log10(hi * 1.05)));
    return axis;
}

}  // namespace

// Sorts the tests into panels first, since page size, margins and font depend on them, then fills
// and draws panel by panel. On false only the file names in out are set.
bool barChart(const std::vector<Series>& series, const BarOptions& options, ChartFormat format,
              const std::string& stem, ChartScript& out, std::string& why) {
    out = ChartScript{};
    names(out, stem, format);
    const Values v = gatherValues(series, isDisplayProgram);
    if (v.groups.empty()) {
        why = "no complete run of pencaster, flitterdeck or trellisor to draw";
        return false;
    }
    // A baseline outside the series, such as a negative one, asks for absolute values.
    const bool normalised = options.baseline >= 0 && options.baseline < static_cast<int>(series.size());
    const size_t n = series.size();
    // Absolute values: a panel per unit of each program, so that no axis
    // mixes Mpixels/s with frames/s. Ratios share one axis a program.
    std::vector<Panel> panels;
    for (const std::string& group : v.groups) {
        // The search below starts at this group's first panel; from the beginning it would put two
        // programs with the same unit into one panel.
        const size_t first = panels.size();
        for (const std::string& t : v.tests.at(group)) {
            const std::string unit = normalised ? "" : v.units.at(key(group, t));
            auto it = std::find_if(panels.begin() + static_cast<std::ptrdiff_t>(first), panels.end(),
                                   [&](const Panel& p) { return p.unit == unit; });
            if (it == panels.end()) {
                panels.push_back({group, unit, {}});
                // push_back may move the vector's storage, which leaves the old iterator invalid.
                it = panels.end() - 1;
            }
            it->tests.push_back(t);
        }
    }
    size_t widest = 0;
    for (const Panel& p : panels) widest = std::max(widest, p.tests.size());
    // Held between 1 and the number of panels, so a request for 4 columns with 2 panels leaves no
    // empty places in the row.
    const int columns = static_cast<int>(std::clamp<size_t>(static_cast<size_t>(std::max(1, options.columns)), 1,
                                                             panels.size()));
    // Rounded up: 5 panels in 2 columns need (5 + 1) / 2 = 3 rows.
    const int rows = (static_cast<int>(panels.size()) + columns - 1) / columns;
    // Side by side the panels stand smaller on a page: a larger font keeps
    // their text as large as the page's.
    const int fontSize = columns > 1 ? 13 : 10;
    // Fixed margins line the panels' axes up, and leave room for the last
    // test's slanted name.
    size_t lastName = 0;
    for (const Panel& p : panels) lastName = std::max(lastName, p.tests.back().size());
    // In characters: a last name of 20 bytes asks for 16, one of 3 bytes is raised to 4.
    const int rmargin = static_cast<int>(std::clamp<size_t>(lastName * 8 / 10, 4, 30)), lmargin = 12;
    // Wide enough for the bars, and for the key's widest entry between the
    // margins: gnuplot leaves out a key that does not fit.
    size_t longestLabel = 0;
    for (const Series& se : series) longestLabel = std::max(longestLabel, se.label.size());
    const double charWidth = 0.75 * fontSize;  // as gnuplot reckons a character
    // With 6 tests and 4 series the bars ask for 140 + 24 * 28 = 812 pixels, more than the least
    // width of 640; a long label can ask for more still.
    const int panelWidth = std::max({640, 140 + static_cast<int>(widest * n) * 28,
                                     static_cast<int>((longestLabel + 10 + lmargin + rmargin) * charWidth)});
    const int width = columns * panelWidth;
    const int panelHeight = columns > 1 ? 420 : 330;
    std::string s = header("Grouped bars: a group per test, a bar per source, a panel per program and unit", format,
                           out, width, panelHeight * rows, fontSize);
    s += "set style fill solid 0.85 border rgb '#333333'\nset grid ytics mytics lc rgb '#dddddd', lc rgb '#f0f0f0'\n";
    s += "set key outside top center horizontal\nset xtics nomirror rotate by -25 left\nset ytics nomirror\n";
    s += "set offsets 0.5, 0.5, 0, 0\nset bmargin 6\nset format y '%g'\n";
    appendf(s, "set lmargin %d\nset rmargin %d\n", lmargin, rmargin);
    // The bars of a test share 0.8 of the distance of 1 between tests, which leaves a gap of 0.2
    // between groups. With 4 series each has 0.2 and is drawn 0.184 wide, so neighbours do not
    // touch.
    const double boxWidth = 0.8 / static_cast<double>(n);
    appendf(s, "set boxwidth %s absolute\n", number(boxWidth * 0.92).c_str());
    if (panels.size() > 1) appendf(s, "set multiplot layout %d,%d rowsfirst\n", rows, columns);
    // Runs on across the panels, as all of them read the same data file; it goes up once for each
    // block written.
    int block = 0;
    for (const Panel& panel : panels) {
        // The bars of each series, then the axis they need.
        std::vector<std::vector<Bar>> bars(n);
        for (size_t si = 0; si < n; ++si) {
            for (size_t ti = 0; ti < panel.tests.size(); ++ti) {
                const std::string k = key(panel.group, panel.tests[ti]);
                const auto it = v.perSeries[si].find(k);
                if (it == v.perSeries[si].end() || it->second.empty()) continue;
                double scale = 1;
                if (normalised) {
                    const auto base = v.perSeries[options.baseline].find(k);
                    // No ratio can be formed without a baseline value above 0 for this test, so
                    // the bar is left out for every series.
                    if (base == v.perSeries[options.baseline].end() || base->second.empty()) continue;
                    const double m = median(base->second);
                    if (!(m > 0)) continue;
                    scale = 1 / m;
                }
                const auto& values = it->second;
                // Centres the group on the test's tick: with 4 series, test 2 has its bars at 1.7,
                // 1.9, 2.1 and 2.3. The place depends on the series' index, so a missing bar
                // leaves a gap and the others do not move.
                const double x = static_cast<double>(ti) + (static_cast<double>(si) - (n - 1) / 2.0) * boxWidth;
                // The span is scaled like the median: values 50, 60 and 70 against a baseline
                // median of 40 give a bar of 1.5 with a whisker from 1.25 to 1.75.
                bars[si].push_back({x, median(values) * scale,
                                    *std::min_element(values.begin(), values.end()) * scale,
                                    *std::max_element(values.begin(), values.end()) * scale, values.size() > 1});
            }
        }
        const ValueAxis axis = valueAxis(bars);
        if (axis.log) {
            // A bar at or below 0 has no place on a log axis.
            for (auto& series : bars)
                series.erase(std::remove_if(series.begin(), series.end(), [](const Bar& b) { return !(b.lo > 0); }),
                             series.end());
            appendf(s, "set logscale y 10\nset mytics 10\nset yrange [%s:%s]\n", number(axis.low).c_str(),
                    number(axis.high).c_str());
        } else {
            // Settings carry over from one panel to the next in a multiplot, so each branch has to
            // set all that the other one changes.
            s += "unset logscale y\nset mytics default\nset yrange [0:*]\n";
        }
        s += "set xtics (";
        for (size_t ti = 0; ti < panel.tests.size(); ++ti)
            appendf(s, "%s%s %zu", ti ? ", " : "", gnuplotQuoted(panel.tests[ti]).c_str(), ti);
        s += ")\n";
        std::string ylabel, title = panel.group;
        if (normalised) {
            title += " (higher is faster)";
            ylabel = "relative to " + series[options.baseline].label;
            // Marks the baseline's level. The arrow has a fixed number so that the next panel
            // replaces it and does not add another.
            s += "set arrow 1 from graph 0, first 1 to graph 1, first 1 nohead dt 2 lc rgb '#555555' front\n";
        } else {
            ylabel = panel.unit;
            title += ": " + panel.unit + " (higher is faster)";
            s += "unset arrow 1\n";
        }
        if (axis.log) ylabel += " (log scale)";
        s += "set ylabel " + gnuplotQuoted(ylabel) + "\n";
        s += "set title " + gnuplotQuoted(title) + "\n";
        std::string plots;
        for (size_t si = 0; si < n; ++si) {
            // A series without bars here gets neither a block nor a key entry; block stays as it
            // is, so the indices have no holes.
            if (bars[si].empty()) continue;
            bool whiskers = false;
            out.data += "# " + std::to_string(block) + ": x median min max\n";
            for (const Bar& b : bars[si]) {
                out.data += number(b.x) + " " + number(b.median) + " " + number(b.lo) + " " + number(b.hi) + "\n";
                whiskers = whiskers || b.spread;
            }
            // Two blank lines end a block for gnuplot's index; with one, the next block would
            // still belong to this one.
            out.data += "\n\n";
            appendf(plots, "%s datafile index %d using 1:2 with boxes lc rgb '%s' title %s", plots.empty() ? "" : ", \\\n",
                    block, colour(si), gnuplotQuoted(series[si].label).c_str());
            // Drawn from the lowest value upwards by the difference of columns 4 and 3, with flat
            // heads as end strokes. In a block with mixed bars, a single-run bar gets a length of
            // 0.
            if (whiskers)
                appendf(plots,
                        ", \\\n datafile index %d using 1:3:(0):(column(4) - column(3)) with vectors heads size "
                        "screen 0.006,90 lc rgb '#222222' notitle",
                        block);
            out.bars += static_cast<int>(bars[si].size());
            ++block;
        }
        if (plots.empty()) {
            // A constant off the axes: the panel stays, empty but for its note.
            s += std::string("unset logscale y\nset label 9 '") +
                 (normalised ? "no values of the baseline" : "no values") +
                 "' at graph 0.5, graph 0.5 center\nplot [0:1] [0:1] -1 notitle\nunset label 9\n";
        } else {
            s += "plot" + plots + "\n";
        }
    }
    if (panels.size() > 1) s += "unset multiplot\n";
    out.script = s;
    return true;
}

// Takes the image size out of each test's name and plots the median over it, a panel for each
// column. Tests, runs and missing values are handled by gatherValues as for the bars.
bool sizeChart(const std::vector<Series>& series, ChartFormat format, const std::string& stem, ChartScript& out,
               std::string& why) {
    out = ChartScript{};
    names(out, stem, format);
    const Values v = gatherValues(series, isRasterhold);
    if (v.groups.empty()) {
        why = "no complete run of rasterhold to draw";
        return false;
    }
    static const char* const kColumns[] = {"enlarge", "save", "load", "scroll repeat", "rotate"};
    const auto& tests = v.tests.at("rasterhold");
    std::string s = header("Rasterhold: each column against the image size, log-log, a line per machine", format, out,
                           960, 680);
    s += "set logscale xy 10\nset grid xtics ytics mxtics mytics lc rgb '#e4e4e4'\nset key top left Left reverse\n";
    s += "set xlabel 'image size (MB)'\nset format y '%g'\nset format x '%g'\nset mxtics 10\nset mytics 10\n";
    // Five columns in six places: the last one stays free.
    s += "set multiplot layout 2,3\n";
    int block = 0;
    for (const char* column : kColumns) {
        // The 1.0 MB test is asked for only to learn the column's unit; if it is not known,
        // seconds are assumed.
        const support::TestInfo* info = support::findTestInfo("rasterhold", std::string(column) + " 1.0 MB");
        const std::string unit = info ? info->unit : "s";
        std::string plots;
        // The point the reference line goes through. With 8 MB in 4 s the line is 4 * x / 8, which
        // stands at 1 s for 2 MB; a steeper curve costs more than in proportion.
        double refX = 0, refY = 0;
        for (size_t si = 0; si < series.size(); ++si) {
            std::vector<std::pair<double, double>> points;
            for (const std::string& t : tests) {
                if (t.rfind(std::string(column) + " ", 0) != 0) continue;
                const support::TestInfo* ts = support::findTestInfo("rasterhold", t);
                // The prefix alone would also accept a column whose name goes on after the blank,
                // so the name from the test's own entry has to be the same.
                if (!ts || std::string(ts->name) != column) continue;
                const size_t mbAt = t.rfind(" MB");
                // In "scroll repeat 2.5 MB" the last " MB" is at 17; the search backwards from 16
                // finds the blank at 13, and the number starts at 14.
                const size_t blank = t.rfind(' ', mbAt - 1);
                const double mb = std::strtod(t.c_str() + blank + 1, nullptr);
                const auto it = v.perSeries[si].find(key("rasterhold", t));
                if (it == v.perSeries[si].end() || it->second.empty()) continue;
                const double y = median(it->second);
                // A log axis has no place for a time that printed as 0.
                if (!(mb > 0) || !(y > 0)) continue;
                points.emplace_back(mb, y);
            }
            if (points.empty()) continue;
            // By size, so that the line runs from left to right and the last point is the largest
            // image.
            std::sort(points.begin(), points.end());
            // 0 means not yet set, which is unambiguous as each point has a size above 0. Later
            // series leave the first one's point alone.
            if (refX == 0) refX = points.back().first, refY = points.back().second;
            out.data += "# " + std::to_string(block) + ": MB " + column + "\n";
            for (const auto& [x, y] : points) out.data += number(x) + " " + number(y) + "\n";
            out.data += "\n\n";
            appendf(plots, "%s datafile index %d using 1:2 with linespoints lw 1.5 pt 7 ps 0.6 lc rgb '%s' title %s",
                    plots.empty() ? "" : ", \\\n", block, colour(si), gnuplotQuoted(series[si].label).c_str());
            out.points += static_cast<int>(points.size());
            ++block;
        }
        s += "set title " + gnuplotQuoted(std::string(column) + " (" + unit + ")") + "\n";
        s += "set ylabel " + gnuplotQuoted(unit) + "\n";
        if (plots.empty()) {
            s += "set label 9 'no values above 0' at graph 0.5, graph 0.5 center\n"
                 "plot [1:10] [1:10] 0.1 notitle\nunset label 9\n";
            // Has to skip the reference line: without a point refX is still 0, and the line would
            // divide by it.
            continue;
        }
        // The reference: cost in proportion to the image, through the
        // first line's largest image.
        appendf(plots, ", \\\n %s * x / %s with lines dt 2 lc rgb '#777777' title 'slope 1'", number(refY).c_str(),
                number(refX).c_str());
        s += "plot" + plots + "\n";
    }
    s += "unset multiplot\n";
    out.script = s;
    // Runs may exist and still give no point, for instance when each median is 0. The script is
    // filled in by then, but the result tells the caller not to draw it.
    if (out.points == 0) {
        why = "rasterhold's runs have no time above 0 to draw on log axes";
        return false;
    }
    return true;
}

// One horizontal bar per test, from 1 to its speed ratio on a log axis. Rows keep the comparison's
// order, and a row's index is its height on the y axis, for the names as well as for the bars.
bool verdictChart(const Comparison& c, const std::string& labelA, const std::string& labelB, ChartFormat format,
                  const std::string& stem, ChartScript& out, std::string& why) {
    out = ChartScript{};
    names(out, stem, format);
    struct Row {
        std::string name;
        double ratio;
        bool called;
    };
    // A ratio that is absent, not above 0 or not finite makes no row: the log axis and the 1 /
    // ratio below could not take it.
    std::vector<Row> rows;
    for (const ProgramComparison& p : c.programs)
        for (const TestComparison& t : p.tests)
            if (t.speedRatio && *t.speedRatio > 0 && std::isfinite(*t.speedRatio))
                rows.push_back({p.group + ": " + t.test, *t.speedRatio,
                                t.verdict == Verdict::slower || t.verdict == Verdict::faster});
    if (rows.empty()) {
        why = "the two sides share no test with a ratio to draw";
        return false;
    }
    // 16 pixels a row plus a fixed 110 for what surrounds them: 20 rows make 430.
    const int height = 110 + 16 * static_cast<int>(rows.size());
    std::string s = header("Verdicts: the speed ratio of every test, B against A", format, out, 900, height);
    // A scale symmetric about 1, so that twice as fast and half as fast
    // stand as far from it, reaching the first round ratio beyond every
    // bar and at least 0.5 and 2; ticks at the same round ratios, below
    // the bars and above them.
    static const double kReach[] = {2, 5, 10, 20, 50, 100, 200, 500, 1000};
    // The largest factor away from 1 in either direction. A ratio of 0.3 counts as 3.33, which
    // with 5 % of room gives a reach of 5 and an axis from 0.2 to 5.
    double extent = 1;
    for (const Row& r : rows) extent = std::max(extent, std::max(r.ratio, 1 / r.ratio));
    // Stays if no round ratio is large enough: the axis then ends at 1000, however far a bar goes.
    double reach = kReach[std::size(kReach) - 1];
    for (double t : kReach)
        if (t >= extent * 1.05) {
            reach = t;
            break;
        }
    s += "set logscale x 10\nset logscale x2 10\nset grid xtics lc rgb '#e4e4e4'\nset key outside top center horizontal\n";
    // The first row on top.
    appendf(s, "set xrange [%s:%s]\nset x2range [%s:%s]\nset yrange [%s:-0.7]\n", number(1 / reach).c_str(),
            number(reach).c_str(), number(1 / reach).c_str(), number(reach).c_str(),
            number(rows.size() - 0.3).c_str());
    std::string ticks;
    // The slight tolerance keeps the end ticks, as 1 / reach may differ from the written constant
    // by rounding. A reach of 5 keeps 0.2, 0.5, 0.8, 1, 1.25, 2 and 5.
    for (double t : {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 0.8, 1.0, 1.25, 2.0, 5.0, 10.0, 20.0, 50.0,
                     100.0, 200.0, 500.0, 1000.0})
        if (t >= 1 / reach * 0.999 && t <= reach * 1.001) ticks += (ticks.empty() ? "" : ", ") + number(t);
    s += "set xtics nomirror (" + ticks + ")\nset x2tics nomirror (" + ticks + ")\n";
    s += "set xlabel " + gnuplotQuoted("speed of " + labelB + " against " + labelA + " (above 1: faster)") + "\n";
    s += "set title " + gnuplotQuoted(labelB + " against " + labelA) + "\n";
    size_t longest = 0;
    for (const Row& r : rows) longest = std::max(longest, r.name.size());
    // Room for the longest name plus 2 characters, but no less than 12 and no more than 60.
    appendf(s, "set lmargin %d\nset ytics nomirror (", static_cast<int>(std::min<size_t>(60, std::max<size_t>(12, longest + 2))));
    for (size_t i = 0; i < rows.size(); ++i) appendf(s, "%s%s %zu", i ? ", " : "", gnuplotQuoted(rows[i].name).c_str(), i);
    s += ")\n";
    s += "set arrow 1 from first 1, graph 0 to first 1, graph 1 nohead lc rgb '#000000' front\n";
    // Four kinds: slower or faster, called or not.
    struct Kind {
        bool faster, called;
        // Goes into the script between single quotes as it stands, not through gnuplotQuoted, so
        // it must not contain a quote.
        const char* title;
    };
    const Kind kinds[] = {{false, true, "slower"},
                          {true, true, "faster"},
                          {false, false, "slower, not called by the U test"},
                          {true, false, "faster, not called by the U test"}};
    std::string plots;
    int block = 0;
    for (const Kind& k : kinds) {
        std::string data;
        int count = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            // Each row fits exactly one kind, so none is drawn twice or lost; a ratio of exactly 1
            // counts as faster.
            if (r.called != k.called || (r.ratio >= 1) != k.faster) continue;
            // Six columns for boxxyerror: the point, then the box's ends in x and in y. A ratio of
            // 0.5 in row 3 gives 0.5 3 0.5 1 2.65 3.35, a box from the bar's tip to 1.
            data += number(r.ratio) + " " + std::to_string(i) + " " + number(std::min(1.0, r.ratio)) + " " +
                    number(std::max(1.0, r.ratio)) + " " + number(i - 0.35) + " " + number(i + 0.35) + "\n";
            ++count;
        }
        if (!count) continue;
        out.data += "# " + std::to_string(block) + ": ratio row from to row-low row-high (" + k.title + ")\n" + data +
                    "\n\n";
        // The hue tells the direction and the fill tells the test's verdict: solid when called, an
        // empty frame when not.
        const char* c = k.faster ? kFaster : kSlower;
        appendf(plots, "%s datafile index %d using 1:2:3:4:5:6 with boxxyerror lc rgb '%s' lw 1.5 fs %s lc rgb '%s' title '%s'",
                plots.empty() ? "" : ", \\\n", block, c, k.called ? "solid 0.85 border" : "empty border", c, k.title);
        out.bars += count;
        ++block;
    }
    // There is at least one row, so at least one kind has added to plots and the command is not
    // empty.
    s += "plot" + plots + "\n";
    out.script = s;
    return true;
}

namespace {

bool writeFile(const fs::path& path, const std::string& text, std::string& why) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    // Closed before the check, since buffered text may only reach the disk here and a full disk
    // would show no earlier.
    f.close();
    if (!f) {
        why = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// ---- stopping on a signal ----

volatile sig_atomic_t stopBy = 0;    // the signal that stops the drawing
// Above 0 while a StopDeferred exists; at 0 the handler ends the process on the spot.
std::atomic<int> deferred{0};        // spans in hand that have something to undo
// Without the pipe, a signal that comes between the check of stopBy and the start of poll would go
// unnoticed until the next wakeup. The byte is not read out again, so later polls return at once
// too. Both ends are -1 until stopOnSignals, and poll passes over a negative descriptor.
int wake[2] = {-1, -1};              // written by the handler: wakes the wait for gnuplot

// May interrupt the program anywhere, even inside an allocation, so it keeps to calls allowed in a
// handler, _exit and write. The exit status follows the shell's custom: SIGINT, number 2, gives
// 130.
void onStopSignal(int sig) {
    // Nothing to undo: end at once, as the signal would.
    if (!deferred) _exit(128 + sig);
    if (!stopBy) stopBy = sig;
    // The interrupted code may be about to read errno after a failed call, and write could change
    // it.
    const int saved = errno;
    if (wake[1] >= 0) (void)!write(wake[1], "", 1);
    errno = saved;
}

// Seconds gnuplot may take: $LOGBOOK_GNUPLOT_TIMEOUT, else a minute.
double gnuplotTimeLimit() {
    if (const char* text = std::getenv("LOGBOOK_GNUPLOT_TIMEOUT"); text && *text) {
        char* end = nullptr;
        const double secs = std::strtod(text, &end);
        // The whole text has to be a number above 0: "30s", "0" and "-5" all fall back to the
        // minute.
        if (end != text && *end == '\0' && secs > 0) return secs;
    }
    return 60;
}

// Needs a non-blocking descriptor, so that the loop ends once the pipe is empty even if some
// process still holds it open. Past 16384 bytes it goes on reading but drops the text.
void appendMessages(int fd, std::string& messages) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        if (messages.size() < 16384) messages.append(buffer, static_cast<size_t>(n));
}

// Ends gnuplot: asked first, then killed if it does not go within a second.
void endChild(pid_t pid, int pidfd) {
    kill(pid, SIGTERM);
    bool gone = false;
    // The pidfd becomes readable at the child's end but does not reap it; the waitpid at the
    // bottom still has to. A poll that fails or is interrupted counts as not gone and leads to
    // SIGKILL.
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        gone = poll(&p, 1, 1000) > 0;
    } else {
        // The same second without a pidfd: 100 tries, 10 ms apart.
        for (int i = 0; i < 100 && !gone; ++i) {
            gone = waitpid(pid, nullptr, WNOHANG) == pid;
            if (!gone) usleep(10000);
        }
        // This waitpid has already reaped the child, so its number must not be signalled or waited
        // for again.
        if (gone) return;
    }
    if (!gone) kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Runs gnuplot on the script in folder; its messages in why on failure.
// A stop signal or the time limit ends it.
bool runGnuplot(const fs::path& folder, const std::string& script, std::string& why) {
    // A signal may have come before this point, while the files were being written; then gnuplot
    // is not started at all.
    if (stopBy) {
        why = "stopped by signal " + std::to_string(stopBy);
        return false;
    }
    const char* named = std::getenv("LOGBOOK_GNUPLOT");
    const char* program = named && *named ? named : "gnuplot";
    int errors[2];
    // Close-on-exec keeps the pipe's own descriptors out of gnuplot, which is left with only the
    // copy that becomes its standard error.
    if (pipe2(errors, O_CLOEXEC) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string dir = folder.string();
    const pid_t pid = fork();
    if (pid < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        close(errors[0]);
        close(errors[1]);
        return false;
    }
    if (pid == 0) {
        // The child's errors go to the pipe, while its input and other output go to /dev/null, so
        // it cannot wait on the terminal or write to it.
        dup2(errors[1], 2);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) dup2(devnull, 0), dup2(devnull, 1);
        // _exit and not exit: the child has copies of the parent's unwritten stdio buffers and
        // exit handlers, which must not run twice.
        if (chdir(dir.c_str()) != 0) _exit(126);
        const char* argv[] = {program, script.c_str(), nullptr};
        execvp(program, const_cast<char* const*>(argv));
        // Not found: say where a gnuplot comes from (the package, or the
        // variable that named a program that is not there).
        const int error = errno;
        // The opening words and the status 127 go together: the parent recognises a failed start
        // by both and passes the line on as it is.
        std::string msg = std::string("cannot run ") + program + ": " + std::strerror(error);
        if (error == ENOENT)
            msg += program == named ? " (LOGBOOK_GNUPLOT names it)"
                                    : " (install the gnuplot package: apt install gnuplot-nox)";
        msg += "\n";
        (void)!write(2, msg.data(), msg.size());
        _exit(127);
    }
    // While the parent held its own writing end, reading would not report the end of the messages
    // after gnuplot is gone.
    close(errors[1]);
    fcntl(errors[0], F_SETFL, O_NONBLOCK);
    // Readable once gnuplot has ended; without it (an old kernel), ask
    // every few milliseconds.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    // A steady clock, so that setting the system's time neither shortens nor lengthens the limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(gnuplotTimeLimit());
    std::string messages;
    bool pipeOpen = true, ended = false, timedOut = false;
    int status = 0;
    // Waits on the stop pipe, gnuplot's end and its messages together. The messages have to be
    // read as they come: a full pipe would block gnuplot, which would then not end.
    while (!ended && !stopBy) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        // The order counts: the stop pipe is at 0, and the pidfd, if there is one, at 1, where it
        // is looked up below. The message pipe comes last because it drops out once closed.
        fds[count++] = {wake[0], POLLIN, 0};
        if (pidfd >= 0) fds[count++] = {pidfd, POLLIN, 0};
        const nfds_t pipeAt = count;
        if (pipeOpen) fds[count++] = {errors[0], POLLIN, 0};
        // With a pidfd the wait may last until the deadline, since each event wakes it; without
        // one, only a look every 10 ms shows that gnuplot has ended.
        const int tick = pidfd >= 0 ? static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)) : 10;
        if (poll(fds, count, std::min(tick, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)))) < 0 &&
            errno != EINTR)
            break;
        if (pipeOpen && (fds[pipeAt].revents & (POLLIN | POLLHUP))) {
            char buffer[4096];
            const ssize_t n = read(errors[0], buffer, sizeof buffer);
            if (n > 0 && messages.size() < 16384) messages.append(buffer, static_cast<size_t>(n));
            // Taken out of the set at its end, or the hang-up would be reported on every round and
            // the loop would spin.
            if (n == 0) pipeOpen = false;
        }
        // The process's end counts, not the pipe's: gnuplot may close its standard error early, or
        // leave it open in a child of its own.
        if (pidfd >= 0 ? (fds[1].revents & POLLIN) != 0 : waitpid(pid, &status, WNOHANG) == pid) {
            if (pidfd >= 0)
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            ended = true;
        }
    }
    // Messages may still be in the pipe when the process has ended, and the last ones often hold
    // the error.
    if (ended) {
        appendMessages(errors[0], messages);
    } else {
        endChild(pid, pidfd);
    }
    close(errors[0]);
    if (pidfd >= 0) close(pidfd);
    if (!ended && stopBy) {
        why = "stopped by signal " + std::to_string(stopBy);
        return false;
    }
    if (timedOut) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%s did not finish within %g s and was ended (LOGBOOK_GNUPLOT_TIMEOUT sets the limit in seconds)",
                      program, gnuplotTimeLimit());
        why = text;
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        // The signal may have come just as gnuplot finished; the chart is then complete, but the
        // caller has to stop.
        if (stopBy) {
            why = "stopped by signal " + std::to_string(stopBy);
            return false;
        }
        return true;
    }
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == ' ')) messages.pop_back();
    // A gnuplot that could not be started says so itself, in one line.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && messages.rfind("cannot run ", 0) == 0) {
        why = messages;
        return false;
    }
    why = std::string(program) + " failed" + (messages.empty() ? "" : ":\n" + messages);
    return false;
}

// Owns the folder and removes it with all that is still in it when it goes out of scope. An empty
// path means that none was made. Errors are dropped, as a destructor has no way to report them.
struct ScratchFolder {
    fs::path path;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// mkdtemp writes the chosen letters over the X's in the string itself, hence the modifiable copy.
// The path is handed over only after success, so the destructor removes nothing that was not made
// here.
bool makeScratch(const fs::path& under, ScratchFolder& scratch, std::string& why) {
    std::string pattern = (under / ".logbook-chart-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why = "cannot make a folder in " + under.string() + ": " + std::strerror(errno);
        return false;
    }
    scratch.path = pattern;
    return true;
}

// Stops at the first step that fails, and that step's reason is left in why. The script is passed
// by its bare name because gnuplot is started inside the folder.
bool drawIn(const ScratchFolder& scratch, const ChartScript& chart, std::string& why) {
    const std::string scriptName = fs::path(chart.outputName).stem().string() + ".gp";
    return writeFile(scratch.path / scriptName, chart.script, why) &&
           writeFile(scratch.path / chart.dataName, chart.data, why) && runGnuplot(scratch.path, scriptName, why);
}

}  // namespace

// The pipe comes before the handlers, so that a signal finds it ready. A later call returns at
// once if the pipe exists.
void stopOnSignals() {
    if (wake[0] >= 0) return;
    // Non-blocking, so that the handler's write cannot hang on a full pipe. If there is no pipe,
    // the handlers are still set and only the quick wakeup is missing.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) wake[0] = wake[1] = -1;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes go on by themselves; poll is not restarted in spite of this
    // flag, so the wait for gnuplot still returns.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

// 0 as long as no signal has been put off.
int stopSignal() { return stopBy; }

// Counted, not just set, so that a caller may hold its own around several drawings.
StopDeferred::StopDeferred() { ++deferred; }

// A signal that came in the meantime is not raised again here; whoever held it off finds it
// through stopSignal.
StopDeferred::~StopDeferred() { --deferred; }

// Draws beside the target and moves the finished picture over it, so a failed or stopped drawing
// leaves an earlier chart as it was. The scratch folder is in the target's own folder because
// rename does not work across file systems.
bool drawChart(const ChartScript& chart, const std::string& path, bool keepScript, std::string& why) {
    const fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const StopDeferred untilRemoved;  // the scratch folder goes first, whatever stops the drawing
    // Declared after untilRemoved and so destroyed before it: signals are held off until the
    // folder is gone. The two must keep this order.
    ScratchFolder scratch;
    if (!makeScratch(folder, scratch, why) || !drawIn(scratch, chart, why)) return false;
    if (stopBy) {
        why = "stopped by signal " + std::to_string(stopBy);
        return false;
    }
    std::error_code ec;
    fs::rename(scratch.path / chart.outputName, target, ec);
    if (ec) {
        why = "cannot write " + path + ": " + ec.message();
        return false;
    }
    if (keepScript) {
        const std::string scriptName = fs::path(chart.outputName).stem().string() + ".gp";
        // The chart is already in place here, so false from this loop means only that the script
        // or its data could not be kept. Both take their names from the chart's outputName, not
        // from path, and replace files of the same name.
        for (const std::string& name : {scriptName, chart.dataName}) {
            fs::rename(scratch.path / name, folder / name, ec);
            if (ec) {
                why = "cannot keep " + (folder / name).string() + ": " + ec.message();
                return false;
            }
        }
    }
    return true;
}

// Goes the way of drawChart but hands back the picture as text and leaves no file behind. svg is
// assigned only on success.
bool renderSvg(const ChartScript& chart, std::string& svg, std::string& why) {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    const StopDeferred untilRemoved;
    ScratchFolder scratch;
    if (!makeScratch(tmp, scratch, why) || !drawIn(scratch, chart, why)) return false;
    std::ifstream in(scratch.path / chart.outputName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened, as when gnuplot reported success without writing
    // its output.
    if (!in && !in.eof()) {
        why = "cannot read the chart gnuplot drew";
        return false;
    }
    svg = text.str();
    return true;
}

}  // namespace logbook
