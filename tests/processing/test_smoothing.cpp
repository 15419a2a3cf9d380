// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "processing/adaptive_filter.h"
#include "processing/fft_filter.h"
#include "processing/median_filter.h"
#include "processing/processing_fixtures.h"
#include "processing/savitzky_golay.h"
#include "processing/smoothing.h"

namespace quorvel {
namespace {

using test::DirectPolynomialValue;
using test::Noise;
using test::TestCurve;

std::vector<double> NoisyValues(int n, uint32_t seed) {
    Noise noise(seed);
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) y[i] = std::sin(i * 0.2) * 5.0 + noise.Normal();
    return y;
}

// The least-squares polynomial of the window that a point's smoothed value must equal: the
// centred window in the interior, the first or last full window near the ends.
double ExpectedSg(const std::vector<double>& y, int p, int m, int degree) {
    const int n = static_cast<int>(y.size());
    const int start = std::clamp(p - m, 0, n - 1 - 2 * m);
    std::vector<double> xs, ys;
    for (int i = 0; i <= 2 * m; ++i) {
        xs.push_back(i - m);
        ys.push_back(y[start + i]);
    }
    return DirectPolynomialValue(xs, ys, degree, p - (start + m));
}

TEST(SavitzkyGolay, EveryPointIsTheLeastSquaresPolynomialOfItsWindow) {
    struct Case {
        int window, degree, n;
        int usedHalfWidth, usedDegree;
    };
    const Case cases[] = {
        {7, 3, 40, 3, 3}, {5, 2, 20, 2, 2}, {11, 4, 30, 5, 4}, {31, 13, 64, 15, 13},
        {7, 0, 20, 3, 0}, {7, 1, 20, 3, 1}, {9, 8, 9, 4, 8},  // degree 2m interpolates
        {6, 3, 30, 3, 3},                                     // even window acts as 7
        {3, 3, 20, 1, 2},                                     // degree limited to 2m
        {11, 3, 7, 3, 3}, {31, 5, 4, 1, 2},                   // window shrinks
    };
    for (const Case& c : cases) {
        const std::vector<double> y = NoisyValues(c.n, 7u + c.n);
        std::vector<double> out(y.size());
        SavitzkyGolay(y, out, c.window, c.degree);
        for (int p = 0; p < c.n; ++p)
            ASSERT_NEAR(out[p], ExpectedSg(y, p, c.usedHalfWidth, c.usedDegree), 1e-9)
                << "window " << c.window << " degree " << c.degree << " n " << c.n << " point "
                << p;
    }
}

TEST(SavitzkyGolay, WeightsAreTheLeastSquaresResponseToAUnitValue) {
    // SmoothingWeight(i, t) is the window polynomial through the unit value at offset i,
    // evaluated at offset t.
    for (const auto& [m, n] : {std::pair{3, 3}, {2, 4}, {5, 2}, {15, 13}}) {
        std::vector<double> xs;
        for (int i = -m; i <= m; ++i) xs.push_back(i);
        for (int i = -m; i <= m; ++i) {
            std::vector<double> unit(2 * m + 1, 0.0);
            unit[i + m] = 1.0;
            for (int t = -m; t <= m; ++t)
                ASSERT_NEAR(SmoothingWeight(i, t, m, n), DirectPolynomialValue(xs, unit, n, t),
                            1e-9)
                    << "m " << m << " n " << n << " i " << i << " t " << t;
        }
    }
    EXPECT_EQ(GeneralizedFactorial(7, 0), 1.0);
    EXPECT_EQ(GeneralizedFactorial(7, 3), 210.0);
}

TEST(SavitzkyGolay, ShortCurvesAndStraightLines) {
    for (const std::vector<double>& y : {std::vector<double>{}, {3.0}, {3.0, -1.0}}) {
        std::vector<double> out(y.size(), 99.0);
        SavitzkyGolay(y, out, 7, 3);
        EXPECT_EQ(out, y);
    }
    std::vector<double> line(25), out(25);
    for (int i = 0; i < 25; ++i) line[i] = 2.5 * i - 7.0;
    SavitzkyGolay(line, out, 9, 1);
    for (int i = 0; i < 25; ++i) EXPECT_NEAR(out[i], line[i], 1e-11) << i;
}

// The low-pass done the long way: DFT with the kernel exp(+2 pi i jk / M), the band cleared on
// the full complex spectrum, inverse DFT, real part divided by M.
std::vector<double> ReferenceLowPass(std::vector<double> y, double x1, double x2, size_t m) {
    const size_t n = y.size();
    if (x1 == x2) {
        x1 = 1;
        x2 = static_cast<double>(n);
    }
    const double b = (y[0] - y[n - 1]) / (x1 - x2);
    const double a = y[0] - b * x1;
    const double dx = (x2 - x1) / n;
    std::vector<std::complex<double>> z(m), spectrum(m);
    for (size_t k = 0; k < n; ++k) z[k] = y[k] - (a + b * (x1 + k * dx));
    for (size_t j = 0; j < m; ++j)
        for (size_t k = 0; k < m; ++k)
            spectrum[j] += z[k] * std::polar(1.0, 2.0 * std::numbers::pi * double(j * k % m) / m);
    const size_t q = m / 256;
    for (size_t j = 10 * q - 1; j <= 247 * q - 1; ++j) spectrum[j] = 0.0;
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (size_t j = 0; j < m; ++j)
            sum += spectrum[j] * std::polar(1.0, -2.0 * std::numbers::pi * double(j * k % m) / m);
        y[k] = sum.real() / m + a + b * (x1 + k * dx);
    }
    return y;
}

TEST(FftLowPass, MatchesTheDirectTransform) {
    struct Case {
        int n;
        double x1, x2;
        size_t expectedLength;
    };
    for (const Case& c : {Case{100, -200, 600, 256}, Case{40, 0, 0, 256}, Case{3, 5, 5, 256},
                          Case{300, 100, -100, 1024}}) {
        ASSERT_EQ(FftLength(c.n), c.expectedLength) << c.n;
        std::vector<double> y = NoisyValues(c.n, 11u + c.n);
        for (int i = 0; i < c.n; ++i) y[i] += 0.05 * i;
        const std::vector<double> expected = ReferenceLowPass(y, c.x1, c.x2, c.expectedLength);
        LowPassFft(y, c.x1, c.x2);
        for (int i = 0; i < c.n; ++i) ASSERT_NEAR(y[i], expected[i], 1e-9) << c.n << " at " << i;
    }
}

TEST(FftLowPass, TransformMatchesNaiveDftAndConstantsSurvive) {
    for (int sign : {+1, -1}) {
        std::vector<std::complex<double>> data(16);
        for (int i = 0; i < 16; ++i) data[i] = {std::cos(i * 1.3) + i, std::sin(i * 0.7)};
        std::vector<std::complex<double>> expected(16);
        for (int j = 0; j < 16; ++j)
            for (int k = 0; k < 16; ++k)
                expected[j] +=
                    data[k] * std::polar(1.0, sign * 2.0 * std::numbers::pi * j * k / 16);
        Fft(data, sign);
        for (int j = 0; j < 16; ++j) EXPECT_NEAR(std::abs(data[j] - expected[j]), 0.0, 1e-12);
    }
    std::vector<double> constant(500, 4.25);
    LowPassFft(constant, -100, 400);
    for (double v : constant) EXPECT_NEAR(v, 4.25, 1e-12);
}

TEST(FftLowPass, LongTransformsMatchTheDefinition) {
    // Long transforms split into cache-sized pieces; check sampled bins against direct sums.
    const size_t n = 16384;
    std::vector<std::complex<double>> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = {std::sin(i * 0.01) + (i % 7) * 0.1, (i % 5) * 0.2};
    const std::vector<std::complex<double>> input = data;
    Fft(data, +1);
    for (size_t j = 0; j < n; j += 257) {
        std::complex<double> expected = 0.0;
        for (size_t k = 0; k < n; ++k)
            expected += input[k] * std::polar(1.0, 2.0 * std::numbers::pi * double(j * k % n) / n);
        ASSERT_NEAR(std::abs(data[j] - expected), 0.0, 1e-8) << "bin " << j;
    }

    // The low-pass of a long curve against the plain complex route: full spectrum with the
    // band cleared as it stands, inverse, real part.
    const int count = 3000;
    std::vector<double> y = NoisyValues(count, 17);
    const size_t m = FftLength(count);
    ASSERT_EQ(m, 8192u);
    const double x1 = -400, x2 = 350;
    const double b = (y[0] - y[count - 1]) / (x1 - x2);
    const double a = y[0] - b * x1;
    const double dx = (x2 - x1) / count;
    std::vector<std::complex<double>> z(m);
    for (int k = 0; k < count; ++k) z[k] = y[k] - (a + b * (x1 + k * dx));
    Fft(z, +1);
    for (size_t j = 10 * (m / 256) - 1; j <= 247 * (m / 256) - 1; ++j) z[j] = 0.0;
    Fft(z, -1);
    std::vector<double> filtered = y;
    LowPassFft(filtered, x1, x2);
    for (int k = 0; k < count; ++k)
        ASSERT_NEAR(filtered[k], z[k].real() / m + a + b * (x1 + k * dx), 1e-10) << k;
}

TEST(FftLowPass, RecordsAreFilteredOneByOne) {
    EXPECT_EQ(FftRecordLength(250), 256u);
    EXPECT_EQ(FftRecordLength(251), 512u);
    EXPECT_EQ(FftRecordLength(1000), 1024u);
    EXPECT_EQ(FftRecordLength(1500), 2048u);
    const std::vector<double> y = NoisyValues(130, 5);
    std::vector<double> records = y;
    LowPassFftRecords(records, 60, 10, 50);
    for (int r = 0; r < 3; ++r) {
        const int from = r * 60;
        const int to = std::min(130, from + 60);
        const std::vector<double> expected =
            ReferenceLowPass(std::vector<double>(y.begin() + from, y.begin() + to), 10, 50, 256);
        for (int i = from; i < to; ++i) ASSERT_NEAR(records[i], expected[i - from], 1e-9) << i;
    }
    // A record length far beyond the curve (a damaged slot) is one record of the curve's own
    // length, transformed at the longest table length, not at the slot's power of two.
    std::vector<double> whole = y;
    LowPassFftRecords(whole, size_t{1} << 20, 10, 50);
    const std::vector<double> expected = ReferenceLowPass(y, 10, 50, 1024);
    for (int i = 0; i < 130; ++i) ASSERT_NEAR(whole[i], expected[i], 1e-9) << i;
}

TEST(Median, HandWorkedPasses) {
    struct Case {
        std::vector<double> in;
        int kind, aperture;
        std::vector<double> expected;
    };
    const std::vector<Case> cases = {
        {{1, 9, 2}, median_kind::Plain, 3, {9, 2, 9}},
        {{1, 9, 2}, median_kind::M33, 3, {9, 9, 9}},
        {{5, 1, 4, 2, 3, 9, 0}, median_kind::Plain, 5, {4, 4, 3, 3, 3, 3, 3}},
        {{5, 1, 4, 2, 3, 9, 0}, median_kind::M53, 7, {4, 4, 3, 3, 3, 3, 3}},
        {{1, 9, 2, 8, 3}, median_kind::M33, 7, {9, 8, 3, 8, 8}},
        {{1, 9, 2, 8, 3}, median_kind::M333, 7, {9, 8, 8, 8, 8}},
        {{0, 10, 0, 0, 10, 0, 0}, median_kind::M35, 7, {0, 0, 0, 0, 0, 0, 0}},
        {{7}, median_kind::Plain, 7, {7}},
    };
    for (const Case& c : cases) {
        std::vector<double> y = c.in;
        SmoothMedianValues(y, c.kind, c.aperture);
        EXPECT_EQ(y, c.expected) << "kind " << c.kind << " size " << c.in.size();
    }
}

TEST(Median, RunningWindowEqualsSortingEachWindow) {
    const std::vector<double> y = NoisyValues(120, 3);
    std::vector<double> tied = y;  // many equal values exercise the removal of duplicates
    for (double& v : tied) v = std::round(v);
    for (const std::vector<double>& input : {y, tied}) {
        for (int h = 1; h <= 10; ++h) {
            std::vector<double> out(input.size());
            MedianPass(input, out, h);
            for (int p = 0; p < static_cast<int>(input.size()); ++p) {
                std::vector<double> w(input.begin() + std::max(0, p - h),
                                      input.begin() + std::min<int>(input.size(), p + h + 1));
                std::sort(w.begin(), w.end());
                ASSERT_EQ(out[p], w[w.size() / 2]) << "h " << h << " point " << p;
            }
        }
    }
}

TEST(Adaptive, CriticalValuesIncludeTheExtendedRows) {
    struct Case {
        int nu, confidence;
        double expected;
    };
    for (const Case& c : {Case{1, 0, 199.5}, Case{22, 0, 3.44}, Case{23, 0, 3.42},
                          Case{27, 0, 3.35}, Case{1, 1, 4052.0}, Case{20, 1, 8.1},
                          Case{21, 1, 8.02}, Case{27, 1, 7.68}, Case{28, 0, 0.0}})
        EXPECT_EQ(AdaptiveCriticalValue(c.nu, c.confidence), c.expected) << c.nu;
}

TEST(Adaptive, DegreeRisesOnlyWhereTheFitImprovesSignificantly) {
    // An exact cubic: the cubic smoothing has zero residuals, every point takes it, so the
    // output is the input.
    std::vector<double> cubic(15), out(15);
    for (int i = 0; i < 15; ++i) cubic[i] = 0.02 * std::pow(i - 7, 3) - 0.5 * (i - 7);
    AdaptivePolynomial(cubic, out, 5, 3, kConfidence95);
    for (int i = 0; i < 15; ++i) EXPECT_NEAR(out[i], cubic[i], 1e-12) << i;

    // Alternating values: the cubic hardly helps (F far below 199.5 at nu = 1), so the interior
    // keeps the linear smoothing, which is the window mean 0.4 or 0.6; the ends take the cubic.
    std::vector<double> alternating = {0, 1, 0, 1, 0, 1, 0, 1, 0};
    std::vector<double> linear(9), cubicSmooth(9), result(9);
    SavitzkyGolay(alternating, linear, 5, 1);
    SavitzkyGolay(alternating, cubicSmooth, 5, 3);
    AdaptivePolynomial(alternating, result, 5, 3, kConfidence95);
    for (int i = 2; i < 7; ++i) EXPECT_NEAR(result[i], i % 2 == 0 ? 0.4 : 0.6, 1e-12) << i;
    for (int i : {0, 1, 7, 8}) EXPECT_NEAR(result[i], cubicSmooth[i], 1e-12) << i;

    // Maximum degree below 3: only the linear smoothing exists, ends included.
    for (int maxDegree : {0, 1, 2}) {
        AdaptivePolynomial(alternating, result, 5, maxDegree, kConfidence99);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(result[i], linear[i], 1e-12) << i;
    }
}

TEST(Adaptive, LongCurvesMatchTheWholeCurveComputation) {
    // The filter works through long curves piece by piece and sums the residuals of many
    // points side by side; the result must not depend on either, down to the last bit.
    // Reference: every smoothing of the whole curve, then the test point by point. The second
    // shape is the one of the spike removal.
    const int n = 10007;
    const std::vector<double> y = NoisyValues(n, 99);
    for (const auto& [window, maxDegree] : {std::pair{15, 7}, std::pair{23, 11}}) {
        const int m = window / 2, degrees = (maxDegree + 1) / 2;
        for (int confidence : {kConfidence95, kConfidence99}) {
            std::vector<std::vector<double>> smooth(degrees, std::vector<double>(n));
            for (int t = 0; t < degrees; ++t) SavitzkyGolay(y, smooth[t], window, 2 * t + 1);
            auto residual = [&](int t, int k) {
                double sum = 0.0;
                for (int i = k - m; i <= k + m; ++i)
                    sum += (y[i] - smooth[t][i]) * (y[i] - smooth[t][i]);
                return sum;
            };
            std::vector<double> expected = smooth[1];
            for (int k = m; k < n - m; ++k) {
                expected[k] = smooth[0][k];
                for (int t = 0; t + 1 < degrees; ++t) {
                    const int nu = window - 4 - 2 * t;
                    const double f =
                        (residual(t, k) - residual(t + 1, k)) * nu / residual(t + 1, k);
                    if (AdaptiveCriticalValue(nu, confidence) > f) break;
                    expected[k] = smooth[t + 1][k];
                }
            }
            std::vector<double> out(n);
            AdaptivePolynomial(y, out, window, maxDegree, confidence);
            int raised = 0;
            for (int k = 0; k < n; ++k) {
                ASSERT_EQ(out[k], expected[k]) << "window " << window << " point " << k;
                raised += out[k] != smooth[0][k];
            }
            EXPECT_GT(raised, 0);  // the test does raise the degree somewhere
        }
    }
}

TEST(CurveSmoothing, RecordMeanAndFlags) {
    std::vector<double> out(8);
    RecordMean(std::vector<double>{1, 2, 3, 4, 10, 20, 30, 40}, out, 4, 1);
    EXPECT_EQ(out, (std::vector<double>{1.5, 2, 3, 3.5, 15, 20, 30, 35}));

    TestCurve curve({1, 2, 3, 4, 10, 20, 30, 40});
    curve.SetParam(slot::CgmdeImpulseCount, 4);
    curve.SetParam(slot::StartPotential, -300);
    curve.SetParam(slot::EndPotential, 200);
    const std::vector<double> potentials = curve.CopyPotentials();
    SmoothSavitzkyGolay(curve, 7, 3, /*itRecords=*/true);  // m = 3, record half-width 1
    EXPECT_EQ(curve.CopyCurrents(), out);
    EXPECT_EQ(curve.CopyPotentials(), potentials);
    EXPECT_EQ(curve.GetParam(slot::ProcessedFlag), 1);
    EXPECT_EQ(curve.GetParam(slot::XRangeStart), -300);
    EXPECT_EQ(curve.GetParam(slot::XRangeEnd), 200);

    // Only the first PointCount points are smoothed; the rest stay.
    TestCurve partial({1, 9, 2, 8, 3, 100});
    partial.SetParam(slot::PointCount, 5);
    SmoothMedian(partial, median_kind::M33, 3);
    EXPECT_EQ(partial.CopyCurrents(), (std::vector<double>{9, 8, 3, 8, 8, 100}));
    EXPECT_EQ(partial.GetParam(slot::XRangeStart), 0);
}

}  // namespace
}  // namespace quorvel
