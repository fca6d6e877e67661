// Lines two sets of runs up, test by test, one table per program: both
// values (medians where a side has several runs), the ratio B/A, and the
// geometric mean of the speed ratios. Where both sides have several runs
// of a test, a Mann-Whitney U test and a threshold on the change of the
// medians decide whether B is slower, faster or the same. Only complete
// runs count.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "logbook/model.h"
#include "logbook/stats.h"

namespace logbook {

struct CompareOptions {
    double threshold = 0.05;  // smallest change of the medians that counts
    double level = 0.05;      // largest p-value that counts as real
};

enum class Verdict { none, same, slower, faster };
const char* verdictName(Verdict v);

struct TestComparison {
    std::string test, unit;
    support::Better better = support::Better::higher;
    std::vector<double> a, b;  // the values of each side, in ascending order
    std::optional<double> valueA, valueB;  // medians
    std::optional<double> ratio;           // B / A
    std::optional<double> speedRatio;      // > 1: B is faster
    std::optional<UTest> u;
    Verdict verdict = Verdict::none;
};

struct ProgramComparison {
    std::string group;
    int runsA = 0, runsB = 0;
    std::vector<TestComparison> tests;
    std::optional<double> geometricMean;  // of the speed ratios
    bool verdicts = false;  // both sides had several runs of some test
};

struct Comparison {
    std::vector<ProgramComparison> programs;
    std::vector<std::string> onlyA, onlyB;  // groups on one side only
    bool anySlower() const;
};

Comparison compareRuns(const std::vector<Run>& a, const std::vector<Run>& b, const CompareOptions& options);

// The comparison as text tables for the terminal.
std::string formatComparison(const Comparison& c, const std::string& labelA, const std::string& labelB,
                             const CompareOptions& options);

}  // namespace logbook
