/*
 * Turns two lists of runs into a table of tests per program group and prints it for the terminal.
 * compareRuns has gather collect each side's values by group and test, pairs the groups found on
 * both sides, and works out medians, ratios and verdicts from the sorted values. formatComparison
 * computes no statistics of its own; it reads the finished Comparison and looks up how many
 * decimals a test shows. The level and threshold it prints come from its own options argument, so
 * the caller has to pass the options that compareRuns was given.
 */
#include "logbook/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>

namespace logbook {

using support::Better;

const char* verdictName(Verdict v) {
    switch (v) {
        case Verdict::none: return "-";
        case Verdict::same: return "same";
        case Verdict::slower: return "slower";
        case Verdict::faster: return "faster";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler that
    // checks switches can point out an enumerator added later and left out here.
    return "-";
}

bool Comparison::anySlower() const {
    for (const ProgramComparison& p : programs)
        for (const TestComparison& t : p.tests)
            if (t.verdict == Verdict::slower) return true;
    return false;
}

namespace {

// The pointers in lastRun lead into the nodes of values, which a std::map leaves in place when
// others are added. A copied Gathered would still point into the one it was copied from.
struct Gathered {
    int runs = 0;
    std::vector<std::string> order;  // tests in first-seen order
    std::map<std::string, std::pair<std::string, std::vector<double>>> values;  // test -> unit, values
    // The value lists of the last run's tests, in its order: runs of one
    // program mostly list the same tests in the same order, so a name that
    // matches its place there needs no lookup.
    std::vector<std::pair<const std::string*, std::vector<double>*>> lastRun;
};

std::map<std::string, Gathered> gather(const std::vector<Run>& runs, std::vector<std::string>& groupOrder) {
    std::map<std::string, Gathered> out;
    // Consecutive runs of one group skip the map lookup. The pointer stays good while other groups
    // are added, because map nodes do not move.
    Gathered* last = nullptr;
    std::string lastGroup;
    for (const Run& run : runs) {
        // A group whose runs all fail this check leaves no entry, so it shows up neither in the
        // tables nor among the groups found on one side only.
        if (!run.counts()) continue;
        std::string group = run.group();
        if (!last || group != lastGroup) {
            auto [it, added] = out.try_emplace(group);
            if (added) groupOrder.push_back(group);
            last = &it->second;
            lastGroup = std::move(group);
        }
        Gathered& g = *last;
        ++g.runs;
        // Only ever grows, so a run that lists fewer tests does not lose the later places. New
        // places hold null pointers, which sends them to the lookup below.
        g.lastRun.resize(std::max(g.lastRun.size(), run.tests.size()));
        for (size_t i = 0; i < run.tests.size(); ++i) {
            const TestValue& t = run.tests[i];
            auto& slot = g.lastRun[i];
            // If one run lists x, y and the next y, x, place 0 holds x but meets y: the lookup
            // finds y's existing entry and the place now points there. Values thus reach the right
            // test in any order.
            if (!slot.first || *slot.first != t.name) {
                // The unit is that of the first run to list the test; try_emplace ignores the unit
                // when the name is already there.
                auto [it, added] = g.values.try_emplace(t.name, t.unit, std::vector<double>{});
                if (added) g.order.push_back(t.name);
                slot = {&it->first, &it->second.second};
            }
            // A test without a value keeps its entry, so it still gets a row, with fewer values or
            // none.
            if (t.value) slot.second->push_back(*t.value);
        }
    }
    return out;
}

}  // namespace

namespace {

// The programs in the order the suite runs them, whatever order the runs
// came in.
int programRank(const std::string& group) {
    static const char* const order[] = {"pencaster", "flitterdeck", "trellisor", "trellisor (32 bit)", "rasterhold"};
    for (int i = 0; i < 5; ++i)
        if (group == order[i]) return i;
    // Groups not listed share the last rank, and the stable sort leaves them in first-seen order.
    // The loop bound and this rank both have to follow the length of the list.
    return 5;
}

void sortGroups(std::vector<std::string>& groups) {
    std::stable_sort(groups.begin(), groups.end(),
                     [](const std::string& x, const std::string& y) { return programRank(x) < programRank(y); });
}

}  // namespace

Comparison compareRuns(const std::vector<Run>& a, const std::vector<Run>& b, const CompareOptions& options) {
    Comparison c;
    std::vector<std::string> orderA, orderB;
    const auto sideA = gather(a, orderA);
    const auto sideB = gather(b, orderB);
    sortGroups(orderA);
    sortGroups(orderB);
    for (const std::string& group : orderA)
        if (!sideB.count(group)) c.onlyA.push_back(group);
    for (const std::string& group : orderB)
        if (!sideA.count(group)) c.onlyB.push_back(group);
    for (const std::string& group : orderA) {
        const auto itB = sideB.find(group);
        if (itB == sideB.end()) continue;
        const Gathered& ga = sideA.at(group);
        const Gathered& gb = itB->second;
        ProgramComparison p;
        p.group = group;
        p.runsA = ga.runs;
        p.runsB = gb.runs;
        // Rows follow A's order, then come the tests only B has: x, y in A and y, z in B give x,
        // y, z.
        std::vector<std::string> tests = ga.order;
        for (const std::string& t : gb.order)
            if (!ga.values.count(t)) tests.push_back(t);
        double logSum = 0;
        int logCount = 0;
        // Test details are looked up by the program name alone, so "trellisor (32 bit)" becomes
        // "trellisor". Without a space, find gives npos and substr keeps the whole name.
        const std::string program = group.substr(0, group.find(' '));
        for (const std::string& name : tests) {
            TestComparison t;
            t.test = name;
            const auto va = ga.values.find(name);
            const auto vb = gb.values.find(name);
            // Each name came from one side or the other, so vb is valid whenever va is not.
            t.unit = va != ga.values.end() ? va->second.first : vb->second.first;
            if (va != ga.values.end()) t.a = va->second.second;
            if (vb != gb.values.end()) t.b = vb->second.second;
            const support::TestInfo* info = support::findTestInfo(program, name);
            t.better = info ? info->better : Better::higher;
            std::sort(t.a.begin(), t.a.end());
            std::sort(t.b.begin(), t.b.end());
            if (!t.a.empty()) t.valueA = medianOfSorted(t.a);
            if (!t.b.empty()) t.valueB = medianOfSorted(t.b);
            // A median of zero on side A leaves no ratio, and with it no speed ratio and no
            // verdict. A time that goes from 10 to 8 has ratio 0.8 and speed ratio 1 / 0.8 = 1.25,
            // so above 1 means faster for times and rates alike.
            if (t.valueA && t.valueB && *t.valueA != 0) {
                t.ratio = *t.valueB / *t.valueA;
                if (t.better == Better::higher) t.speedRatio = t.ratio;
                else if (t.better == Better::lower && *t.ratio != 0) t.speedRatio = 1 / *t.ratio;
            }
            // The logarithm needs a positive number. Averaging logs lets opposite changes cancel:
            // speed ratios 2 and 0.5 give a mean of 1.
            if (t.speedRatio && *t.speedRatio > 0) {
                logSum += std::log(*t.speedRatio);
                ++logCount;
            }
            if (t.a.size() >= 2 && t.b.size() >= 2 && t.better != Better::neither && t.ratio) {
                p.verdicts = true;
                t.u = mannWhitneySorted(t.a, t.b);
                // Both conditions have to hold. At a threshold of 0.05, medians of 100 and 104
                // stay "same" however small p is. The change is measured on B/A, not on the speed
                // ratio.
                const bool real = t.u->p < options.level && std::fabs(*t.ratio - 1) > options.threshold;
                // A lower-is-better test whose B median is 0 has a ratio but no speed ratio, and
                // so ends up as faster.
                if (!real) t.verdict = Verdict::same;
                else if (t.speedRatio && *t.speedRatio < 1) t.verdict = Verdict::slower;
                else t.verdict = Verdict::faster;
            }
            p.tests.push_back(std::move(t));
        }
        if (logCount > 0) p.geometricMean = std::exp(logSum / logCount);
        c.programs.push_back(std::move(p));
    }
    return c;
}

namespace {

std::string number(const std::optional<double>& v, int decimals) {
    if (!v) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, *v);
    return text;
}

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, which can exceed the buffer; the
    // limit keeps append to the 511 characters really written. A negative result, meaning failure,
    // adds nothing.
    if (n > 0) out.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

}  // namespace

std::string formatComparison(const Comparison& c, const std::string& labelA, const std::string& labelB,
                             const CompareOptions& options) {
    std::string out;
    appendf(out, "A: %s\nB: %s\n", labelA.c_str(), labelB.c_str());
    for (const ProgramComparison& p : c.programs) {
        appendf(out, "\n%s: A %d run%s, B %d run%s\n", p.group.c_str(), p.runsA, p.runsA == 1 ? "" : "s", p.runsB,
                p.runsB == 1 ? "" : "s");
        // Starts at the length of the heading "test", so the column never gets narrower than its
        // title.
        size_t width = 4;
        for (const TestComparison& t : p.tests) width = std::max(width, t.test.size());
        appendf(out, "  %-*s %-9s %12s %12s %7s", static_cast<int>(width), "test", "unit", p.runsA > 1 ? "A median" : "A",
                p.runsB > 1 ? "B median" : "B", "B/A");
        if (p.verdicts) appendf(out, " %7s  %s", "p", "verdict");
        out += "\n";
        for (const TestComparison& t : p.tests) {
            const support::TestInfo* info = support::findTestInfo(p.group.substr(0, p.group.find(' ')), t.test);
            const int decimals = info ? info->decimals : 2;
            appendf(out, "  %-*s %-9s %12s %12s %7s", static_cast<int>(width), t.test.c_str(), t.unit.c_str(),
                    number(t.valueA, decimals).c_str(), number(t.valueB, decimals).c_str(), number(t.ratio, 3).c_str());
            // Has to be the same condition as for the heading, or rows and heading would have
            // different columns. A row without a U test shows "-" for p.
            if (p.verdicts) {
                appendf(out, " %7s  %s", t.u ? number(t.u->p, 4).c_str() : "-", verdictName(t.verdict));
            }
            out += "\n";
        }
        appendf(out, "  geometric mean of the speed ratios (above 1: B is faster): %s\n",
                number(p.geometricMean, 3).c_str());
        if (!p.verdicts)
            out += "  one run a side: the verdict cannot tell noise from a change, so only ratios are shown\n";
        else
            appendf(out, "  verdict: Mann-Whitney U test at p < %.3g and a change of the medians above %.3g %%\n",
                    options.level, options.threshold * 100);
    }
    for (const std::string& g : c.onlyA) appendf(out, "\n%s: only in A\n", g.c_str());
    for (const std::string& g : c.onlyB) appendf(out, "\n%s: only in B\n", g.c_str());
    if (c.programs.empty()) out += "\nno program has complete runs on both sides\n";
    return out;
}

}  // namespace logbook
