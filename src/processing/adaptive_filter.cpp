// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/adaptive_filter.h"

#include "core/vector_clones.h"

#include <algorithm>
#include <array>
#include <vector>

#include "processing/savitzky_golay.h"

namespace quorvel {

namespace {

// Index nu - 1. Beyond the printed rows (nu > 22 at 95 %, nu > 20 at 99 %) the values are the
// same distributions' percentage points.
constexpr std::array<double, 27> kCritical95 = {
    199.5, 19.0, 9.55, 6.94, 5.79, 5.14, 4.74, 4.46, 4.26, 4.1,  3.98, 3.88, 3.8, 3.74,
    3.68,  3.63, 3.59, 3.55, 3.52, 3.49, 3.47, 3.44, 3.42, 3.40, 3.39, 3.37, 3.35};
constexpr std::array<double, 27> kCritical99 = {
    4052.0, 98.49, 34.11, 21.19, 16.26, 13.74, 12.25, 11.26, 10.56, 10.04, 9.65, 9.33, 9.07, 8.86,
    8.68,   8.53,  8.4,   8.28,  8.18,  8.1,   8.02,  7.95,  7.88,  7.82,  7.77, 7.72, 7.68};

// sums[k] += terms[k]; the two never overlap, which the compiler is told so that it adds
// several points per instruction.
QUORVEL_VECTOR_CLONES
void AddInto(double* __restrict sums, const double* __restrict terms, int count) {
    for (int k = 0; k < count; ++k) sums[k] += terms[k];
}

}  // namespace

double AdaptiveCriticalValue(int nu, int confidence) {
    if (nu < 1 || nu > static_cast<int>(kCritical95.size())) return 0.0;
    return confidence == kConfidence99 ? kCritical99[nu - 1] : kCritical95[nu - 1];
}

QUORVEL_VECTOR_CLONES
void AdaptivePolynomial(std::span<const double> in, std::span<double> out, int window,
                        int maxDegree, int confidence) {
    const int n = static_cast<int>(in.size());
    const int m = EffectiveSgShape(window, 0, n).halfWidth;
    if (m == 0) {
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    const int width = 2 * m + 1;
    // Odd degrees that the (possibly shrunk) window can still determine; the linear smoothing
    // is always there.
    const int topDegree = std::min(maxDegree, 2 * m);
    const int degreeCount = std::max(1, (topDegree + 1) / 2);
    std::vector<SgKernel> kernels;
    for (int t = 0; t < degreeCount; ++t) kernels.emplace_back(m, 2 * t + 1);

    // The end points take the cubic smoothing (the linear one when it is not computed).
    const SgKernel& ends = kernels[degreeCount > 1 ? 1 : 0];
    ends.Range(in, 0, m, out.data());
    ends.Range(in, n - m, n, out.data() + (n - m));

    // The interior is done in pieces so that the smoothings and residuals of all degrees stay
    // in cache however long the curve is.
    constexpr int kPiece = 4096;
    const int span = kPiece + 2 * m;
    std::vector<std::vector<double>> smooth(degreeCount, std::vector<double>(span));
    std::vector<std::vector<double>> residual(degreeCount, std::vector<double>(kPiece));
    std::vector<double> squared(span);
    for (int first = m; first < n - m; first += kPiece) {
        const int last = std::min(n - m, first + kPiece);  // interior points first .. last - 1
        const int from = first - m;                        // smoothed values from .. to - 1
        const int to = last + m;
        for (int t = 0; t < degreeCount; ++t) {
            kernels[t].Range(in, from, to, smooth[t].data());
            for (int i = from; i < to; ++i) {
                const double d = in[i] - smooth[t][i - from];
                squared[i - from] = d * d;
            }
            // Window sums are formed directly (not by a running difference) so an exact fit
            // keeps residual sums of exactly zero. The loop over points is the inner one: each
            // sum still adds its terms in window order, but the points are summed side by side
            // instead of waiting on one chain of additions each.
            double* sums = residual[t].data();
            const int count = last - first;
            std::fill(sums, sums + count, 0.0);
            for (int i = 0; i < width; ++i)
                AddInto(sums, squared.data() + (first - m - from) + i, count);
        }
        for (int k = first; k < last; ++k) {
            double value = smooth[0][k - from];
            for (int t = 0; t + 1 < degreeCount; ++t) {
                const int nu = width - 4 - 2 * t;
                if (nu < 1) break;
                const double r0 = residual[t][k - first];
                const double r1 = residual[t + 1][k - first];
                const double f = (r0 - r1) * nu / r1;
                if (AdaptiveCriticalValue(nu, confidence) > f) break;
                value = smooth[t + 1][k - from];
            }
            out[k] = value;
        }
    }
}

}  // namespace quorvel
