// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/least_squares.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace quorvel {

namespace {
// Solves small dense least-squares problems. FitPolynomial sums the normal equations, InvertMatrix
// factors them with LuDecompose and calls LuSolve for each unit column, and the inverse times the
// right-hand side gives the coefficients. LuSolve needs the factors and the pivot index of the
// same LuDecompose call. For an exponential model the samples must be tested with
// ExponentialFitDegenerate before LinearizeExponential, which overwrites them with logarithms.
constexpr double kTinyPivot = 1.0e-20;
}

void LuDecompose(Matrix& a, int n, PivotIndex& index) {
    std::array<double, kMaxMatrixOrder> scale{};
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(a[i][j]));
        // An all-zero row gets weight 0 instead of an infinite scale; its pivot then becomes
        // the tiny value like any other zero pivot.
        scale[i] = big > 0.0 ? 1.0 / big : 0.0;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int pivotRow = j;
        for (int i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double weight = scale[i] * std::fabs(sum);
            // "Greater or equal": among equal weights the last row wins.
            if (weight >= big) {
                big = weight;
                pivotRow = i;
            }
        }
        // Whole rows are swapped, including the multipliers already stored left of column j, so
        // that L stays in step with the swaps recorded in index.
        if (pivotRow != j) {
            for (int k = 0; k < n; ++k) std::swap(a[pivotRow][k], a[j][k]);
            // Only one direction is copied: row j is settled now and its scale is not read again.
            scale[pivotRow] = scale[j];
        }
        index[j] = pivotRow;
        if (a[j][j] == 0.0) a[j][j] = kTinyPivot;
        if (j < n - 1) {
            const double inv = 1.0 / a[j][j];
            for (int i = j + 1; i < n; ++i) a[i][j] *= inv;
        }
    }
}

void LuSolve(const Matrix& a, int n, const PivotIndex& index, std::span<double> b) {
    // Index of the first nonzero value met in b; products before it would be zero and are skipped,
    // which helps with the unit columns from InvertMatrix.
    int first = -1;
    for (int i = 0; i < n; ++i) {
        const int p = index[i];
        double sum = b[p];
        // Replays the row swaps on b in the order they were made, so this loop has to run upward
        // from 0.
        b[p] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            first = i;
        }
        b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

void InvertMatrix(Matrix& a, int n) {
    PivotIndex index{};
    LuDecompose(a, n, index);
    Matrix inverse{};
    std::array<double, kMaxMatrixOrder> column{};
    for (int j = 0; j < n; ++j) {
        column.fill(0.0);
        column[j] = 1.0;
        LuSolve(a, n, index, std::span<double>(column.data(), n));
        for (int i = 0; i < n; ++i) inverse[i][j] = column[i];
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i][j] = inverse[i][j];
}

double PowerOf(double x, int k) {
    switch (k) {
        case 1:
            return x;
        case 2:
            return x * x;
        case 3:
            return x * x * x;
        case 4:
            return x * x * x * x;
        default:
            return 1.0;
    }
}

Coefficients FitPolynomial(std::span<const double> x, std::span<const double> y, int n) {
    if (n < 1 || n > kMaxFitCoefficients) throw std::invalid_argument("FIT ORDER OUT OF RANGE");
    if (x.size() != y.size()) throw std::invalid_argument("FIT SIZE MISMATCH");
    Matrix a{};
    std::array<double, kMaxMatrixOrder> rhs{};
    for (size_t t = 0; t < x.size(); ++t) {
        std::array<double, kMaxFitCoefficients> p{};
        // With n at most 5 the highest power is 4, the last one PowerOf really computes; a higher
        // order would silently get 1.0.
        for (int i = 0; i < n; ++i) p[i] = PowerOf(x[t], i);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) a[i][j] += p[i] * p[j];
            rhs[i] += p[i] * y[t];
        }
    }
    InvertMatrix(a, n);
    Coefficients c{};
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j) sum += a[i][j] * rhs[j];
        c[i] = sum;
    }
    return c;
}

double EvaluatePolynomial(const Coefficients& c, int n, double x) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k) sum += c[k] * PowerOf(x, k);
    return sum;
}

double LinearizeExponential(std::span<double> y) {
    double m0 = 0.0;
    for (double v : y) m0 = std::min(m0, v);
    // The factor 1.1 keeps the logarithm's argument above zero when the minimum is negative: a
    // lowest value of -2 gives offset -2.2 and ln(0.2). Without negative samples the offset is 0.
    const double offset = 1.1 * m0;
    for (double& v : y) v = std::log(v - offset);
    return offset;
}

bool ExponentialFitDegenerate(std::span<const double> y) {
    if (y.empty()) return true;
    double lowest = y[0];
    for (double v : y) {
        if (!std::isfinite(v)) return true;
        lowest = std::min(lowest, v);
    }
    // A negative minimum is shifted above zero by the offset, but a minimum of exactly 0 gives
    // offset 0 and ln(0).
    return lowest == 0.0;
}

int CountDistinct(std::span<const double> x) {
    std::vector<double> sorted(x.begin(), x.end());
    std::sort(sorted.begin(), sorted.end());
    // std::unique drops only adjacent repeats, hence the sort first.
    return static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

}  // namespace quorvel
