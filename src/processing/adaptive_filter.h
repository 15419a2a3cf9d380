// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

namespace quorvel {

// Confidence codes of the adaptive filter and the spike tests.
inline constexpr int kConfidence95 = 0;
inline constexpr int kConfidence99 = 1;

// Critical value of the degree-raising F-test for nu degrees of freedom (1..27): the upper 5 %
// point of F(2, nu) at 95 %, the upper 1 % point of F(1, nu) at 99 %. Returns 0 outside the
// table, which lets any improvement through.
double AdaptiveCriticalValue(int nu, int confidence);

// Adaptive polynomial smoothing of in into out (same size): the odd degrees 1, 3, ... up to
// maxDegree are computed by Savitzky-Golay over the window, and each interior point climbs from
// the linear smoothing while the F-test of the residuals in its window accepts the next odd
// degree. The end points take the cubic smoothing, or the linear one when maxDegree is below 3.
// The window shrinks on short curves like the Savitzky-Golay window; curves of fewer than
// 3 points are copied unchanged.
void AdaptivePolynomial(std::span<const double> in, std::span<double> out, int window,
                        int maxDegree, int confidence);

}  // namespace quorvel
