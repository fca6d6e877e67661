// The two-sided Mann-Whitney U test: whether two samples of a test's
// results differ by more than their noise.
#pragma once
#include <vector>

namespace logbook {

struct UTest {
    double u = 0;        // U of the first sample: pairs (a, b) with a > b, ties counting one half
    double p = 1;        // two-sided p-value
    bool exact = false;  // from the exact distribution (small samples, no ties)
};

// Exact p-value for samples of up to 25 each without ties; otherwise the
// normal approximation with the tie correction and a continuity correction
// of one half. Samples of fewer than one value give p = 1.
UTest mannWhitney(std::vector<double> a, std::vector<double> b);
// The same for samples sorted in ascending order.
UTest mannWhitneySorted(const std::vector<double>& a, const std::vector<double>& b);

// The smallest two-sided p-value the test above can give for samples of
// the sizes of a and b made of their values: the pooled values split so
// that one side holds the largest (or the smallest) of them, with the
// same choice of exact or approximate distribution and the same tie
// correction. Any split of these values gives at least this p.
double smallestTwoSidedP(const std::vector<double>& a, const std::vector<double>& b);
// The same for samples of m and n values without ties: 2 / C(m + n, m)
// where the exact distribution applies.
double smallestTwoSidedP(int m, int n);
// The fewest runs a side (the same number on both, without ties) with
// which the test can give a p below level; 0 when no number up to limit
// can.
int runsNeededASide(double level, int limit = 1000);

double median(std::vector<double> values);
double medianOfSorted(const std::vector<double>& values);

}  // namespace logbook
