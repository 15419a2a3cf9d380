// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/savitzky_golay.h"

#include "core/vector_clones.h"

#include <algorithm>
#include <cstddef>

namespace quorvel {

// Smooths values by fitting a polynomial over a sliding window, expressed as fixed weights built
// from Gram polynomials. SavitzkyGolay settles the shape with EffectiveSgShape, and SgKernel
// tabulates the weights for each offset once. Its Range then convolves the interior with the
// centre row and uses the off-centre rows near the ends. The recurrence here is repeated in
// WeightTable, so the two must change together.
double GramPolynomial(int i, int m, int k) {
    double previous = 0.0;  // P_{k-2}
    double value = 1.0;     // P_{k-1}, starting with P_0
    for (int j = 1; j <= k; ++j) {
        const double denominator = static_cast<double>(j) * (2 * m - j + 1);
        const double next = (4.0 * j - 2.0) / denominator * i * value -
                            (static_cast<double>(j - 1) * (2 * m + j)) / denominator * previous;
        previous = value;
        value = next;
    }
    return value;
}

double GeneralizedFactorial(int a, int b) {
    double result = 1.0;
    // Multiplied in double because the products outgrow an int: m = 15 and k = 13 multiply the
    // fourteen factors 31 to 44.
    for (int j = a - b + 1; j <= a; ++j) result *= j;
    return result;
}

double SmoothingWeight(int i, int t, int m, int n) {
    double sum = 0.0;
    for (int k = 0; k <= n; ++k) {
        // For m = 1 and n = 0 the one term is 1 * (1 / 3) * 1 * 1, so each of the three points
        // weighs 1/3, a plain mean.
        sum += (2 * k + 1) *
               (GeneralizedFactorial(2 * m, k) / GeneralizedFactorial(2 * m + k + 1, k + 1)) *
               GramPolynomial(i, m, k) * GramPolynomial(t, m, k);
    }
    return sum;
}

SgShape EffectiveSgShape(int window, int degree, int count) {
    SgShape shape;
    shape.halfWidth = std::max(0, window / 2);
    if (count < 3) {
        shape.halfWidth = 0;
    } else {
        shape.halfWidth = std::min(shape.halfWidth, (count - 1) / 2);
    }
    // Limited after the half-width has shrunk: window 11 and degree 6 on 5 points give half-width
    // 2 and degree 4.
    shape.degree = std::clamp(degree, 0, 2 * shape.halfWidth);
    return shape;
}

namespace {

// All weights W(i, t) for i, t in -m..m, row t + m holding the 2m + 1 weights of offset t.
// Gram polynomials are tabulated once so every weight costs O(n) instead of O(n^2).
std::vector<double> WeightTable(int m, int n) {
    const int width = 2 * m + 1;
    // One row per offset i, shifted by m so that it starts at 0, with n + 1 columns for P_0 to
    // P_n.
    std::vector<double> gram(static_cast<size_t>(width) * (n + 1));
    for (int i = -m; i <= m; ++i) {
        double previous = 0.0;
        double value = 1.0;
        gram[static_cast<size_t>(i + m) * (n + 1)] = 1.0;
        for (int k = 1; k <= n; ++k) {
            const double denominator = static_cast<double>(k) * (2 * m - k + 1);
            const double next = (4.0 * k - 2.0) / denominator * i * value -
                                (static_cast<double>(k - 1) * (2 * m + k)) / denominator * previous;
            previous = value;
            value = next;
            gram[static_cast<size_t>(i + m) * (n + 1) + k] = value;
        }
    }
    // This part of the weight depends on k alone, so it is computed once outside the loops over
    // offsets.
    std::vector<double> factor(n + 1);
    for (int k = 0; k <= n; ++k)
        factor[k] = (2 * k + 1) *
                    (GeneralizedFactorial(2 * m, k) / GeneralizedFactorial(2 * m + k + 1, k + 1));
    std::vector<double> table(static_cast<size_t>(width) * width);
    for (int t = 0; t < width; ++t) {
        for (int i = 0; i < width; ++i) {
            double sum = 0.0;
            for (int k = 0; k <= n; ++k)
                sum += factor[k] * gram[static_cast<size_t>(i) * (n + 1) + k] *
                       gram[static_cast<size_t>(t) * (n + 1) + k];
            table[static_cast<size_t>(t) * width + i] = sum;
        }
    }
    return table;
}

// Interior convolution of points first .. last - 1 into dst[0 ..], blocked so that the loop
// over points is the inner one: every output still sums its terms in window order, but the
// compiler can vectorise across points.
QUORVEL_VECTOR_CLONES
void Convolve(const double* in, double* dst, size_t first, size_t last, const double* w, int m) {
    constexpr size_t kBlock = 2048;
    const int width = 2 * m + 1;
    for (size_t begin = first; begin < last; begin += kBlock) {
        const size_t end = std::min(last, begin + kBlock);
        // Start of the window of the block's first point; first must be at least m, or this would
        // point before the data.
        const double* base = in + begin - m;
        double* out = dst + (begin - first);
        const size_t len = end - begin;
        const double w0 = w[0];
        // The first weight assigns rather than adds, so dst may hold anything on entry.
        for (size_t p = 0; p < len; ++p) out[p] = w0 * base[p];
        for (int i = 1; i < width; ++i) {
            const double wi = w[i];
            const double* src = base + i;
            for (size_t p = 0; p < len; ++p) out[p] += wi * src[p];
        }
    }
}

}  // namespace

SgKernel::SgKernel(int halfWidth, int degree)
    : m_(halfWidth), width_(2 * halfWidth + 1), table_(WeightTable(halfWidth, degree)) {}

void SgKernel::Range(std::span<const double> in, int from, int to, double* out) const {
    const int n = static_cast<int>(in.size());
    // Points m to n - m - 1 have a full window. With n = 10 and m = 2 the interior is 2 to 7, and
    // 0, 1, 8 and 9 go to endValue. The clamp bounds are in order only if n >= 2m.
    const int interiorFrom = std::clamp(from, m_, n - m_);
    const int interiorTo = std::clamp(to, interiorFrom, n - m_);
    // End points take the first or last full window's polynomial off centre.
    auto endValue = [&](int p) {
        const bool head = p < m_;
        // The offset is counted from the centre of the window used: with n = 10 and m = 2, point 0
        // takes row -2 and point 9 takes row 2.
        const double* w = Row(head ? p - m_ : p - (n - 1 - m_));
        const double* y = in.data() + (head ? 0 : n - width_);
        double sum = 0.0;
        for (int i = 0; i < width_; ++i) sum += w[i] * y[i];
        return sum;
    };
    // The limit to stops this loop when the requested stretch ends before the interior begins.
    for (int p = from; p < std::min(interiorFrom, to); ++p) out[p - from] = endValue(p);
    if (interiorTo > interiorFrom)
        Convolve(in.data(), out + (interiorFrom - from), interiorFrom, interiorTo, Row(0), m_);
    for (int p = std::max(from, interiorTo); p < to; ++p) out[p - from] = endValue(p);
}

void SavitzkyGolayFixed(std::span<const double> in, std::span<double> out, int m, int n) {
    const SgKernel kernel(m, n);
    // The two spans must not overlap, because later points still read input values that earlier
    // writes would have replaced.
    kernel.Range(in, 0, static_cast<int>(in.size()), out.data());
}

void SavitzkyGolay(std::span<const double> in, std::span<double> out, int window, int degree) {
    const SgShape shape = EffectiveSgShape(window, degree, static_cast<int>(in.size()));
    // Reached with fewer than 3 points or a window below 2.
    if (shape.halfWidth == 0) {
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    SavitzkyGolayFixed(in, out, shape.halfWidth, shape.degree);
}

}  // namespace quorvel
