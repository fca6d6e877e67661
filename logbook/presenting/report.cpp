/*
 * Builds one HTML page from several series of runs: their setups side by side, charts as inline
 * SVG, and a comparison of each later series with the first. buildReport appends the parts to one
 * string in page order and hands it over only when the charts have been rendered, so a failed one
 * leaves the caller's html as it was. Setup values go from JSON through flatten and valueText to
 * plain text, then through cellHtml to markup. Labels, captions and setup values are escaped on
 * their way into the page, and inlineSvg keeps the ids of the charts apart.
 */
#include "logbook/presenting/report.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace logbook {

namespace {

using nlohmann::json;

// The replace handler substitutes bytes that are not valid UTF-8, where dump would otherwise throw
// and end the report.
std::string plainNumber(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string scalarText(const json& j) { return j.is_string() ? j.get<std::string>() : plainNumber(j); }

// A byte count as the programs' logs count memory: MB of 2^20 bytes, GB of
// 2^30.
std::string bytesText(double bytes) {
    // 1610612736 gives "1.5 GB" and 536870912 gives "512 MB"; below 2^20 the count stays in bytes,
    // as in "4096 bytes".
    char text[64];
    if (bytes >= 1024.0 * 1024 * 1024) std::snprintf(text, sizeof text, "%.1f GB", bytes / (1024.0 * 1024 * 1024));
    else if (bytes >= 1024.0 * 1024) std::snprintf(text, sizeof text, "%.0f MB", bytes / (1024.0 * 1024));
    else std::snprintf(text, sizeof text, "%.0f bytes", bytes);
    return text;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "1024 × 768 at +0+0, primary, 60 Hz (DP-1)"
std::string monitorText(const json& m) {
    if (!m.is_object()) return scalarText(m);
    // A missing or non-numeric member yields no value, so a size or a position is shown only when
    // both of its numbers are there.
    const auto integer = [&](const char* name) -> std::optional<long long> {
        const auto it = m.find(name);
        if (it == m.end() || !it->is_number()) return std::nullopt;
        return it->get<long long>();
    };
    std::string out;
    const auto w = integer("width"), h = integer("height"), x = integer("x"), y = integer("y");
    if (w && h) out = std::to_string(*w) + " × " + std::to_string(*h);
    if (x && y) {
        char at[64];
        // The + flag writes the sign of zero and positive numbers too: x 1920 and y 0 give
        // "+1920+0".
        std::snprintf(at, sizeof at, "%s%+lld%+lld", out.empty() ? "at " : " at ", *x, *y);
        out += at;
    }
    const auto primary = m.find("primary");
    if (primary != m.end() && primary->is_boolean() && primary->get<bool>()) out += ", primary";
    const auto hz = m.find("refresh_hz");
    if (hz != m.end() && hz->is_number()) out += ", " + plainNumber(*hz) + " Hz";
    const auto name = m.find("name");
    if (name != m.end() && name->is_string() && !name->get<std::string>().empty())
        out += (out.empty() ? "" : " ") + ("(" + name->get<std::string>() + ")");
    // A monitor object that yields none of these parts is shown as its JSON, so that its contents
    // are not lost.
    return out.empty() ? plainNumber(m) : out;
}

// A setup value as a person reads it: byte counts in MB or GB, rates with
// their units, yes and no, the monitors one a line, other lists of values
// joined.
std::string valueText(const std::string& key, const json& j) {
    // For a key without a dot rfind returns npos, and npos + 1 wraps to 0, so the whole key is its
    // own last part.
    const std::string last = key.substr(key.rfind('.') + 1);
    if (j.is_array()) {
        // Monitors are parted by a newline, which cellHtml later turns into a line break.
        std::string out;
        for (const json& item : j)
            out += (out.empty() ? "" : last == "monitors" ? "\n" : ", ") +
                   (last == "monitors" ? monitorText(item) : item.is_object() ? plainNumber(item) : scalarText(item));
        return out.empty() ? "none" : out;
    }
    if (j.is_boolean()) return j.get<bool>() ? "yes" : "no";
    if (j.is_number()) {
        // A number under "memory_limit." is a byte count whatever its name ends with, except the
        // cgroup version. This is tested before the unit suffixes and so wins over them.
        const bool bytes = endsWith(last, "bytes") || (key.rfind("memory_limit.", 0) == 0 && last != "cgroup_version");
        if (bytes) return bytesText(j.get<double>());
        if (endsWith(last, "_mb")) return plainNumber(j) + " MB";
        if (endsWith(last, "_mhz")) return plainNumber(j) + " MHz";
        // The underscore keeps the suffixes apart: a name ending in "_mhz" does not end in "_hz".
        if (endsWith(last, "_hz")) return plainNumber(j) + " Hz";
        if (endsWith(last, "_mm")) return plainNumber(j) + " mm";
    }
    return scalarText(j);
}

// Called with an empty prefix, so keys start at the setup's own top level; the "memory_limit."
// test in valueText relies on that.
void flatten(const json& j, const std::string& prefix, std::map<std::string, std::string>& out) {
    if (j.is_object() && !j.empty()) {
        for (const auto& [k, v] : j.items()) flatten(v, prefix.empty() ? k : prefix + "." + k, out);
        return;
    }
    // A field recorded as null is left out and so looks the same in the table as one that is
    // absent.
    if (j.is_null()) return;
    out[prefix] = valueText(prefix, j);
}

// A series' setup: every field of its runs' setups; where its runs differ,
// each value in the order first seen.
std::map<std::string, std::vector<std::string>> setupOf(const Series& s) {
    std::map<std::string, std::vector<std::string>> seen;
    for (const Run& r : s.runs) {
        std::map<std::string, std::string> fields;
        flatten(r.setup, "", fields);
        for (auto& [k, v] : fields) {
            auto& values = seen[k];
            // Values are compared as shown, not as stored: 536870912 and 536870913 bytes both read
            // "512 MB" and are listed once.
            if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
        }
    }
    return seen;
}

// A cell's values: each its own block, its lines kept.
std::string cellHtml(const std::vector<std::string>& values) {
    if (values.empty()) return "-";
    std::string out;
    for (const std::string& v : values) {
        // Escaping must come before the line breaks are put in, or the br tags would themselves be
        // escaped and show as text.
        std::string lines = htmlEscaped(v);
        for (size_t at = 0; (at = lines.find('\n', at)) != std::string::npos;) lines.replace(at, 1, "<br>");
        out += values.size() == 1 ? lines : "<div class=\"value\">" + lines + "</div>";
    }
    return out;
}

std::string fixed(const std::optional<double>& v, int decimals) {
    if (!v) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, *v);
    return text;
}

// The class names here are tied to the markup written below: "differs" and "key" by the row lambda
// in buildReport, "value" by cellHtml, "num" by comparisonTables. Renaming one on one side only
// loses its styling without any error.
const char* kStyle = R"css(
:root { --fg: #1a1a1a; --muted: #5a5a5a; --line: #d0d0d0; --slower: #b34000; --faster: #00785a; }
* { box-sizing: border-box; }
body { font: 15px/1.45 system-ui, sans-serif; color: var(--fg); margin: 0 auto; padding: 0.8rem; max-width: 72rem;
       overflow-wrap: break-word; }
h1 { font-size: 1.5rem; margin: 0.2rem 0 0.4rem; }
h2 { font-size: 1.2rem; margin: 1.6rem 0 0.5rem; border-bottom: 1px solid var(--line); }
h3 { font-size: 1.05rem; margin: 1rem 0 0.3rem; }
p.note, .muted { color: var(--muted); }
.scroll { overflow-x: auto; -webkit-overflow-scrolling: touch; }
table { border-collapse: collapse; font-size: 0.9rem; margin: 0.3rem 0; }
th, td { border: 1px solid var(--line); padding: 0.2rem 0.45rem; text-align: left; vertical-align: top; }
td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
th { background: #f2f2f2; }
/* The setups share the page's width: long values wrap in their cells. */
table.setups { width: 100%; table-layout: fixed; }
table.setups th, table.setups td { overflow-wrap: anywhere; }
table.setups col.key { width: 13rem; }
td div.value + div.value { border-top: 1px dashed var(--line); margin-top: 0.15rem; padding-top: 0.15rem; }
tr.differs td { background: #fff6dc; }
td.slower { color: var(--slower); font-weight: 600; }
td.faster { color: var(--faster); font-weight: 600; }
td.key { font-family: ui-monospace, monospace; font-size: 0.82rem; }
figure { margin: 0.8rem 0; }
figure svg { display: block; width: 100%; height: auto; border: 1px solid var(--line); background: #fff; }
figcaption { color: var(--muted); font-size: 0.85rem; }
@media (max-width: 40rem) {
  body { font-size: 14px; padding: 0.4rem; }
  table { font-size: 0.8rem; }
  table.setups { width: auto; min-width: 100%; table-layout: auto; }
  table.setups col.key { width: auto; }
  table.setups th, table.setups td { overflow-wrap: break-word; }
  td.key { overflow-wrap: anywhere; max-width: 8rem; }
}
@media print {
  body { max-width: none; padding: 0; font-size: 10pt; }
  .scroll { overflow: visible; }
  h2 { break-after: avoid; }
  figure, table { break-inside: avoid; }
  tr.differs td { background: none; font-weight: 600; }
}
)css";

void comparisonTables(std::string& out, const Comparison& c, const CompareOptions& options) {
    for (const ProgramComparison& p : c.programs) {
        out += "<h3>" + htmlEscaped(p.group) + " <span class=\"muted\">(A " + std::to_string(p.runsA) + " run" +
               (p.runsA == 1 ? "" : "s") + ", B " + std::to_string(p.runsB) + " run" + (p.runsB == 1 ? "" : "s") +
               ")</span></h3>\n";
        out += "<div class=\"scroll\"><table><thead><tr><th>test</th><th>unit</th><th>A</th><th>B</th><th>B/A</th>";
        if (p.verdicts) out += "<th>p</th><th>verdict</th>";
        out += "</tr></thead><tbody>\n";
        for (const TestComparison& t : p.tests) {
            // The test is looked up under the first word of the group; without a space, find
            // returns npos and substr keeps the whole group. An unknown test is shown with 2
            // decimals.
            const support::TestInfo* info = support::findTestInfo(p.group.substr(0, p.group.find(' ')), t.test);
            const int decimals = info ? info->decimals : 2;
            out += "<tr><td>" + htmlEscaped(t.test) + "</td><td>" + htmlEscaped(t.unit) + "</td><td class=\"num\">" +
                   fixed(t.valueA, decimals) + "</td><td class=\"num\">" + fixed(t.valueB, decimals) +
                   "</td><td class=\"num\">" + fixed(t.ratio, 3) + "</td>";
            if (p.verdicts) {
                // The verdict's name is both the cell's text and its CSS class, so the colours in
                // kStyle depend on the spellings "slower" and "faster".
                const char* v = verdictName(t.verdict);
                out += "<td class=\"num\">" + (t.u ? fixed(t.u->p, 4) : std::string("-")) + "</td><td class=\"" + v +
                       "\">" + v + "</td>";
            }
            out += "</tr>\n";
        }
        out += "</tbody></table></div>\n";
        out += "<p class=\"note\">Geometric mean of the speed ratios (above 1: B is faster): " +
               fixed(p.geometricMean, 3) + ". ";
        if (p.verdicts) {
            char text[200];
            // This text goes into the page unescaped, hence the entity for the less-than sign,
            // while the notes after it pass through htmlEscaped. The threshold is a fraction: 0.05
            // is printed as 5 %.
            std::snprintf(text, sizeof text,
                          "Verdict: Mann-Whitney U test at p &lt; %.3g and a change of the medians above %.3g %%.",
                          options.level, options.threshold * 100);
            out += text;
            for (const std::string& note : undecidedNotes(p, options)) out += " " + htmlEscaped(note) + ".";
        } else {
            out += "No test has values on both sides to compare.";
        }
        out += "</p>\n";
    }
    for (const OtherPaths& o : c.otherPaths)
        out += "<p class=\"note\">" + htmlEscaped(o.group) + ": " + htmlEscaped(otherPathsText(o)) + "</p>\n";
    for (const std::string& g : c.onlyA) out += "<p class=\"note\">" + htmlEscaped(g) + ": only in A</p>\n";
    for (const std::string& g : c.onlyB) out += "<p class=\"note\">" + htmlEscaped(g) + ": only in B</p>\n";
    if (c.programs.empty()) out += "<p class=\"note\">No program has complete runs on both sides.</p>\n";
}

}  // namespace

// Each source character is handled once, so the ampersand of an entity just written is not escaped
// again. Both kinds of quotes are replaced, which makes the result fit for quoted attributes as
// well as text.
std::string htmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default:
                // The cast matters where char is signed: the bytes of UTF-8 letters would be
                // negative there, pass as control characters and turn into blanks. Newlines are
                // kept because cellHtml still needs them.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') out += ' ';
                else out += c;
        }
    }
    return out;
}

// Ids must be unique within an HTML page, but each chart gnuplot draws uses the same ones. Without
// a prefix of its own, a later chart's references could resolve to the shapes or clip paths of an
// earlier one.
std::string inlineSvg(const std::string& svg, const std::string& idPrefix) {
    // What precedes the svg tag, such as an XML declaration, has no place inside an HTML body and
    // is dropped.
    size_t start = svg.find("<svg");
    if (start == std::string::npos) return "";
    // Some entries are only the start of an id; the rest is copied unchanged after it, so
    // "gnuplot_plot_2" becomes "c1-gnuplot_plot_2" with the prefix "c1-".
    static const char* const kIds[] = {"gnuplot_canvas", "gnuplot_plot_", "gpDot", "gpPt", "textbox", "greybox",
                                       "gpBkgnd", "gpclip", "gpPat"};
    std::string out;
    out.reserve(svg.size() + 1024);
    bool inTag = false;
    for (size_t i = start; i < svg.size();) {
        const char c = svg[i];
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        bool replaced = false;
        // Inside tags both definitions and references are renamed, so they still match. Text
        // between tags is left alone, so a label reading "textbox" stays as it is.
        if (inTag) {
            for (const char* id : kIds) {
                const size_t n = std::strlen(id);
                if (svg.compare(i, n, id) == 0) {
                    out += idPrefix;
                    out.append(id, n);
                    // Stepping over the matched id keeps the loop from finding it again at the
                    // same place.
                    i += n;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += svg[i++];
    }
    return out;
}

bool buildReport(const std::vector<Series>& series, const ReportOptions& options, std::string& html, std::string& why) {
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The page is whole in itself: it may load nothing at all.
    out += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n";
    // The style element is inline, which the policy above has to permit; a linked style sheet or a
    // picture file would be blocked.
    out += "<title>" + htmlEscaped(options.title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    out += "<h1>" + htmlEscaped(options.title) + "</h1>\n";
    if (!options.generated.empty()) out += "<p class=\"muted\">Made by logbook on " + htmlEscaped(options.generated) + ".</p>\n";

    // The machines and their setups, side by side.
    out += "<h2 id=\"machines\">Sources and their setups</h2>\n<div class=\"scroll\"><table class=\"setups\">"
           "<colgroup><col class=\"key\">";
    for (size_t i = 0; i < series.size(); ++i) out += "<col>";
    out += "</colgroup><thead><tr><th>field</th>";
    for (const Series& s : series) out += "<th>" + htmlEscaped(s.label) + "</th>";
    out += "</tr></thead><tbody>\n";
    std::vector<std::map<std::string, std::vector<std::string>>> setups;
    // The union of the fields of all series, sorted by name, gives the rows; they can be written
    // only after every setup has been read.
    std::set<std::string> keys;
    for (const Series& s : series) {
        setups.push_back(setupOf(s));
        for (const auto& [k, v] : setups.back()) keys.insert(k);
    }
    auto row = [&](const std::string& name, const std::vector<std::vector<std::string>>& cells) {
        // Comparing with the first cell is enough to find a difference. The lists are compared in
        // order, so the same two values first seen the other way round also mark the row.
        bool differs = false;
        for (const auto& c : cells) differs = differs || c != cells.front();
        out += std::string("<tr") + (differs && cells.size() > 1 ? " class=\"differs\"" : "") + "><td class=\"key\">" +
               htmlEscaped(name) + "</td>";
        for (const auto& c : cells) out += "<td>" + cellHtml(c) + "</td>";
        out += "</tr>\n";
    };
    {
        std::vector<std::vector<std::string>> runs, programs;
        for (const Series& s : series) {
            int complete = 0;
            // The set drops repeats and sorts, so two series with the same programs get equal
            // texts and their row is not highlighted.
            std::set<std::string> groups;
            for (const Run& r : s.runs)
                if (r.counts()) ++complete, groups.insert(r.group());
            runs.push_back({std::to_string(complete)});
            std::string g;
            for (const std::string& name : groups) g += (g.empty() ? "" : ", ") + name;
            programs.push_back({g});
        }
        row("complete runs", runs);
        row("programs", programs);
    }
    for (const std::string& k : keys) {
        std::vector<std::vector<std::string>> cells;
        for (const auto& setup : setups) {
            const auto it = setup.find(k);
            // A series without the field gets an empty list, shown as "-", which differs from a
            // series that has a value.
            cells.push_back(it == setup.end() ? std::vector<std::string>{} : it->second);
        }
        row(k, cells);
    }
    out += "</tbody></table></div>\n";
    if (series.size() > 1) out += "<p class=\"note\">Highlighted rows differ between the sources.</p>\n";

    // Charts of all series.
    int chartId = 0;
    // Returns false with why set by renderSvg, and the callers then give up the whole report. The
    // number rises with each figure, which gives the id prefixes "c1-", "c2-" and so on.
    auto figure = [&](const ChartScript& chart, const std::string& caption) -> bool {
        std::string svg;
        if (!renderSvg(chart, svg, why)) return false;
        out += "<figure>" + inlineSvg(svg, "c" + std::to_string(++chartId) + "-") + "<figcaption>" +
               htmlEscaped(caption) + "</figcaption></figure>\n";
        return true;
    };
    out += "<h2 id=\"charts\">Charts</h2>\n";
    ChartScript chart;
    // Takes the reason when a chart has nothing to draw. That is no failure of the report, so the
    // text is not passed on in why.
    std::string none;
    BarOptions bars;
    // With several series the bars are ratios to the first, the same one the comparisons below use
    // as A; a single series keeps its absolute values. The caption further down makes the same
    // choice and must change along with this.
    if (series.size() > 1) bars.baseline = 0;
    bars.columns = 2;  // the page is wide: two panels a row
    bool anyChart = false;
    if (barChart(series, bars, ChartFormat::svg, "bars", chart, none)) {
        anyChart = true;
        if (!figure(chart, series.size() > 1 ? "Each test relative to " + series[0].label +
                                                   " (higher is faster); whiskers span the runs' minimum to maximum."
                                             : "Each test's median; whiskers span the runs' minimum to maximum."))
            return false;
    }
    if (sizeChart(series, ChartFormat::svg, "sizes", chart, none)) {
        anyChart = true;
        if (!figure(chart, "Rasterhold's times against the image size, log-log; the dashed line has slope 1, "
                           "a cost that grows in proportion to the image."))
            return false;
    }
    if (!anyChart) out += "<p class=\"note\">No complete runs to draw.</p>\n";

    // Each series against the first.
    if (series.size() > 1) {
        out += "<h2 id=\"comparisons\">Comparisons</h2>\n";
        for (size_t i = 1; i < series.size(); ++i) {
            const Comparison c = compareRuns(series[0].runs, series[i].runs, options.compare);
            out += "<h3>B: " + htmlEscaped(series[i].label) + " against A: " + htmlEscaped(series[0].label) + "</h3>\n";
            // When there is no verdict chart to draw, the tables still follow; only a chart that
            // was made but could not be rendered ends the report.
            if (verdictChart(c, series[0].label, series[i].label, ChartFormat::svg, "verdict", chart, none) &&
                !figure(chart, "Speed ratio of each test; filled bars are changes the U test called, hollow ones it "
                               "could not call (too few runs, or within the noise)."))
                return false;
            comparisonTables(out, c, options.compare);
        }
    }
    out += "</body>\n</html>\n";
    html = std::move(out);
    return true;
}

}  // namespace logbook
