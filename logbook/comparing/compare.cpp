/*
 * Compares two lists of runs by program group and test, and says for a test with values on both
 * sides whether B is slower, faster, the same or cannot be judged. compareRuns gathers both sides,
 * sets aside programs that ran on different back ends, and then fills one row per test, checking
 * for too coarse times before ratios and for too few runs before the verdict. formatComparison
 * draws the tables from that result and calls undecidedNotes to explain the undecided rows. Both
 * take the options again and print or test against them, so they need the ones compareRuns had.
 * Names and labels pass through shownText on their way into the text.
 */
#include "logbook/comparing/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>

#include "logbook/safe_text.h"

namespace logbook {

using support::Better;

const char* verdictName(Verdict v) {
    switch (v) {
        case Verdict::none: return "-";
        case Verdict::same: return "same";
        case Verdict::slower: return "slower";
        case Verdict::faster: return "faster";
        case Verdict::tooFew: return "too few runs";
        case Verdict::tooShort: return "too short to compare";
    }
    return "-";
}

bool Comparison::anySlower() const {
    for (const ProgramComparison& p : programs)
        for (const TestComparison& t : p.tests)
            if (t.verdict == Verdict::slower) return true;
    return false;
}

// Covers only the groups that were compared; those in onlyA, onlyB and otherPaths add nothing.
int Comparison::undecided() const {
    int count = 0;
    for (const ProgramComparison& p : programs)
        for (const TestComparison& t : p.tests) count += t.undecided();
    return count;
}

// With 2 decimals the step is 0.01 and the limit 0.05, so 0.04 is too short and 0.05 is not.
// Rounding to a step can shift a value by half a step, a tenth of it at the limit and more below.
// The factor just under 1 keeps a value printed as exactly 0.05 from falling below the limit
// through floating-point error.
bool tooShortInText(double value, int decimals) {
    double step = 1;
    for (int i = 0; i < decimals; ++i) step /= 10;
    return std::fabs(value) < 5 * step * (1 - 1e-9);
}

namespace {

struct Values {
    std::string unit;
    std::vector<double> values;
    bool fromText = false;  // some value came from a text log, printed rounded
};

// lastRun points into the nodes of values, which stay in place as tests are added; copying a
// Gathered would leave the copy's pointers aimed at the original.
struct Gathered {
    int runs = 0;
    bool x11 = false, wayland = false;  // the back ends of its runs
    std::vector<std::string> order;  // tests in first-seen order
    std::map<std::string, Values> values;
    // The value lists of the last run's tests, in its order: runs of one
    // program mostly list the same tests in the same order, so a name that
    // matches its place there needs no lookup.
    std::vector<std::pair<const std::string*, Values*>> lastRun;
};

// The back ends of a group's runs as the tables name them.
std::string backendsText(const Gathered& g) {
    if (g.x11 && g.wayland) return backendTitle(kX11) + " and " + backendTitle(kWayland);
    // With neither flag set this would read as X11, but gather sets one of the two for each run it
    // takes in.
    return backendTitle(g.wayland ? kWayland : kX11);
}

// The runs that count by group; acrossBackends: by group whatever the back end.
std::map<std::string, Gathered> gather(const std::vector<Run>& runs, std::vector<std::string>& groupOrder,
                                       bool acrossBackends) {
    std::map<std::string, Gathered> out;
    // Remembers the entry of the previous run's group, so a stretch of runs from one group costs a
    // single lookup. Map nodes do not move, which keeps the pointer good when groups are added.
    Gathered* last = nullptr;
    std::string lastGroup;
    for (const Run& run : runs) {
        if (!run.counts()) continue;
        std::string group = run.group();
        // Has to come before the comparison with lastGroup, which holds the key already stripped.
        // X11 and Wayland runs of a program then share one entry, and only its flags tell which
        // back ends took part.
        if (acrossBackends) group = std::string(groupOnAnyBackend(group));
        if (!last || group != lastGroup) {
            auto [it, added] = out.try_emplace(group);
            if (added) groupOrder.push_back(group);
            last = &it->second;
            lastGroup = std::move(group);
        }
        Gathered& g = *last;
        ++g.runs;
        (run.onWayland() ? g.wayland : g.x11) = true;
        // Never shrinks, so a short run leaves the later places as they were; places added here
        // are null and take the lookup.
        g.lastRun.resize(std::max(g.lastRun.size(), run.tests.size()));
        for (size_t i = 0; i < run.tests.size(); ++i) {
            const TestValue& t = run.tests[i];
            auto& slot = g.lastRun[i];
            // A mismatch costs only a lookup and repoints the place. A test that moved from place
            // 0 to place 1 still adds to the same list, because try_emplace returns the entry it
            // already has.
            if (!slot.first || *slot.first != t.name) {
                // The first run to list a test sets its unit; later ones do not change it.
                auto [it, added] = g.values.try_emplace(t.name, Values{t.unit, {}, false});
                if (added) g.order.push_back(t.name);
                slot = {&it->first, &it->second};
            }
            if (t.value) {
                slot.second->values.push_back(*t.value);
                // Once set, the mark stays: a single value from a text log makes the whole side
                // count as rounded, even if its other values come from run records. compareRuns
                // then applies the coarseness check, and the table shows no extra decimals.
                slot.second->fromText = slot.second->fromText || run.source == SourceKind::text;
            }
        }
    }
    return out;
}

}  // namespace

namespace {

// The programs in the order the suite runs them, whatever order the runs
// came in; a program's X11 group before its Wayland group.
int programRank(const std::string& group) {
    static const char* const order[] = {"pencaster", "flitterdeck", "trellisor", "trellisor (32 bit)", "rasterhold"};
    const std::string_view program = groupOnAnyBackend(group);
    // The group counts as a Wayland one when stripping the back end made it shorter.
    const int wayland = program.size() != group.size();
    for (int i = 0; i < 5; ++i)
        if (program == order[i]) return 2 * i + wayland;
    // Ranks go in pairs: "trellisor" at index 2 gets 4, or 5 for its Wayland group. The last
    // listed program reaches 2 * 4 + 1 = 9, so unknown ones start at 10; a longer list needs a new
    // loop bound and a higher start here.
    return 10 + wayland;
}

void sortGroups(std::vector<std::string>& groups) {
    std::stable_sort(groups.begin(), groups.end(),
                     [](const std::string& x, const std::string& y) { return programRank(x) < programRank(y); });
}

}  // namespace

Comparison compareRuns(const std::vector<Run>& a, const std::vector<Run>& b, const CompareOptions& options) {
    Comparison c;
    // Kept with the result because formatComparison words its headings by it.
    c.acrossBackends = options.acrossBackends;
    std::vector<std::string> orderA, orderB;
    const auto sideA = gather(a, orderA, options.acrossBackends);
    const auto sideB = gather(b, orderB, options.acrossBackends);
    sortGroups(orderA);
    sortGroups(orderB);
    // A group one side has alone, named with its back end also across back
    // ends where all its runs took Wayland.
    const auto alone = [&](const std::string& group, const Gathered& g) {
        return options.acrossBackends && g.wayland && !g.x11 ? group + std::string(kWaylandGroupSuffix) : group;
    };
    for (const std::string& group : orderA)
        if (!sideB.count(group)) c.onlyA.push_back(alone(group, sideA.at(group)));
    for (const std::string& group : orderB)
        if (!sideA.count(group)) c.onlyB.push_back(alone(group, sideB.at(group)));
    // A program that one side has on one back end only and the other on
    // the other only: the sides took different paths.
    const auto otherGroup = [](const std::string& group) {
        const std::string_view program = groupOnAnyBackend(group);
        return program.size() != group.size() ? std::string(program) : group + std::string(kWaylandGroupSuffix);
    };
    // Walks a copy, since the body erases from onlyA. If A has a program on X11 alone and B on
    // Wayland alone, the two entries become one in otherPaths. If B has both back ends, the X11
    // groups match as usual and B's Wayland group stays in onlyB.
    for (const std::string& group : std::vector<std::string>(c.onlyA)) {
        const std::string other = otherGroup(group);
        const auto inB = std::find(c.onlyB.begin(), c.onlyB.end(), other);
        if (inB == c.onlyB.end()) continue;
        // The names can serve as map keys here because a pair only forms when groups are kept
        // apart by back end. Across back ends a program has one key on both sides, so it cannot be
        // missing from both, and the suffix that alone adds never reaches these lookups.
        c.otherPaths.push_back({std::string(groupOnAnyBackend(group)), backendsText(sideA.at(group)),
                                backendsText(sideB.at(other))});
        c.onlyB.erase(inB);
        c.onlyA.erase(std::find(c.onlyA.begin(), c.onlyA.end(), group));
    }
    for (const std::string& group : orderA) {
        const auto itB = sideB.find(group);
        if (itB == sideB.end()) continue;
        const Gathered& ga = sideA.at(group);
        const Gathered& gb = itB->second;
        ProgramComparison p;
        p.group = group;
        p.runsA = ga.runs;
        p.runsB = gb.runs;
        p.backendsA = backendsText(ga);
        p.backendsB = backendsText(gb);
        // A's tests come first in their own order, followed by those that only B lists.
        std::vector<std::string> tests = ga.order;
        for (const std::string& t : gb.order)
            if (!ga.values.count(t)) tests.push_back(t);
        double logSum = 0;
        int logCount = 0;
        // The lookup of test details wants the bare program name: "trellisor (32 bit)" is cut to
        // "trellisor", and a name without a space stays whole.
        const std::string program = group.substr(0, group.find(' '));
        for (const std::string& name : tests) {
            TestComparison t;
            t.test = name;
            const auto va = ga.values.find(name);
            const auto vb = gb.values.find(name);
            // A name in tests was taken from at least one side, so vb can be used when va has
            // found nothing.
            t.unit = va != ga.values.end() ? va->second.unit : vb->second.unit;
            if (va != ga.values.end()) t.a = va->second.values, t.textA = va->second.fromText;
            if (vb != gb.values.end()) t.b = vb->second.values, t.textB = vb->second.fromText;
            const support::TestInfo* info = support::findTestInfo(program, name);
            // A test without details is taken as higher-is-better, which decides the direction of
            // its speed ratio and verdict.
            t.better = info ? info->better : Better::higher;
            std::sort(t.a.begin(), t.a.end());
            std::sort(t.b.begin(), t.b.end());
            if (!t.a.empty()) t.valueA = medianOfSorted(t.a);
            if (!t.b.empty()) t.valueB = medianOfSorted(t.b);
            // A test where neither direction is better can still show a ratio, but gets no U test
            // and no verdict.
            const bool both = t.valueA && t.valueB && t.better != Better::neither;
            // A time a text log printed too coarsely has no ratio worth
            // showing: 0.00 against 0.01 s would read as a change of half.
            const auto coarse = [&](const std::optional<double>& median, bool fromText) {
                return info && t.better == Better::lower && fromText && tooShortInText(*median, info->decimals);
            };
            // Checking both first matters, because coarse dereferences the medians.
            if (both && (coarse(t.valueA, t.textA) || coarse(t.valueB, t.textB))) {
                // Turns on the verdict column, which would otherwise be missing if all the
                // program's rows were too short.
                p.verdicts = true;
                t.verdict = Verdict::tooShort;
                // The row has to be added here because continue skips the push at the end. Its
                // ratio, speed ratio and U test stay empty, so it has no part in the geometric
                // mean.
                p.tests.push_back(std::move(t));
                continue;
            }
            // No ratio when A's median is 0, since it would divide by zero. For a time going from
            // 2 to 1 the ratio is 0.5 and the speed ratio 2; a B time of 0 has a ratio but no
            // speed ratio.
            if (t.valueA && t.valueB && *t.valueA != 0) {
                t.ratio = *t.valueB / *t.valueA;
                if (t.better == Better::higher) t.speedRatio = t.ratio;
                else if (t.better == Better::lower && *t.ratio != 0) t.speedRatio = 1 / *t.ratio;
            }
            if (t.speedRatio && *t.speedRatio > 0) {
                logSum += std::log(*t.speedRatio);
                ++logCount;
            }
            // One value a side is enough to get here, so such a test is reported as too few runs
            // and not left without a verdict.
            if (both && t.ratio) {
                p.verdicts = true;
                t.u = mannWhitneySorted(t.a, t.b);
                t.smallestP = smallestTwoSidedP(t.a, t.b);
                // Runs that all gave one value show no change at all; with
                // two or more a side that is a verdict, not a lack of runs.
                const bool oneValue = t.a.front() == t.a.back() && t.b.front() == t.b.back() && t.a.front() == t.b.front();
                // The p-value and the size of the change both have to pass: with a threshold of
                // 0.05, medians of 1.00 and 1.03 are "same" at any p.
                const bool real = t.u->p < options.level && std::fabs(*t.ratio - 1) > options.threshold;
                // Comes before the other verdicts, because a test that could not reach the level
                // whatever the outcome must not be called "same". Three untied values a side give
                // an exact two-sided U test no p below 2 / 20 = 0.1, so at level 0.05 they are too
                // few; four a side can reach 2 / 70, about 0.029. The values 5, 5 against 5, 5 are
                // the exception and go on to "same".
                if (*t.smallestP >= options.level && !(oneValue && t.a.size() >= 2 && t.b.size() >= 2))
                    t.verdict = Verdict::tooFew;
                else if (!real) t.verdict = Verdict::same;
                else if (t.speedRatio && *t.speedRatio < 1) t.verdict = Verdict::slower;
                else t.verdict = Verdict::faster;
            }
            p.tests.push_back(std::move(t));
        }
        // Stays empty when no test gave a positive speed ratio, and the table then shows "-".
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

// The decimals of a value in the tables: those the text log prints, and
// for a value below 1 measured in full (from a run record) enough more to
// show three significant digits, so that a time of 0.004 s reads as that.
int shownDecimals(const std::optional<double>& v, int decimals, bool fromText) {
    // Zero, infinities and NaN have to leave here, as the logarithm below would give no usable
    // number of digits for them.
    if (!v || fromText || decimals == 0 || *v == 0 || !std::isfinite(*v) || std::fabs(*v) >= 1) return decimals;
    // For 0.004 the logarithm is about -2.4, its floor -3, and 2 + 3 = 5 decimals print 0.00400.
    // For 0.25 the floor is -1 and 3 decimals print 0.250.
    const int digits = 2 - static_cast<int>(std::floor(std::log10(std::fabs(*v))));
    // Never fewer decimals than the test normally shows and never more than 9. std::clamp needs
    // its lower bound not to exceed the upper, so decimals must not go above 9.
    return std::clamp(digits, decimals, 9);
}

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // The returned length is that of the uncut text, so it is limited to the 511 characters the
    // buffer can hold; longer pieces are cut. On failure it is negative and nothing is added.
    if (n > 0) out.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

}  // namespace

// Sorts the undecided tests by cause and writes one line per cause: first a line for each pair of
// run counts, then one for tied values, then one for each unit and precision of the short times.
// Tests with another verdict are passed over, so the list can be empty.
std::vector<std::string> undecidedNotes(const ProgramComparison& p, const CompareOptions& options) {
    std::vector<std::string> notes;
    char line[512];
    // Too few runs for the sizes alone, by the sizes; too few for tied values.
    std::map<std::pair<size_t, size_t>, std::vector<std::string>> bySizes;
    std::vector<std::string> tied;
    double tiedP = 1;
    std::map<std::pair<std::string, int>, int> shortTimes;  // unit, decimals -> tests
    for (const TestComparison& t : p.tests) {
        if (t.verdict == Verdict::tooFew) {
            const int m = static_cast<int>(t.a.size()), n = static_cast<int>(t.b.size());
            // Asks for the smallest p by run counts alone. If even that misses the level, more
            // runs are the answer; if it would pass, ties among the values must have raised the
            // smallest p for this test.
            if (smallestTwoSidedP(m, n) >= options.level) {
                bySizes[{t.a.size(), t.b.size()}].push_back(t.test);
            } else {
                tied.push_back(t.test);
                // Takes the lowest of these p-values, so the single number in the note is a lower
                // bound for all the tests it names.
                tiedP = std::min(tiedP, t.smallestP.value_or(1));
            }
        } else if (t.verdict == Verdict::tooShort) {
            const support::TestInfo* info = support::findTestInfo(p.group.substr(0, p.group.find(' ')), t.test);
            // A new key starts at 0. Tests sharing unit and decimals share a limit, so one note
            // can count them together.
            ++shortTimes[{t.unit, info ? info->decimals : 2}];
        }
    }
    const int needed = runsNeededASide(options.level);
    const auto names = [](const std::vector<std::string>& tests) {
        std::string out;
        for (size_t i = 0; i < tests.size(); ++i) out += (i ? ", " : "") + shownText(tests[i]);
        return out;
    };
    // Adds 1 for the tied tests if there are some. When all too-few tests have the same run counts
    // the sum is 1 and the note names none; with a second cause the names tell which note covers
    // which tests.
    const bool nameTests = bySizes.size() + !tied.empty() > 1;
    for (const auto& [sizes, tests] : bySizes) {
        const int m = static_cast<int>(sizes.first), n = static_cast<int>(sizes.second);
        char level[32];
        std::snprintf(level, sizeof level, "%.3g", options.level);
        // A result of 0 from runsNeededASide is taken to mean that no number of runs is enough.
        std::string need = needed ? "p < " + std::string(level) + " takes at least " + std::to_string(needed) + " runs a side"
                                  : "no number of runs a side reaches p < " + std::string(level);
        if (m == 1 && n == 1)
            std::snprintf(line, sizeof line, "too few runs%s%s: one run a side cannot tell a change from noise; %s",
                          nameTests ? " for " : "", nameTests ? names(tests).c_str() : "", need.c_str());
        else
            std::snprintf(line, sizeof line,
                          "too few runs%s%s: with %d run%s of A and %d of B the smallest p the U test can give is "
                          "%.4f; %s",
                          nameTests ? " for " : "", nameTests ? names(tests).c_str() : "", m, m == 1 ? "" : "s", n,
                          smallestTwoSidedP(m, n), need.c_str());
        notes.push_back(line);
    }
    if (!tied.empty()) {
        std::snprintf(line, sizeof line,
                      "too few runs for %s: their values tie, so the smallest p the U test can give them is %.4f, "
                      "not below %.3g; more runs are needed",
                      names(tied).c_str(), tiedP, options.level);
        notes.push_back(line);
    }
    // With 2 decimals the note gives 0.05 as the limit and 0.01 as the step. The factor 5 repeats
    // the one in tooShortInText, so the two have to change together.
    for (const auto& [unitDecimals, count] : shortTimes) {
        const auto& [unit, decimals] = unitDecimals;
        std::snprintf(line, sizeof line,
                      "too short to compare: %d time%s below %.*f %s, which the text log prints to %.*f %s; "
                      "import the run records (.jsonl) for their full precision",
                      count, count == 1 ? "" : "s", decimals, 5 * std::pow(10.0, -decimals), shownText(unit).c_str(),
                      decimals, std::pow(10.0, -decimals), shownText(unit).c_str());
        notes.push_back(line);
    }
    return notes;
}

std::string otherPathsText(const OtherPaths& o) {
    return "A timed on " + o.backendsA + ", B on " + o.backendsB +
           ": not compared, the sides took different paths";
}

std::string formatComparison(const Comparison& c, const SideLabel& a, const SideLabel& b, const CompareOptions& options) {
    std::string out;
    const auto header = [](const SideLabel& side) {
        return side.name.empty() ? shownText(side.description)
                                 : shownText(side.name) + " (" + shownText(side.description) + ")";
    };
    // Added directly and not through appendf, so long labels are not held to its buffer.
    out += "A: " + header(a) + "\nB: " + header(b) + "\n";
    for (const ProgramComparison& p : c.programs) {
        // This case goes first because the next one names only A's back ends and lets them stand
        // for both sides.
        if (p.pathsDiffer())
            appendf(out, "\n%s: A %d run%s on %s, B %d run%s on %s; the sides took different paths\n",
                    shownText(p.group).c_str(), p.runsA, p.runsA == 1 ? "" : "s", p.backendsA.c_str(), p.runsB,
                    p.runsB == 1 ? "" : "s", p.backendsB.c_str());
        else if (c.acrossBackends)
            appendf(out, "\n%s: A %d run%s, B %d run%s, both on %s\n", shownText(p.group).c_str(), p.runsA,
                    p.runsA == 1 ? "" : "s", p.runsB, p.runsB == 1 ? "" : "s", p.backendsA.c_str());
        else
            appendf(out, "\n%s: A %d run%s, B %d run%s\n", shownText(p.group).c_str(), p.runsA, p.runsA == 1 ? "" : "s",
                    p.runsB, p.runsB == 1 ? "" : "s");
        size_t width = 4;
        for (const TestComparison& t : p.tests) width = std::max(width, textColumns(shownText(t.test)));
        const std::string headA = (a.name.empty() ? "A" : shownText(a.name)) + (p.runsA > 1 ? " median" : "");
        const std::string headB = (b.name.empty() ? "B" : shownText(b.name)) + (p.runsB > 1 ? " median" : "");
        const int widthA = static_cast<int>(std::max<size_t>(12, textColumns(headA)));
        const int widthB = static_cast<int>(std::max<size_t>(12, textColumns(headB)));
        // Padded by columns, not bytes, so that names beyond ASCII line up.
        const auto cell = [](const std::string& text, int columns, bool right) {
            // Subtracts as int, because unsigned sizes would wrap round when the text is wider
            // than its column. Such text gets no padding and is not cut.
            const std::string pad(static_cast<size_t>(std::max<int>(0, columns - static_cast<int>(textColumns(text)))), ' ');
            return right ? pad + text : text + pad;
        };
        out += "  " + cell("test", static_cast<int>(width), false) + " " + cell("unit", 9, false) + " " +
               cell(headA, widthA, true) + " " + cell(headB, widthB, true);
        appendf(out, " %7s", "B/A");
        if (p.verdicts) appendf(out, " %7s  %s", "p", "verdict");
        out += "\n";
        for (const TestComparison& t : p.tests) {
            const support::TestInfo* info = support::findTestInfo(p.group.substr(0, p.group.find(' ')), t.test);
            // Falls back to 2 decimals for a test without details, as undecidedNotes does.
            const int decimals = info ? info->decimals : 2;
            // Each side picks its own decimals: 0.004 from a run record reads 0.00400 beside 0.01
            // from a text log.
            out += "  " + cell(shownText(t.test), static_cast<int>(width), false) + " " +
                   cell(shownText(t.unit), 9, false) + " " +
                   cell(number(t.valueA, shownDecimals(t.valueA, decimals, t.textA)), widthA, true) + " " +
                   cell(number(t.valueB, shownDecimals(t.valueB, decimals, t.textB)), widthB, true);
            appendf(out, " %7s", number(t.ratio, 3).c_str());
            // One value a side gives the U test nothing to weigh: no p.
            const bool weighed = t.u && (t.a.size() > 1 || t.b.size() > 1);
            if (p.verdicts) appendf(out, " %7s  %s", weighed ? number(t.u->p, 4).c_str() : "-", verdictName(t.verdict));
            out += "\n";
        }
        appendf(out, "  geometric mean of the speed ratios (above 1: B is faster): %s\n",
                number(p.geometricMean, 3).c_str());
        if (!p.verdicts) {
            out += "  no test has values on both sides to compare\n";
            // Without a verdict column there is nothing to explain, so the notes and the line on
            // the test's criteria are left out.
            continue;
        }
        for (const std::string& note : undecidedNotes(p, options)) out += "  " + note + "\n";
        appendf(out, "  verdict: Mann-Whitney U test at p < %.3g and a change of the medians above %.3g %%\n",
                options.level, options.threshold * 100);
    }
    for (const OtherPaths& o : c.otherPaths)
        appendf(out, "\n%s: %s (--across-backends compares them)\n", shownText(o.group).c_str(),
                otherPathsText(o).c_str());
    for (const std::string& g : c.onlyA) appendf(out, "\n%s: only in A\n", shownText(g).c_str());
    for (const std::string& g : c.onlyB) appendf(out, "\n%s: only in B\n", shownText(g).c_str());
    // Programs in otherPaths do have runs that count on both sides, so this message would be
    // untrue for them.
    if (c.programs.empty() && c.otherPaths.empty()) out += "\nno program has complete runs on both sides\n";
    return out;
}

}  // namespace logbook
