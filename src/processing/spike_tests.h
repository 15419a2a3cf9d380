// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>

namespace quorvel {

// Normality pre-test of the spike tests: the Cramér-von Mises statistic W² with estimated mean
// and standard deviation is below 0.1184. False for fewer than 2 values or a zero deviation.
// With alreadySorted the values are taken as ascending and not sorted again.
bool IsNormalSample(std::span<const double> values, bool alreadySorted = false);

// The normal distribution function as the normality test forms it: the integral of
// exp(-t²/2) from 0 to |z| by the midpoint rule with 100 steps, scaled by 1 / sqrt(6.283).
double NormalIntegralPhi(double z);

// Critical values by window length n; +infinity where the test has no value for n, so nothing
// is flagged.
double DixonCriticalValue(int n, int confidence);
double SkewnessCriticalValue(int n, int confidence);
double KurtosisCriticalValue(int n, int confidence);

}  // namespace quorvel
