// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "processing/processing_fixtures.h"
#include "processing/spike_removal.h"
#include "processing/spike_tests.h"

namespace quorvel {
namespace {

using test::Noise;
using test::TestCurve;

// Quantiles of the standard normal (approximated by bisection on erf), a sample that is as
// normal as a sample can be.
std::vector<double> NormalQuantiles(int m) {
    std::vector<double> q;
    for (int i = 1; i <= m; ++i) {
        const double p = (i - 0.5) / m;
        double lo = -10, hi = 10;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? lo : hi) = mid;
        }
        q.push_back(lo);
    }
    return q;
}

TEST(SpikeTests, NormalityPreTest) {
    EXPECT_NEAR(NormalIntegralPhi(0.0), 0.5, 1e-15);
    EXPECT_NEAR(NormalIntegralPhi(1.96), 0.975, 2e-4);
    EXPECT_NEAR(NormalIntegralPhi(-1.0) + NormalIntegralPhi(1.0), 1.0, 1e-15);

    struct Case {
        std::vector<double> values;
        bool normal;
    };
    std::vector<double> outlier = NormalQuantiles(14);
    outlier.push_back(40.0);
    std::vector<double> shuffled = NormalQuantiles(20);
    std::reverse(shuffled.begin(), shuffled.end());
    const std::vector<Case> cases = {
        {NormalQuantiles(14), true},
        {shuffled, true},
        {outlier, false},
        {{3, 3, 3, 3, 3, 3}, false},
        {{1.0}, false},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNormalSample(c.values), c.normal) << "size " << c.values.size();
}

TEST(SpikeTests, CriticalValuesWithTheCompletedRows) {
    struct Case {
        double (*table)(int, int);
        int n, confidence;
        double expected;
    };
    constexpr double kNone = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {DixonCriticalValue, 3, 0, 0.970},    {DixonCriticalValue, 23, 1, 0.535},
        {DixonCriticalValue, 24, 0, 0.451},   {DixonCriticalValue, 25, 1, 0.517},
        {DixonCriticalValue, 26, 0, kNone},   {SkewnessCriticalValue, 9, 0, 1.0},
        {SkewnessCriticalValue, 10, 0, 0.9},  {SkewnessCriticalValue, 25, 1, 1.2},
        {SkewnessCriticalValue, 4, 0, kNone}, {KurtosisCriticalValue, 7, 1, 4.23},
        {KurtosisCriticalValue, 15, 0, 4.12}, {KurtosisCriticalValue, 19, 1, 5.3},
        {KurtosisCriticalValue, 20, 1, 5.35}, {KurtosisCriticalValue, 25, 0, 4.14},
    };
    for (const Case& c : cases) EXPECT_EQ(c.table(c.n, c.confidence), c.expected) << c.n;
}

struct SpikeCase {
    int test;
    int window;
    int modelDegree;
};

// A smooth curve with small normal noise and three planted spikes (one of them downwards).
std::vector<double> PlantedCurve(std::vector<double>& truth) {
    Noise noise(2024);
    std::vector<double> y(240);
    truth.assign(240, 0.0);
    for (int i = 0; i < 240; ++i) {
        truth[i] = 10.0 * std::exp(-std::pow((i - 120) / 30.0, 2)) + 0.01 * i;
        y[i] = truth[i] + 0.05 * noise.Normal();
    }
    y[60] += 4.0;
    y[130] += 5.0;
    y[190] -= 4.5;
    return y;
}

TEST(SpikeRemoval, PlantedSpikesAreFoundAndRepairedByEveryTest) {
    const SpikeCase cases[] = {
        {spike_test::Dixon, 15, 1},    {spike_test::Dixon, 11, 0},    {spike_test::Dixon, 8, 2},
        {spike_test::Median, 15, 1},   {spike_test::Skewness, 15, 1}, {spike_test::Kurtosis, 15, 1},
        {spike_test::Kurtosis, 24, 2},
    };
    for (const SpikeCase& c : cases) {
        std::vector<double> truth;
        const std::vector<double> input = PlantedCurve(truth);
        TestCurve curve(input);
        InterpretationSettings settings;
        settings.spikeTest = c.test;
        settings.spikeWindow = c.window;
        settings.spikeModelDegree = c.modelDegree;
        const std::vector<int> repaired = RemoveSpikes(curve, settings);
        SCOPED_TRACE(testing::Message() << "test " << c.test << " window " << c.window);
        for (int spike : {60, 130, 190}) {
            EXPECT_NE(std::find(repaired.begin(), repaired.end(), spike), repaired.end())
                << "spike " << spike;
            EXPECT_NEAR(curve.GetCurrent(spike), truth[spike], 0.3) << "spike " << spike;
        }
        EXPECT_TRUE(std::is_sorted(repaired.begin(), repaired.end()));
        // The windowed tests' false alarms next to a spike are repaired from the local
        // polynomial too, so they land near the true curve. The global median test also flags
        // clusters around the peak top, whose repairs extrapolate; it is held to the spikes.
        if (c.test != spike_test::Median) {
            for (int k : repaired) EXPECT_NEAR(curve.GetCurrent(k), truth[k], 0.3) << "point " << k;
        }
        for (int i = 0; i < 240; ++i) {
            if (std::find(repaired.begin(), repaired.end(), i) == repaired.end()) {
                ASSERT_EQ(curve.GetCurrent(i), input[i]) << "unrepaired point " << i;
            }
        }
        EXPECT_EQ(curve.GetParam(slot::ProcessedFlag), 1);
    }
}

TEST(SpikeRemoval, MedianTestIgnoresConfidenceAndNeedsAScale) {
    std::vector<double> truth;
    const std::vector<double> input = PlantedCurve(truth);
    InterpretationSettings settings;
    settings.spikeTest = spike_test::Median;
    TestCurve at95(input);
    TestCurve at99(input);
    settings.spikeConfidence = 0;
    const std::vector<int> first = RemoveSpikes(at95, settings);
    settings.spikeConfidence = 1;
    EXPECT_EQ(RemoveSpikes(at99, settings), first);

    // More than half of the residuals on the median: MAD is 0 and nothing is flagged.
    const std::vector<double> residuals = {0, 0, 0, 0, 5, 0, 0, -3, 0};
    const std::vector<int> counts = DetectSpikes(residuals, settings);
    EXPECT_EQ(std::count(counts.begin(), counts.end(), 0), 9);
}

TEST(SpikeRemoval, RepairNeedsEnoughUndisturbedNeighbours) {
    struct Case {
        int test, modelDegree;
        std::vector<int> counts;
        std::vector<int> expectedRepaired;
    };
    // y is a line 2 + 3i with garbage at the flagged points; window 5 gives neighbours i-2..i+2.
    const std::vector<Case> cases = {
        {spike_test::Dixon, 0, {0, 0, 0, 1, 0, 0, 0}, {3}},
        {spike_test::Dixon, 0, {0, 1, 0, 1, 1, 0, 0}, {1, 3, 4}},  // 3: only 2 and 5 support it
        {spike_test::Skewness, 0, {0, 1, 0, 1, 1, 0, 0}, {4}},     // skewness wants 3
        {spike_test::Kurtosis, 2, {0, 1, 0, 1, 1, 0, 0}, {}},      // a cubic needs 4
        {spike_test::Median, 0, {1, 1, 0, 0, 1, 0, 0}, {4}},       // 0, 1: fewer than 3
    };
    for (const Case& c : cases) {
        std::vector<double> y(7);
        for (int i = 0; i < 7; ++i) y[i] = c.counts[i] ? 1000.0 : 2.0 + 3.0 * i;
        InterpretationSettings settings;
        settings.spikeTest = c.test;
        settings.spikeModelDegree = c.modelDegree;
        settings.spikeWindow = 5;
        const std::vector<int> repaired = RepairSpikes(y, c.counts, settings, -40.0);
        EXPECT_EQ(repaired, c.expectedRepaired) << "test " << c.test;
        for (int i = 0; i < 7; ++i) {
            const bool listed = std::find(repaired.begin(), repaired.end(), i) != repaired.end();
            const double expected = c.counts[i] && !listed ? 1000.0 : 2.0 + 3.0 * i;
            EXPECT_NEAR(y[i], expected, 1e-7) << "test " << c.test << " point " << i;
        }
    }
}

TEST(SpikeRemoval, RepairIsTheNeighboursPolynomialWhateverTheXOffset) {
    // The repaired value is the least-squares polynomial of the unflagged neighbours at the
    // point; it must not depend on the X offset (a start potential in mV on i-t records).
    std::vector<double> y(60);
    for (int i = 0; i < 60; ++i)
        y[i] = 5.0 + 0.01 * std::pow(i - 30, 2) + 0.001 * std::pow(i - 30, 3);
    std::vector<int> counts(60, 0);
    counts[30] = counts[33] = 1;
    for (double xOffset : {0.0, -1000.0, 2000.0}) {
        for (int modelDegree : {0, 1, 2}) {
            InterpretationSettings settings;
            settings.spikeWindow = 15;
            settings.spikeModelDegree = modelDegree;
            std::vector<double> repaired = y;
            repaired[30] = repaired[33] = 80.0;
            ASSERT_EQ(RepairSpikes(repaired, counts, settings, xOffset),
                      (std::vector<int>{30, 33}));
            for (int k : {30, 33}) {
                std::vector<double> xs, ys;
                for (int j = k - 7; j <= k + 7; ++j) {
                    if (counts[j]) continue;
                    xs.push_back(j - k);
                    ys.push_back(y[j]);
                }
                EXPECT_NEAR(repaired[k], test::DirectPolynomialValue(xs, ys, modelDegree + 1, 0.0),
                            1e-9)
                    << "offset " << xOffset << " degree " << modelDegree + 1 << " point " << k;
            }
        }
    }
}

TEST(SpikeRemoval, DixonFlagsTheSideWithTheLargerGap) {
    // One window of 5 around a low outlier: only the smallest value's point counts.
    InterpretationSettings settings;
    settings.spikeWindow = 5;
    const std::vector<double> residuals = {0.1, -0.2, -9.0, 0.15, -0.05};
    const std::vector<int> counts = DetectSpikes(residuals, settings);
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 1, 0, 0}));
    // Equal values at the top make the high ratio's numerator 0, but a zero range skips.
    EXPECT_EQ(DetectSpikes(std::vector<double>(5, 1.0), settings), std::vector<int>(5, 0));
}

// The windowed tests as first written: every window sorted from scratch (stably, so equal
// residuals keep their order) and the normality test one value at a time. The detection must
// count exactly the same points, ties and all.
bool ReferenceNormal(const std::vector<double>& v) {
    const size_t m = v.size();
    double mean = 0.0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(m);
    double squares = 0.0;
    for (double x : v) squares += (x - mean) * (x - mean);
    const double s = std::sqrt(squares / static_cast<double>(m - 1));
    if (!(s > 0.0)) return false;
    double w2 = 1.0 / (12.0 * static_cast<double>(m));
    for (size_t i = 0; i < m; ++i) {
        const double d = NormalIntegralPhi((v[i] - mean) / s) -
                         (2.0 * static_cast<double>(i + 1) - 1.0) / (2.0 * static_cast<double>(m));
        w2 += d * d;
    }
    return w2 < 0.1184;
}

std::vector<int> ReferenceDetect(const std::vector<double>& r, const InterpretationSettings& s) {
    const int n = s.spikeWindow, h = n / 2, count = static_cast<int>(r.size());
    std::vector<int> counts(r.size(), 0);
    for (int c = h; c <= count - h - 1; ++c) {
        std::vector<int> idx(n);
        for (int k = 0; k < n; ++k) idx[k] = c - h + k;
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return r[a] < r[b]; });
        std::vector<double> x(n);
        for (int k = 0; k < n; ++k) x[k] = r[idx[k]];
        const std::vector<double> noFirst(x.begin() + 1, x.end());
        const std::vector<double> noLast(x.begin(), x.end() - 1);
        if (s.spikeTest == spike_test::Dixon) {
            // Gap width and how many values each range leaves out at the opposite end.
            const int g = n <= 12 ? 1 : 2, o = n <= 7 ? 0 : g;
            const double lowNum = x[g] - x[0], lowDen = x[n - 1 - o] - x[0];
            const double highNum = x[n - 1] - x[n - 1 - g], highDen = x[n - 1] - x[o];
            if (lowDen == 0.0 || highDen == 0.0) continue;
            const double low = lowNum / lowDen, high = highNum / highDen;
            const double critical = DixonCriticalValue(n, s.spikeConfidence);
            if (low > high) {
                if (low > critical && ReferenceNormal(noFirst)) ++counts[idx.front()];
            } else if (high > critical && ReferenceNormal(noLast)) {
                ++counts[idx.back()];
            }
            continue;
        }
        double mean = 0.0;
        for (double v : x) mean += v;
        mean /= n;
        double m2 = 0.0, m3 = 0.0, m4 = 0.0;
        for (double v : x) {
            const double d = v - mean;
            m2 += d * d;
            m3 += d * d * d;
            m4 += d * d * d * d;
        }
        if (m2 == 0.0) continue;
        const bool skew = s.spikeTest == spike_test::Skewness;
        const double statistic =
            skew ? std::fabs(std::sqrt(double(n)) * m3 / std::pow(m2, 1.5)) : n * m4 / (m2 * m2);
        const double critical = skew ? SkewnessCriticalValue(n, s.spikeConfidence)
                                     : KurtosisCriticalValue(n, s.spikeConfidence);
        if (!(statistic > critical)) continue;
        if (ReferenceNormal(noFirst)) ++counts[idx.front()];
        if (ReferenceNormal(noLast)) ++counts[idx.back()];
    }
    return counts;
}

TEST(SpikeRemoval, SlidingDetectionCountsAsWindowsSortedFromScratch) {
    // Coarsely rounded noise gives many equal residuals, the spikes many windows that reach
    // the normality test; the window lengths cross the batches of the normality test.
    Noise noise(77);
    std::vector<double> r(3000);
    for (size_t i = 0; i < r.size(); ++i) r[i] = std::round(8.0 * noise.Normal()) / 8.0;
    for (size_t i = 40; i < r.size(); i += 113) r[i] += (i % 2 ? 6.0 : -6.0);
    for (int test : {spike_test::Dixon, spike_test::Skewness, spike_test::Kurtosis}) {
        for (int window : {5, 9, 10, 15, 17, 25}) {
            for (int confidence : {0, 1}) {
                InterpretationSettings s;
                s.spikeTest = test;
                s.spikeWindow = window;
                s.spikeConfidence = confidence;
                const std::vector<int> got = DetectSpikes(r, s);
                EXPECT_EQ(got, ReferenceDetect(r, s))
                    << "test " << test << " window " << window << " confidence " << confidence;
                EXPECT_GT(std::count_if(got.begin(), got.end(), [](int c) { return c > 0; }), 0);
            }
        }
    }
}

TEST(SpikeRemoval, Message) {
    EXPECT_EQ(SpikeMessage(std::vector<int>{}), "Szpilki: ");
    EXPECT_EQ(SpikeMessage(std::vector<int>{3, 17, 250}), "Szpilki: 3 17 250 ");
}

}  // namespace
}  // namespace quorvel
