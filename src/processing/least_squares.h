// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>

namespace quorvel {

// Small dense linear algebra for the least-squares fits of background and spike repair.
// Matrices are fixed 10 x 10 arrays; an operation of order n works on the top-left n x n block.
inline constexpr int kMaxMatrixOrder = 10;
inline constexpr int kMaxFitCoefficients = 5;
using Matrix = std::array<std::array<double, kMaxMatrixOrder>, kMaxMatrixOrder>;
using PivotIndex = std::array<int, kMaxMatrixOrder>;
using Coefficients = std::array<double, kMaxMatrixOrder>;

// Crout LU decomposition with implicit (row-scaled) partial pivoting, in place. L has an
// implicit unit diagonal; rows end up in pivoted order and index[j] is the row swapped into j.
// A zero pivot (including one from an all-zero row) becomes 1e-20; nothing is reported.
void LuDecompose(Matrix& a, int n, PivotIndex& index);

// Solves A x = b for a matrix factored by LuDecompose; b is replaced by x.
void LuSolve(const Matrix& a, int n, const PivotIndex& index, std::span<double> b);

// Replaces the n x n block of a by its inverse.
void InvertMatrix(Matrix& a, int n);

// x^k for k = 1..4; 1.0 for every other k (0 included), as the fits form their powers.
double PowerOf(double x, int k);

// Least-squares polynomial with n coefficients (1..5, c[k] multiplies x^k) through the
// points (x[t], y[t]), by the normal equations. Throws std::invalid_argument for n outside 1..5
// or x and y of different lengths.
Coefficients FitPolynomial(std::span<const double> x, std::span<const double> y, int n);

// Evaluates the polynomial c[0] + c[1] x + ... with n coefficients.
double EvaluatePolynomial(const Coefficients& c, int n, double x);

// Prepares samples for fitting a*exp(bx) as a straight line: y[t] <- ln(y[t] - offset) with
// offset = 1.1 * min(0, min y); returns the offset to add back when the model is evaluated.
double LinearizeExponential(std::span<double> y);

// True when LinearizeExponential would take the logarithm of zero (smallest sample exactly 0)
// or of a value that is not finite; such samples cannot be fitted exponentially.
bool ExponentialFitDegenerate(std::span<const double> y);

// Number of distinct values among x; a fit with more coefficients than that is underdetermined.
int CountDistinct(std::span<const double> x);

}  // namespace quorvel
