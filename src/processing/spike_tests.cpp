// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/spike_tests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "processing/adaptive_filter.h"

namespace quorvel {

namespace {

constexpr double kNoValue = std::numeric_limits<double>::infinity();
constexpr double kCramerVonMisesLimit = 0.1184;
constexpr int kIntegralSteps = 100;

struct CriticalRow {
    double p95;
    double p99;
};

// Dixon rows for n = 3..25; n = 24 and 25 are the upper 5 % and 1 % points of the same ratio on
// simulated normal samples.
constexpr std::array<CriticalRow, 23> kDixon = {
    {{0.970, 0.994}, {0.829, 0.926}, {0.710, 0.821}, {0.628, 0.740}, {0.569, 0.680}, {0.608, 0.717},
     {0.564, 0.672}, {0.530, 0.635}, {0.502, 0.605}, {0.479, 0.579}, {0.611, 0.697}, {0.586, 0.670},
     {0.565, 0.647}, {0.546, 0.627}, {0.529, 0.610}, {0.514, 0.594}, {0.501, 0.580}, {0.489, 0.567},
     {0.478, 0.555}, {0.468, 0.544}, {0.459, 0.535}, {0.451, 0.526}, {0.443, 0.517}}};

// Kurtosis b2 rows for n = 5..25; from n = 15 (95 %) and n = 20 (99 %) on they are simulated
// upper percentage points of b2 on normal samples.
constexpr std::array<CriticalRow, 21> kKurtosis = {
    {{2.9, 3.1},   {2.9, 3.1},   {3.55, 4.23}, {3.7, 4.53},  {3.86, 4.82}, {3.95, 5.0},
     {3.95, 5.0},  {4.05, 5.2},  {4.05, 5.2},  {4.05, 5.3},  {4.12, 5.3},  {4.13, 5.3},
     {4.14, 5.3},  {4.15, 5.3},  {4.15, 5.3},  {4.15, 5.35}, {4.15, 5.34}, {4.15, 5.34},
     {4.15, 5.33}, {4.15, 5.31}, {4.14, 5.30}}};

double Pick(const CriticalRow& row, int confidence) {
    return confidence == kConfidence99 ? row.p99 : row.p95;
}

constexpr size_t kPhiLanes = 4;  // the named locals below

// NormalIntegralPhi of several values at once, with the very same operations per value: the
// recurrence of one value is a chain of dependent multiplications, and interleaving the values
// lets the processor work on them side by side.
void NormalIntegralPhiLanes(const std::array<double, kPhiLanes>& z,
                            std::array<double, kPhiLanes>& out) {
    std::array<double, kPhiLanes> a, q, term, ratio, sum;
    for (size_t l = 0; l < kPhiLanes; ++l) {
        a[l] = std::fabs(z[l]) / kIntegralSteps;
        q[l] = std::exp(-a[l] * a[l]);
        term[l] = std::exp(-a[l] * a[l] / 8.0);
        ratio[l] = q[l];
    }
    // Named locals rather than the arrays, so that the running values stay in registers.
    double t0 = term[0], t1 = term[1], t2 = term[2], t3 = term[3];
    double r0 = ratio[0], r1 = ratio[1], r2 = ratio[2], r3 = ratio[3];
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    for (int j = 0; j < kIntegralSteps; ++j) {
        s0 += t0;
        s1 += t1;
        s2 += t2;
        s3 += t3;
        t0 *= r0;
        t1 *= r1;
        t2 *= r2;
        t3 *= r3;
        r0 *= q0;
        r1 *= q1;
        r2 *= q2;
        r3 *= q3;
    }
    sum = {s0, s1, s2, s3};
    for (size_t l = 0; l < kPhiLanes; ++l) {
        const double integral = sum[l] * a[l] / std::sqrt(6.283);
        out[l] = z[l] >= 0.0 ? 0.5 + integral : 0.5 - integral;
    }
}

}  // namespace

double NormalIntegralPhi(double z) {
    const double a = std::fabs(z) / kIntegralSteps;
    // exp(-((j + 1/2) a)² / 2) by its ratio recurrence: consecutive terms differ by the factor
    // exp(-a² (j + 1)), which itself grows by exp(-a²) per step.
    const double q = std::exp(-a * a);
    double term = std::exp(-a * a / 8.0);
    double ratio = q;
    double sum = 0.0;
    for (int j = 0; j < kIntegralSteps; ++j) {
        sum += term;
        term *= ratio;
        ratio *= q;
    }
    const double integral = sum * a / std::sqrt(6.283);
    return z >= 0.0 ? 0.5 + integral : 0.5 - integral;
}

bool IsNormalSample(std::span<const double> values, bool alreadySorted) {
    const size_t m = values.size();
    if (m < 2) return false;
    std::vector<double> sortedCopy;
    std::span<const double> v = values;
    if (!alreadySorted) {
        sortedCopy.assign(values.begin(), values.end());
        std::sort(sortedCopy.begin(), sortedCopy.end());
        v = sortedCopy;
    }
    double mean = 0.0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(m);
    double squares = 0.0;
    for (double x : v) squares += (x - mean) * (x - mean);
    const double s = std::sqrt(squares / static_cast<double>(m - 1));
    if (!(s > 0.0)) return false;
    double w2 = 1.0 / (12.0 * static_cast<double>(m));
    std::array<double, kPhiLanes> z{}, phi{};
    for (size_t first = 0; first < m; first += kPhiLanes) {
        const size_t count = std::min(kPhiLanes, m - first);
        for (size_t l = 0; l < count; ++l) z[l] = (v[first + l] - mean) / s;
        NormalIntegralPhiLanes(z, phi);
        for (size_t l = 0; l < count; ++l) {
            const size_t i = first + l;
            const double d =
                phi[l] - (2.0 * static_cast<double>(i + 1) - 1.0) / (2.0 * static_cast<double>(m));
            w2 += d * d;
        }
    }
    return w2 < kCramerVonMisesLimit;
}

double DixonCriticalValue(int n, int confidence) {
    if (n < 3 || n > 25) return kNoValue;
    return Pick(kDixon[n - 3], confidence);
}

double SkewnessCriticalValue(int n, int confidence) {
    if (n < 5 || n > 25) return kNoValue;
    if (n <= 9) return confidence == kConfidence99 ? 1.3 : 1.0;
    if (n <= 14) return confidence == kConfidence99 ? 1.3 : 0.9;
    return confidence == kConfidence99 ? 1.2 : 0.8;
}

double KurtosisCriticalValue(int n, int confidence) {
    if (n < 5 || n > 25) return kNoValue;
    return Pick(kKurtosis[n - 5], confidence);
}

}  // namespace quorvel
