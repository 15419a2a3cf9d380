// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "core/curve.h"
#include "core/curve_params.h"

namespace quorvel::test {

// A curve whose currents are the given values, PointCount set to match.
class TestCurve : public Curve {
  public:
    explicit TestCurve(const std::vector<double>& currents)
        : Curve(static_cast<int>(currents.size()) + 1) {
        for (size_t i = 0; i < currents.size(); ++i)
            AddPoint(static_cast<double>(i), static_cast<double>(i), currents[i]);
        SetParam(slot::PointCount, static_cast<int32_t>(currents.size()));
    }
};

// Reproducible normal noise: Box-Muller on mt19937 words (whose sequence the standard fixes).
class Noise {
  public:
    explicit Noise(uint32_t seed) : engine_(seed) {}
    double Uniform() { return (static_cast<double>(engine_()) + 0.5) / 4294967296.0; }
    double Normal() {
        const double u = Uniform();
        const double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }

  private:
    std::mt19937 engine_;
};

// Least-squares polynomial of the given degree through (x[i], y[i]), evaluated at t, computed
// independently of the program's kernels: normal equations in long double solved by Gaussian
// elimination with partial pivoting.
inline double DirectPolynomialValue(const std::vector<double>& x, const std::vector<double>& y,
                                    int degree, double t) {
    const int n = degree + 1;
    std::vector<std::vector<long double>> a(n, std::vector<long double>(n + 1, 0.0L));
    for (size_t s = 0; s < x.size(); ++s) {
        std::vector<long double> p(n);
        long double power = 1.0L;
        for (int k = 0; k < n; ++k) {
            p[k] = power;
            power *= x[s];
        }
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) a[i][j] += p[i] * p[j];
            a[i][n] += p[i] * y[s];
        }
    }
    for (int col = 0; col < n; ++col) {
        int best = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[best][col])) best = r;
        std::swap(a[col], a[best]);
        for (int r = 0; r < n; ++r) {
            if (r == col) continue;
            const long double f = a[r][col] / a[col][col];
            for (int c = col; c <= n; ++c) a[r][c] -= f * a[col][c];
        }
    }
    long double value = 0.0L;
    long double power = 1.0L;
    for (int k = 0; k < n; ++k) {
        value += a[k][n] / a[k][k] * power;
        power *= t;
    }
    return static_cast<double>(value);
}

}  // namespace quorvel::test
