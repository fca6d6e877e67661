#include "logbook/comparing/stats.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace logbook {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return medianOfSorted(values);
}

double medianOfSorted(const std::vector<double>& values) {
    if (values.empty()) return 0;
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

// P(U <= u) for samples of m and n without ties: the number of orderings
// with at most u inversions over all C(m + n, m) of them, by the recurrence
// f(m, n, u) = f(m - 1, n, u - n) + f(m, n - 1, u).
double exactLowerTail(int m, int n, int u) {
    const int top = m * n;
    // counts[i][j][k]: orderings of i and j values with U = k.
    std::vector<std::vector<std::vector<double>>> counts(m + 1, std::vector<std::vector<double>>(n + 1));
    for (int i = 0; i <= m; ++i)
        for (int j = 0; j <= n; ++j) {
            auto& c = counts[i][j];
            c.assign(i * j + 1, 0.0);
            if (i == 0 || j == 0) {
                c[0] = 1;
                continue;
            }
            // The largest value is from the first sample (it beats all j
            // values of the second) or from the second.
            const auto& first = counts[i - 1][j];
            const auto& second = counts[i][j - 1];
            for (size_t k = 0; k < first.size(); ++k) c[k + j] += first[k];
            for (size_t k = 0; k < second.size(); ++k) c[k] += second[k];
        }
    const auto& c = counts[m][n];
    double total = 0, lower = 0;
    for (int k = 0; k <= top; ++k) {
        total += c[k];
        if (k <= u) lower += c[k];
    }
    return lower / total;
}

}  // namespace

UTest mannWhitney(std::vector<double> a, std::vector<double> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return mannWhitneySorted(a, b);
}

UTest mannWhitneySorted(const std::vector<double>& a, const std::vector<double>& b) {
    UTest result;
    const size_t m = a.size(), n = b.size();
    if (m == 0 || n == 0) return result;
    // Ranks over both samples, walked together in order; ties are given
    // their mean rank.
    double rankSumA = 0, tieTerm = 0;
    bool ties = false;
    size_t i = 0, j = 0;
    while (i < m || j < n) {
        const double v = j >= n || (i < m && a[i] <= b[j]) ? a[i] : b[j];
        const size_t fromA = static_cast<size_t>(std::upper_bound(a.begin() + i, a.end(), v) - a.begin()) - i;
        const size_t fromB = static_cast<size_t>(std::upper_bound(b.begin() + j, b.end(), v) - b.begin()) - j;
        const size_t before = i + j;
        const double t = static_cast<double>(fromA + fromB);
        const double rank = (static_cast<double>(before + 1) + static_cast<double>(before + fromA + fromB)) / 2;
        rankSumA += rank * static_cast<double>(fromA);
        if (t > 1) {
            ties = true;
            tieTerm += t * t * t - t;
        }
        i += fromA;
        j += fromB;
    }
    const double md = static_cast<double>(m), nd = static_cast<double>(n);
    result.u = rankSumA - md * (md + 1) / 2;
    const double mean = md * nd / 2;
    if (!ties && m <= 25 && n <= 25) {
        const int u = static_cast<int>(std::lround(result.u));
        const int lowerU = std::min(u, static_cast<int>(m * n) - u);
        result.p = std::min(1.0, 2 * exactLowerTail(static_cast<int>(m), static_cast<int>(n), lowerU));
        result.exact = true;
        return result;
    }
    const double total = md + nd;
    const double variance = md * nd / 12 * ((total + 1) - tieTerm / (total * (total - 1)));
    if (variance <= 0) return result;  // every value the same
    const double z = std::max(0.0, std::fabs(result.u - mean) - 0.5) / std::sqrt(variance);
    result.p = std::min(1.0, std::erfc(z / std::sqrt(2.0)));
    return result;
}

namespace {

// 2 / C(m + n, m): the exact test's two-sided p of the one ordering in
// which every value of one sample lies above the other's.
double exactSmallestP(int m, int n) {
    double orderings = 1;
    for (int i = 1; i <= m; ++i) orderings = orderings * (n + i) / i;
    return std::min(1.0, 2 / orderings);
}

bool exactApplies(size_t m, size_t n) { return m <= 25 && n <= 25; }

}  // namespace

double smallestTwoSidedP(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || b.empty()) return 1;
    std::vector<double> pooled(a);
    pooled.insert(pooled.end(), b.begin(), b.end());
    std::sort(pooled.begin(), pooled.end());
    const bool ties = std::adjacent_find(pooled.begin(), pooled.end()) != pooled.end();
    if (!ties && exactApplies(a.size(), b.size()))
        return exactSmallestP(static_cast<int>(a.size()), static_cast<int>(b.size()));
    // The normal approximation: p falls as U moves away from its mean,
    // and the tie term depends only on the pooled values. U is largest
    // with the first sample the m largest values and smallest with it the
    // m smallest; with ties the two need not mirror each other.
    const auto m = static_cast<std::ptrdiff_t>(a.size());
    const std::vector<double> topA(pooled.end() - m, pooled.end()), belowTop(pooled.begin(), pooled.end() - m);
    const std::vector<double> bottomA(pooled.begin(), pooled.begin() + m), aboveBottom(pooled.begin() + m, pooled.end());
    return std::min(mannWhitneySorted(topA, belowTop).p, mannWhitneySorted(bottomA, aboveBottom).p);
}

double smallestTwoSidedP(int m, int n) {
    if (m <= 0 || n <= 0) return 1;
    if (exactApplies(static_cast<size_t>(m), static_cast<size_t>(n))) return exactSmallestP(m, n);
    std::vector<double> a(static_cast<size_t>(m)), b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[static_cast<size_t>(i)] = i;
    for (int i = 0; i < m; ++i) a[static_cast<size_t>(i)] = n + i;
    return mannWhitneySorted(a, b).p;
}

int runsNeededASide(double level, int limit) {
    // p falls as the samples grow, so the first size below level is the answer.
    for (int k = 1; k <= limit; ++k)
        if (smallestTwoSidedP(k, k) < level) return k;
    return 0;
}

}  // namespace logbook
