// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <vector>

namespace quorvel {

// Gram polynomial P_k(i) of the 2m + 1 points -m..m, by its three-term recurrence. k must not
// exceed 2m (the recurrence divides by zero at k = 2m + 1).
double GramPolynomial(int i, int m, int k);

// a (a - 1) ... (a - b + 1); 1 when b is 0.
double GeneralizedFactorial(int a, int b);

// Weight of the value at offset i for the least-squares polynomial of degree n over the window
// -m..m evaluated at offset t.
double SmoothingWeight(int i, int t, int m, int n);

// The half-width and degree a pass really uses on a curve of count points: an even window acts
// as window + 1, the half-width shrinks to (count - 1) / 2 on short curves, and the degree is
// limited to 2m so the window always determines the polynomial.
struct SgShape {
    int halfWidth = 0;
    int degree = 0;
};
SgShape EffectiveSgShape(int window, int degree, int count);

// Savitzky-Golay smoothing of in into out (same size) with exact end points: the first and
// last half-width points take the first and last full window's polynomial evaluated off
// centre. Curves of fewer than 3 points are copied unchanged.
void SavitzkyGolay(std::span<const double> in, std::span<double> out, int window, int degree);

// The same pass with an explicit half-width and degree (no shrinking), for callers that have
// already fixed the shape; requires in.size() >= 2m + 1 and degree <= 2m.
void SavitzkyGolayFixed(std::span<const double> in, std::span<double> out, int halfWidth,
                        int degree);

// The weights of one Savitzky-Golay shape, for callers that need the smoothed values of a
// stretch only (the adaptive filter works through long curves piece by piece).
class SgKernel {
  public:
    SgKernel(int halfWidth, int degree);
    // Smoothed values at indexes from .. to - 1 of in (in.size() >= 2m + 1) into out[0 ..).
    void Range(std::span<const double> in, int from, int to, double* out) const;
    // Row t + m holds the 2m + 1 weights of the polynomial evaluated at offset t.
    const double* Row(int t) const { return table_.data() + static_cast<size_t>(t + m_) * width_; }

  private:
    int m_;
    int width_;
    std::vector<double> table_;
};

}  // namespace quorvel
