/*
 * Turns runs and comparisons into gnuplot scripts and has gnuplot draw them. barChart, sizeChart
 * and verdictChart fill a ChartScript with names, script and data without touching the disk, and
 * return false with a reason when nothing can be drawn. drawChart and renderSvg write script and
 * data into a scratch folder, run gnuplot there, then move the picture to its place or read it
 * back. Script and data are tied by block numbers: a plotted set is one data block, and the plot
 * command names it by index, so both must be written in step.
 */
#include "logbook/chart.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "logbook/stats.h"

namespace logbook {

namespace {

namespace fs = std::filesystem;

// A colour-blind-safe palette (Okabe and Ito), one colour a series.
const char* const kColours[] = {"#0072b2", "#e69f00", "#009e73", "#cc79a7", "#56b4e9", "#d55e00", "#f0e442", "#000000"};
// The palette's own orange-red and green, used by verdictChart, where colour stands for the
// direction of a change and not for a series.
constexpr const char* kSlower = "#d55e00";
constexpr const char* kFaster = "#009e73";

// Starts again after the eighth colour, so series 8 looks like series 0 and is told apart by its
// title.
const char* colour(size_t i) { return kColours[i % (sizeof kColours / sizeof kColours[0])]; }

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends at most 511 bytes a call and cuts the rest without a sign, so longer text, such as a
// whole plot command, is joined with + instead. A format error appends nothing.
void appendf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buffer[512];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n > 0) out.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// The head every script shares: where it draws and the terminal.
std::string header(const std::string& what, ChartFormat format, const ChartScript& c, int width, int height) {
    std::string s;
    s += "# " + what + "\n";
    // The name has no control characters (gnuplotQuoted's rule), so the
    // comment stays one line.
    std::string stem = gnuplotQuoted(fs::path(c.outputName).stem().string());
    // Takes off the outer quotes that gnuplotQuoted added; what is wanted here is its replacing of
    // control characters, not the quoting.
    stem = stem.substr(1, stem.size() - 2);
    s += "# Drawn by logbook chart; restyle and redraw with: gnuplot " + stem + ".gp\n";
    // A name set beforehand, as with gnuplot -e, wins over this default, so a kept script can draw
    // to another file without being edited. The plot commands refer to the data through the
    // datafile variable set next.
    s += "if (!exists(\"outfile\")) outfile = " + gnuplotQuoted(c.outputName) + "\n";
    s += "datafile = " + gnuplotQuoted(c.dataName) + "\n";
    if (format == ChartFormat::svg)
        appendf(s, "set terminal svg size %d,%d dynamic noenhanced font 'sans,10' background '#ffffff'\n", width, height);
    else
        appendf(s, "set terminal pngcairo size %d,%d noenhanced font 'sans,9' background '#ffffff'\n", width, height);
    // Without enhanced text, characters such as _ and ^ in test names and labels print as they are
    // and don't turn into subscripts and superscripts.
    s += "set output outfile\nset termoption noenhanced\nset encoding utf8\n";
    s += "set datafile separator whitespace\nset datafile missing '?'\n";
    return s;
}

// Nine significant digits without trailing zeros: 0.5 stays 0.5 and a third becomes 0.333333333.
std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// A test of the beginning of the name, so that a group like "trellisor (32 bit)" is taken too. The
// rasterhold group is not among them; sizeChart draws it.
bool isDisplayProgram(const std::string& group) {
    return group.rfind("pencaster", 0) == 0 || group.rfind("flitterdeck", 0) == 0 || group.rfind("trellisor", 0) == 0;
}

// Place of a group's panel in the bar chart, by exact name. Names not in the list share rank 5 and
// come last; the stable sort keeps those in the order they were seen. The 5 is also the length of
// the list and must grow with it.
int programRank(const std::string& group) {
    static const char* const order[] = {"pencaster", "flitterdeck", "trellisor", "trellisor (32 bit)", "rasterhold"};
    for (int i = 0; i < 5; ++i)
        if (group == order[i]) return i;
    return 5;
}

// A series' values of each test of each group, in first-seen order.
struct Values {
    std::vector<std::string> groups;
    std::map<std::string, std::vector<std::string>> tests;                 // group -> tests in order
    std::map<std::string, std::string> units;                              // group/test -> unit
    // Indexed like the caller's list of series. A key is absent when that series has no usable
    // value for the test, so readers have to look it up with find.
    std::vector<std::map<std::string, std::vector<double>>> perSeries;     // group/test -> values
};

// The separator is a control character that ordinary names don't contain, so two pairs can't run
// together: "a b" with "c" and "a" with "b c" give different keys.
std::string key(const std::string& group, const std::string& test) { return group + '\x1f' + test; }

// Collects the values of all counting runs whose group the filter accepts. Several runs of one
// test in a series add up to a list, from which the charts take median, minimum and maximum.
Values gatherValues(const std::vector<Series>& series, bool (*wanted)(const std::string&)) {
    Values v;
    v.perSeries.resize(series.size());
    for (size_t i = 0; i < series.size(); ++i) {
        for (const Run& r : series[i].runs) {
            if (!r.counts()) continue;
            const std::string group = r.group();
            if (!wanted(group)) continue;
            // Has to come before the next line, whose [] creates the entry and would make every
            // group look known.
            if (!v.tests.count(group)) v.groups.push_back(group);
            auto& tests = v.tests[group];
            for (const TestValue& t : r.tests) {
                const std::string k = key(group, t.name);
                // The first run to show a test settles its unit and its place on the axis. That
                // happens even if its value is missing, so a test can have a place without a bar.
                if (!v.units.count(k)) {
                    v.units[k] = t.unit;
                    tests.push_back(t.name);
                }
                // Absent, infinite and NaN values are left out here, so the medians and extremes
                // further on work with finite numbers.
                if (t.value && std::isfinite(*t.value)) v.perSeries[i][k].push_back(*t.value);
            }
        }
    }
    std::stable_sort(v.groups.begin(), v.groups.end(),
                     [](const std::string& a, const std::string& b) { return programRank(a) < programRank(b); });
    return v;
}

bool isRasterhold(const std::string& group) { return group == "rasterhold"; }

}  // namespace

// Makes a single-quoted gnuplot string, in which a quote is written twice and a backslash has no
// special meaning: it's becomes 'it''s'. Control characters turn into blanks, so a label with a
// line break can't end the script line it stands in.
std::string gnuplotQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "''";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) out += ' ';
        else out += c;
    }
    return out + "'";
}

// Goes by the extension in any case, so chart.SVG is accepted. With any other extension it returns
// false and leaves format untouched.
bool chartFormatOf(const std::string& path, ChartFormat& format) {
    std::string ext = fs::path(path).extension().string();
    // The parameter is an unsigned char because tolower is undefined for the negative values a
    // plain char may have.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".svg") format = ChartFormat::svg;
    else if (ext == ".png") format = ChartFormat::png;
    else return false;
    return true;
}

namespace {

// Picture and data share one stem, and drawIn derives the script's name from the picture's, so the
// three files belong together by name.
void names(ChartScript& out, const std::string& stem, ChartFormat format) {
    out.outputName = stem + (format == ChartFormat::svg ? ".svg" : ".png");
    out.dataName = stem + ".dat";
}

}  // namespace

// Draws one panel per program and, in it, one group of bars per test with one bar per series: the
// median of that series' runs, with whiskers from the lowest to the highest. With a baseline, each
// value is divided by the baseline's median for the same test.
bool barChart(const std::vector<Series>& series, const BarOptions& options, ChartFormat format,
              const std::string& stem, ChartScript& out, std::string& why) {
    out = ChartScript{};
    names(out, stem, format);
    const Values v = gatherValues(series, isDisplayProgram);
    if (v.groups.empty()) {
        why = "no complete run of pencaster, flitterdeck or trellisor to draw";
        return false;
    }
    // A baseline that is negative or beyond the list means none, and the bars show the measured
    // values.
    const bool normalised = options.baseline >= 0 && options.baseline < static_cast<int>(series.size());
    const size_t n = series.size();
    const int panels = static_cast<int>(v.groups.size());
    int widest = 0;
    for (const auto& g : v.groups) widest = std::max(widest, static_cast<int>(v.tests.at(g).size()));
    // Grows with the panel that has the most tests, 28 pixels a bar, but not below 640. Eight
    // tests and three series give 140 + 8 * 3 * 28 = 812.
    const int width = std::max(640, 140 + widest * static_cast<int>(n) * 28);
    const int panelHeight = 360;
    std::string s = header("Grouped bars: a group per test, a bar per machine or run", format, out, width,
                           panelHeight * panels);
    s += "set style fill solid 0.85 border rgb '#333333'\nset grid ytics lc rgb '#dddddd'\n";
    s += "set key outside top center horizontal\nset xtics nomirror rotate by -25 left\nset ytics nomirror\n";
    // The axis starts at 0, so the length of a bar is in proportion to its value.
    s += "set yrange [0:*]\nset offsets 0.5, 0.5, 0, 0\nset bmargin 7\n";
    // The bars of a test fill 0.8 of the distance between two tests, and the rest separates the
    // groups. Dividing by n is sound because a group was found, which takes at least one series.
    const double boxWidth = 0.8 / static_cast<double>(n);
    appendf(s, "set boxwidth %s absolute\n", number(boxWidth * 0.92).c_str());
    if (panels > 1) appendf(s, "set multiplot layout %d,1\n", panels);
    // Runs on through all panels, since they share one data file and gnuplot counts its blocks
    // from 0.
    int block = 0;
    for (const std::string& group : v.groups) {
        const auto& tests = v.tests.at(group);
        std::string plots;
        std::vector<std::string> units;
        for (const std::string& t : tests) {
            const std::string& u = v.units.at(key(group, t));
            if (std::find(units.begin(), units.end(), u) == units.end()) units.push_back(u);
        }
        // Tics: the test names, with the unit where the group mixes units.
        s += "set xtics (";
        for (size_t ti = 0; ti < tests.size(); ++ti) {
            std::string label = tests[ti];
            // Ratios have no unit, so units go into the labels just for measured values, and just
            // where a panel mixes several.
            if (!normalised && units.size() > 1) label += " [" + v.units.at(key(group, tests[ti])) + "]";
            appendf(s, "%s%s %zu", ti ? ", " : "", gnuplotQuoted(label).c_str(), ti);
        }
        s += ")\n";
        std::string ylabel;
        if (normalised) {
            ylabel = "relative to " + series[options.baseline].label;
            // A dashed line at 1 marks the baseline. The arrow stays set from panel to panel,
            // hence the unset in the other branch.
            s += "set arrow 1 from graph 0, first 1 to graph 1, first 1 nohead dt 2 lc rgb '#555555' front\n";
        } else {
            for (size_t ui = 0; ui < units.size(); ++ui) ylabel += (ui ? "; " : "") + units[ui];
            s += "unset arrow 1\n";
        }
        s += "set ylabel " + gnuplotQuoted(ylabel) + "\n";
        s += "set title " + gnuplotQuoted(group + (normalised ? "" : " (higher is faster)")) + "\n";
        for (size_t si = 0; si < n; ++si) {
            std::string rows;
            int count = 0;
            bool whiskers = false;
            for (size_t ti = 0; ti < tests.size(); ++ti) {
                const std::string k = key(group, tests[ti]);
                const auto it = v.perSeries[si].find(k);
                // A series without this test leaves a gap at its place; the other bars don't move
                // up, because x comes from the series' own number.
                if (it == v.perSeries[si].end() || it->second.empty()) continue;
                double scale = 1;
                if (normalised) {
                    const auto base = v.perSeries[options.baseline].find(k);
                    if (base == v.perSeries[options.baseline].end() || base->second.empty()) continue;
                    const double m = median(base->second);
                    // Written as a negation so that NaN is refused along with 0 and negative
                    // medians. A baseline median of 200 gives the scale 1/200, and a series at 250
                    // is drawn at 1.25.
                    if (!(m > 0)) continue;
                    scale = 1 / m;
                }
                const auto& values = it->second;
                // Centres the bars on the test's tic. With two series boxWidth is 0.4, so the bars
                // of test 3 stand at 2.8 and 3.2.
                const double x = static_cast<double>(ti) + (static_cast<double>(si) - (n - 1) / 2.0) * boxWidth;
                const double lo = *std::min_element(values.begin(), values.end()) * scale;
                const double hi = *std::max_element(values.begin(), values.end()) * scale;
                // One test with several values turns the whiskers on for the whole series; its
                // tests with a single value then get one of zero length.
                whiskers = whiskers || values.size() > 1;
                rows += number(x) + " " + number(median(values) * scale) + " " + number(lo) + " " + number(hi) + "\n";
                ++count;
            }
            // Leaves without a data block, a plot entry or a new number, which keeps the indexes
            // matching the blocks.
            if (!count) continue;
            // The rows end with a line break already, so the two added here make two blank lines,
            // which is how gnuplot separates the blocks that index selects.
            out.data += "# " + std::to_string(block) + ": x median min max\n" + rows + "\n\n";
            appendf(plots, "%s datafile index %d using 1:2 with boxes lc rgb '%s' title %s", plots.empty() ? "" : ", \\\n",
                    block, colour(si), gnuplotQuoted(series[si].label).c_str());
            if (whiskers)
                appendf(plots,
                        ", \\\n datafile index %d using 1:3:(0):(column(4) - column(3)) with vectors heads size "
                        "screen 0.006,90 lc rgb '#222222' notitle",
                        block);
            out.bars += count;
            ++block;
        }
        if (plots.empty()) {
            // A constant off the axes: the panel stays, empty but for its note.
            s += std::string("set label 9 '") + (normalised ? "no values of the baseline" : "no values") +
                 "' at graph 0.5, graph 0.5 center\nplot [0:1] [0:1] -1 notitle\nunset label 9\n";
        } else {
            s += "plot" + plots + "\n";
        }
    }
    if (panels > 1) s += "unset multiplot\n";
    out.script = s;
    return true;
}

// Draws rasterhold's times against the image size, a panel for each of five columns and a line for
// each series through its medians. Returns false also when runs exist but no time is above 0.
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
    // The entry must exist: the filter lets just this group through, and the list of groups was
    // not empty.
    const auto& tests = v.tests.at("rasterhold");
    std::string s = header("Rasterhold: each column against the image size, log-log, a line per machine", format, out,
                           960, 680);
    s += "set logscale xy 10\nset grid xtics ytics mxtics mytics lc rgb '#e4e4e4'\nset key top left Left reverse\n";
    s += "set xlabel 'image size (MB)'\nset format y '%g'\nset format x '%g'\nset mxtics 10\nset mytics 10\n";
    s += "set multiplot layout 2,3\n";
    int block = 0;
    for (const char* column : kColumns) {
        const support::TestInfo* info = support::findTestInfo("rasterhold", std::string(column) + " 1.0 MB");
        const std::string unit = info ? info->unit : "s";
        std::string plots;
        // Zero means that no line has been drawn in this panel yet. Valid sizes are above 0, so
        // the test on refX below can't mistake a real point for that.
        double refX = 0, refY = 0;
        for (size_t si = 0; si < series.size(); ++si) {
            std::vector<std::pair<double, double>> points;
            for (const std::string& t : tests) {
                if (t.rfind(std::string(column) + " ", 0) != 0) continue;
                const support::TestInfo* ts = support::findTestInfo("rasterhold", t);
                // The prefix test above would also accept a longer name that starts with the same
                // word, so the table's own name for the test decides.
                if (!ts || std::string(ts->name) != column) continue;
                // Cuts the size out of the test's name: in "enlarge 4.0 MB" the unit starts at 11,
                // the blank before the number is at 7, and the number read from 8 is 4.
                const size_t mbAt = t.rfind(" MB");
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
            // In order of size, so that the line runs from left to right and the last point is the
            // largest image.
            std::sort(points.begin(), points.end());
            // The first series with points anchors the reference line y = refY * x / refX. If its
            // 8 MB image took 0.08 seconds, the line passes 0.01 at 1 MB; a series steeper than
            // that grows faster than the image.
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
            // The empty panel is still plotted, so that it takes its cell of the layout and the
            // later ones keep their places. The constant 0.1 lies below the range, which leaves
            // just the note.
            s += "set label 9 'no values above 0' at graph 0.5, graph 0.5 center\n"
                 "plot [1:10] [1:10] 0.1 notitle\nunset label 9\n";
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
    if (out.points == 0) {
        why = "rasterhold's runs have no time above 0 to draw on log axes";
        return false;
    }
    return true;
}

// Draws one horizontal bar per test, from 1 to the speed ratio of B against A, on a logarithmic
// axis, so that twice and half as fast are equally long. Tests without a positive, finite ratio
// are left out, as such an axis can't show them.
bool verdictChart(const Comparison& c, const std::string& labelA, const std::string& labelB, ChartFormat format,
                  const std::string& stem, ChartScript& out, std::string& why) {
    out = ChartScript{};
    names(out, stem, format);
    struct Row {
        std::string name;
        double ratio;
        bool called;
    };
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
    const int height = 110 + 16 * static_cast<int>(rows.size());
    std::string s = header("Verdicts: the speed ratio of every test, B against A", format, out, 900, height);
    // Both start at 1, so the line for equal speed lies within the range even when all ratios are
    // on one side.
    double lo = 1, hi = 1;
    for (const Row& r : rows) lo = std::min(lo, r.ratio), hi = std::max(hi, r.ratio);
    // Adds 15 percent at each end and caps extremes: ratios from 0.5 to 2 give an axis from about
    // 0.435 to 2.3.
    lo = std::max(lo / 1.15, 1e-6);
    hi = std::min(hi * 1.15, 1e6);
    s += "set logscale x 10\nset grid xtics lc rgb '#e4e4e4'\nset key outside top center horizontal\n";
    // The first row on top.
    appendf(s, "set xrange [%s:%s]\nset yrange [%s:-0.7]\n", number(lo).c_str(), number(hi).c_str(),
            number(rows.size() - 0.3).c_str());
    // Ticks at round ratios within the range.
    static const double kTicks[] = {0.001, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 2, 5, 10,
                                    20, 50, 100, 1000};
    s += "set xtics nomirror (";
    bool firstTick = true;
    // The tick at 1 is within every range, so the list in the script is not empty.
    for (double t : kTicks)
        if (t >= lo && t <= hi) {
            s += (firstTick ? "" : ", ") + number(t);
            firstTick = false;
        }
    s += ")\n";
    s += "set xlabel " + gnuplotQuoted("speed of " + labelB + " against " + labelA + " (above 1: faster)") + "\n";
    s += "set title " + gnuplotQuoted(labelB + " against " + labelA) + "\n";
    s += "set lmargin 30\nset ytics nomirror (";
    for (size_t i = 0; i < rows.size(); ++i) appendf(s, "%s%s %zu", i ? ", " : "", gnuplotQuoted(rows[i].name).c_str(), i);
    s += ")\n";
    s += "set arrow 1 from first 1, graph 0 to first 1, graph 1 nohead lc rgb '#000000' front\n";
    // Four kinds: slower or faster, called or not.
    struct Kind {
        bool faster, called;
        const char* title;
    };
    // Every row fits exactly one of these, and each kind becomes one block with its own entry in
    // the key. The direction comes from the ratio, so a ratio of exactly 1 goes with the faster
    // ones.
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
            if (r.called != k.called || (r.ratio >= 1) != k.faster) continue;
            // The six columns boxxyerror expects: x, y, then the left, right, lower and upper
            // edge. A ratio of 0.8 in row 2 gives 0.8 2 0.8 1 1.65 2.35, a bar reaching left from
            // the line at 1.
            data += number(r.ratio) + " " + std::to_string(i) + " " + number(std::min(1.0, r.ratio)) + " " +
                    number(std::max(1.0, r.ratio)) + " " + number(i - 0.35) + " " + number(i + 0.35) + "\n";
            ++count;
        }
        if (!count) continue;
        out.data += "# " + std::to_string(block) + ": ratio row from to row-low row-high (" + k.title + ")\n" + data +
                    "\n\n";
        const char* c = k.faster ? kFaster : kSlower;
        appendf(plots, "%s datafile index %d using 1:2:3:4:5:6 with boxxyerror lc rgb '%s' lw 1.5 fs %s lc rgb '%s' title '%s'",
                plots.empty() ? "" : ", \\\n", block, c, k.called ? "solid 0.85 border" : "empty border", c, k.title);
        out.bars += count;
        ++block;
    }
    s += "plot" + plots + "\n";
    out.script = s;
    return true;
}

namespace {

// Closes before testing the stream, because buffered text may reach the disk just then, and a full
// disk would otherwise go unnoticed.
bool writeFile(const fs::path& path, const std::string& text, std::string& why) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    if (!f) {
        why = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Runs gnuplot on the script in folder; its messages in why on failure.
bool runGnuplot(const fs::path& folder, const std::string& script, std::string& why) {
    const char* program = std::getenv("LOGBOOK_GNUPLOT");
    // An empty variable counts as unset.
    if (!program || !*program) program = "gnuplot";
    int errors[2];
    // Both ends close by themselves when gnuplot starts. The copy that dup2 makes as its error
    // output does not inherit that flag and stays open.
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
        dup2(errors[1], 2);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) dup2(devnull, 0), dup2(devnull, 1);
        // Done in the child, so the caller's current directory stays as it was. The script names
        // its files without a folder and depends on running here.
        if (chdir(dir.c_str()) != 0) _exit(126);
        const char* argv[] = {program, script.c_str(), nullptr};
        execvp(program, const_cast<char* const*>(argv));
        // Reached just when execvp failed. The message goes through the pipe and ends up in the
        // parent's why; _exit leaves without flushing the stdio buffers copied from the parent,
        // which could otherwise be written twice.
        const std::string msg = std::string("cannot run ") + program + ": " + std::strerror(errno) + "\n";
        (void)!write(2, msg.data(), msg.size());
        _exit(127);
    }
    // The parent must give up its own writing end, or the read loop below would never see the end
    // of the pipe.
    close(errors[1]);
    std::string messages;
    char buffer[4096];
    ssize_t n;
    // Read to the end before waiting for the child: a child with much to say would block on a full
    // pipe while the parent waited for it to exit.
    while ((n = read(errors[0], buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Keeps roughly the first 16 KB for the message but goes on reading, so that the child can
        // finish writing.
        if (messages.size() < 16384) messages.append(buffer, static_cast<size_t>(n));
    }
    close(errors[0]);
    int status = 0;
    // Waits again when a signal interrupts the call, as the child would otherwise be left
    // unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == ' ')) messages.pop_back();
    why = std::string(program) + " failed" + (messages.empty() ? "" : ":\n" + messages);
    return false;
}

// Owns a temporary folder and deletes it with its contents when it goes out of scope, on success
// and on failure. An empty path means none was made. The error code overload keeps the destructor
// from throwing.
struct ScratchFolder {
    fs::path path;
    ~ScratchFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

bool makeScratch(const fs::path& under, ScratchFolder& scratch, std::string& why) {
    // A writable string, because mkdtemp puts the final name in place of the Xs. The path is
    // handed to scratch just after success, so a failure leaves it nothing to delete.
    std::string pattern = (under / ".logbook-chart-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why = "cannot make a folder in " + under.string() + ": " + std::strerror(errno);
        return false;
    }
    scratch.path = pattern;
    return true;
}

// Stops at the first step that fails, so why holds that step's reason.
bool drawIn(const ScratchFolder& scratch, const ChartScript& chart, std::string& why) {
    const std::string scriptName = fs::path(chart.outputName).stem().string() + ".gp";
    return writeFile(scratch.path / scriptName, chart.script, why) &&
           writeFile(scratch.path / chart.dataName, chart.data, why) && runGnuplot(scratch.path, scriptName, why);
}

}  // namespace

bool drawChart(const ChartScript& chart, const std::string& path, bool keepScript, std::string& why) {
    const fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    ScratchFolder scratch;
    // The scratch folder is made beside the target and not in the system's temporary folder: a
    // rename can't cross file systems. The old chart, if there is one, is untouched until the new
    // one has been drawn.
    if (!makeScratch(folder, scratch, why) || !drawIn(scratch, chart, why)) return false;
    std::error_code ec;
    fs::rename(scratch.path / chart.outputName, target, ec);
    if (ec) {
        why = "cannot write " + path + ": " + ec.message();
        return false;
    }
    // The picture is already in place at this point, so a failure here returns false although the
    // chart was drawn. The kept files take their names from the chart's own stem and replace
    // earlier ones of the same name.
    if (keepScript) {
        const std::string scriptName = fs::path(chart.outputName).stem().string() + ".gp";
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

// Gives back the drawn file's text, so the chart should have been built with ChartFormat::svg. The
// file is read before scratch goes out of scope and deletes it, and svg is left alone on failure.
bool renderSvg(const ChartScript& chart, std::string& svg, std::string& why) {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    ScratchFolder scratch;
    if (!makeScratch(tmp, scratch, why) || !drawIn(scratch, chart, why)) return false;
    std::ifstream in(scratch.path / chart.outputName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        why = "cannot read the chart gnuplot drew";
        return false;
    }
    svg = text.str();
    return true;
}

}  // namespace logbook
