// Lines two sets of runs up, test by test, one table per program: both
// values (medians where a side has several runs), the ratio B/A, and the
// geometric mean of the speed ratios. Where both sides have runs of a
// test, a Mann-Whitney U test and a threshold on the change of the
// medians decide whether B is slower, faster or the same; where the U test
// cannot reach the level with so few runs (three a side never reach 0.05),
// the test has too few runs, and a time that a text log printed too
// coarsely to be compared is too short. Only complete runs count.
//
// A run timed on Wayland is grouped apart from the X11 runs of its program
// ("flitterdeck on Wayland"): the two paths' figures are not the same
// measure, so a program that one side ran on X11 and the other on Wayland
// is reported as such and not compared, unless acrossBackends asks for it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "logbook/comparing/stats.h"
#include "logbook/model.h"

namespace logbook {

struct CompareOptions {
    double threshold = 0.05;  // smallest change of the medians that counts
    double level = 0.05;      // largest p-value that counts as real
    // Compare a program's runs whatever back end each side took; the
    // tables say where the sides took different paths.
    bool acrossBackends = false;
};

// none: no verdict asked for (a test on one side only, or a count);
// tooFew: the U test cannot reach the level with these runs; tooShort: a
// time from a text log below five steps of its last printed digit.
enum class Verdict { none, same, slower, faster, tooFew, tooShort };
const char* verdictName(Verdict v);

struct TestComparison {
    std::string test, unit;
    support::Better better = support::Better::higher;
    std::vector<double> a, b;  // the values of each side, in ascending order
    bool textA = false, textB = false;  // some value of the side came from a text log
    std::optional<double> valueA, valueB;  // medians
    std::optional<double> ratio;           // B / A
    std::optional<double> speedRatio;      // > 1: B is faster
    std::optional<UTest> u;
    std::optional<double> smallestP;  // the smallest p the U test could give these runs
    Verdict verdict = Verdict::none;
    bool undecided() const { return verdict == Verdict::tooFew || verdict == Verdict::tooShort; }
};

struct ProgramComparison {
    std::string group;
    int runsA = 0, runsB = 0;
    // The back ends of each side's runs ("X11", "Wayland", "X11 and
    // Wayland"); they differ only across back ends.
    std::string backendsA, backendsB;
    bool pathsDiffer() const { return backendsA != backendsB; }
    std::vector<TestComparison> tests;
    std::optional<double> geometricMean;  // of the speed ratios
    bool verdicts = false;  // some test has runs on both sides: the verdict column is shown
};

// A program both sides ran, but each through another window system, and so
// not compared.
struct OtherPaths {
    std::string group;                // without the back end: "flitterdeck"
    std::string backendsA, backendsB; // as in ProgramComparison
};

struct Comparison {
    std::vector<ProgramComparison> programs;
    std::vector<std::string> onlyA, onlyB;  // groups on one side only
    std::vector<OtherPaths> otherPaths;     // without acrossBackends
    bool acrossBackends = false;
    bool anySlower() const;
    // Tests that had too few runs or were too short for a verdict.
    int undecided() const;
};

// Text runs print a time to a fixed number of decimals (Rasterhold's
// seconds to 0.01): below five steps of the last digit (0.05 s) rounding
// alone moves it by more than 10 %.
bool tooShortInText(double value, int decimals);

Comparison compareRuns(const std::vector<Run>& a, const std::vector<Run>& b, const CompareOptions& options);

// What was compared on each side: the user's name for it ("" for none)
// and what it holds ("machine depth24, all 5 complete runs").
struct SideLabel {
    std::string name, description;
};

// The comparison as text tables for the terminal; every name in it is
// shown with its control characters escaped.
std::string formatComparison(const Comparison& c, const SideLabel& a, const SideLabel& b, const CompareOptions& options);

// "A timed on X11, B on Wayland: not compared, ...", one line.
std::string otherPathsText(const OtherPaths& o);

// The notes under a program's table on the tests it could not decide:
// how many runs a side the level needs, which times were too short. One
// line each, without indent or line feed; none when every test was decided.
std::vector<std::string> undecidedNotes(const ProgramComparison& p, const CompareOptions& options);

}  // namespace logbook
