// Charts of runs, drawn by gnuplot from a data file and a script that the
// logbook writes: grouped bars of the display programs' tests, Rasterhold's
// times against image size on log-log axes, and the verdict of a
// comparison as bars of the speed ratio around 1.
//
// Every text that comes from the runs (machine, test and file names) goes
// into the script only as a quoted gnuplot string with enhanced-text markup
// off, and the data file holds numbers only, so no name can change what
// the script does.
#pragma once
#include <string>
#include <vector>

#include "logbook/comparing/compare.h"
#include "logbook/model.h"

namespace logbook {

// One bar or line of a chart: a machine, a list of runs or a log file.
struct Series {
    std::string label;      // names the source in every chart, table and caption
    std::vector<Run> runs;  // only complete runs count
};

// A readable name for a source given as run numbers ("21,22,23,24,30"):
// "runs 21–24, 30", after their machine when the runs share one
// ("depth24: runs 21–24, 30"); long lists end with the count.
std::string runListLabel(const std::string& ids, const std::vector<Run>& runs);

enum class ChartFormat { svg, png };

// A script and its data, before they are drawn. The script reads
// dataName and draws to outfile (a gnuplot variable, 'outputName' unless
// given with -e).
struct ChartScript {
    std::string script, data;
    std::string outputName, dataName;  // file names without folder
    int bars = 0, points = 0;          // what was drawn, for the caller's message
};

struct BarOptions {
    int baseline = -1;  // the series the values are divided by; -1: absolute values
    int columns = 1;    // panels side by side (a wide page), filled row by row
};

// The format of an output name: .svg or .png, else false.
bool chartFormatOf(const std::string& path, ChartFormat& format);

// A panel for each unit of each display program that any series has
// complete runs of (with a baseline, one panel a program: the values are
// ratios): a group per test, a bar per series (median of its runs, with a
// min-max whisker where a series has several). A panel whose values span
// more than a factor of 10 has a logarithmic axis. False with why when
// there is nothing to draw.
bool barChart(const std::vector<Series>& series, const BarOptions& options, ChartFormat format,
              const std::string& stem, ChartScript& out, std::string& why);
// Rasterhold's enlarge, save, load, scroll and rotate columns against the
// image size, log-log, a line per series, with a dashed line of slope 1.
bool sizeChart(const std::vector<Series>& series, ChartFormat format, const std::string& stem, ChartScript& out,
               std::string& why);
// The speed ratio of every test of the comparison (B against A) as a bar
// from 1: slower and faster in two colours, filled where the U test called
// the change, hollow where it could not. The log axis is symmetric about 1
// (at least 0.5 to 2), with its ticks at 0.5, 0.8, 1, 1.25, 2, 5 and on,
// below the bars and above them.
bool verdictChart(const Comparison& c, const std::string& labelA, const std::string& labelB, ChartFormat format,
                  const std::string& stem, ChartScript& out, std::string& why);

// A text as a gnuplot single-quoted string: quotes doubled, control
// characters made blanks.
std::string gnuplotQuoted(const std::string& text);

// SIGINT, SIGTERM and SIGHUP from now on: while something is in hand that
// must be undone (gnuplot running, its scratch folder, a page half
// written: a StopDeferred is alive), the signal is recorded, gnuplot is
// ended, the folder removed and the drawing fails, and the caller exits
// with 128 + stopSignal(); at any other time the process exits at once
// with 128 + the signal.
void stopOnSignals();
// The signal that stopped a drawing, 0 while none did.
int stopSignal();

// A span with something to undo: a stop signal within it is left to the
// code (stopSignal()) rather than ending the process.
class StopDeferred {
public:
    StopDeferred();
    ~StopDeferred();
    StopDeferred(const StopDeferred&) = delete;
    StopDeferred& operator=(const StopDeferred&) = delete;
};

// Writes the script and data into a new folder, runs gnuplot there (an
// argument vector, no shell) and moves the picture to path; with keepScript
// the script and data are moved beside it too. Nothing is left at path
// when gnuplot fails. The gnuplot program is $LOGBOOK_GNUPLOT, else
// "gnuplot" on PATH; one that has not finished after
// $LOGBOOK_GNUPLOT_TIMEOUT seconds (default 60) is ended, as it is on a
// stop signal, and the folder is removed either way.
bool drawChart(const ChartScript& chart, const std::string& path, bool keepScript, std::string& why);
// Draws an SVG chart in a scratch folder and returns its text.
bool renderSvg(const ChartScript& chart, std::string& svg, std::string& why);

}  // namespace logbook
