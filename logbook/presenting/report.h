// The report: one self-contained HTML page of a set of series (machines,
// runs or log files): their setups side by side, each series compared with
// the first as tables with verdicts, and the charts inline as SVG. The page
// loads nothing (its Content-Security-Policy forbids it), reads on a phone
// and prints. Every text from the runs is escaped.
#pragma once
#include <string>
#include <vector>

#include "logbook/comparing/compare.h"
#include "logbook/presenting/chart.h"

namespace logbook {

struct ReportOptions {
    CompareOptions compare;
    std::string title = "Display speed results";
    std::string generated;  // the time the page names as its making, "" for none
};

// Text made safe for HTML element content and quoted attribute values.
std::string htmlEscaped(const std::string& text);

// An SVG of gnuplot's made ready to stand inline: the XML prolog dropped and
// its element ids (which every gnuplot SVG shares) given the prefix, inside
// the markup only.
std::string inlineSvg(const std::string& svg, const std::string& idPrefix);

// The page; false with why when a chart cannot be drawn.
bool buildReport(const std::vector<Series>& series, const ReportOptions& options, std::string& html, std::string& why);

}  // namespace logbook
