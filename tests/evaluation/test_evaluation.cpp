// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "evaluation/evaluation.h"

namespace quorvel {
namespace {

// Checks peak and wave evaluation against synthetic curves whose true answers are known from their
// formulas. Peaks builds the potential and current columns, At describes the substance and its
// search window, and the result of EvaluateSubstance is compared with the shape that went in.
// Further cases mirror the curve, add noise, move the window off the data and turn a height into a
// concentration.
struct Gauss {
    double centre, height, sigma;
};

// The columns pair up by index, so they must keep equal length and be reordered together.
struct Columns {
    std::vector<double> e, i;
};

// Gaussian peaks on the line i = offset + slope * e, sampled every step mV.
Columns Peaks(std::vector<Gauss> peaks, double from, double to, double step, double offset,
              double slope) {
    Columns c;
    // The small margin keeps the last sample when repeated addition of a fractional step lands
    // just above the end.
    for (double e = from; e <= to + 1e-9; e += step) {
        double i = offset + slope * e;
        for (const Gauss& g : peaks)
            i += g.height * std::exp(-0.5 * std::pow((e - g.centre) / g.sigma, 2));
        c.e.push_back(e);
        c.i.push_back(i);
    }
    return c;
}

Substance At(double potential, double halfWindow, double minHeight = 0.01) {
    Substance s;
    s.name = "X";
    s.potential = potential;
    s.halfWindow = halfWindow;
    s.minHeight = minHeight;
    return s;
}

// A Gaussian falls to half its height at sqrt(2 ln 2) sigma on either side, so sigma 15 gives a
// width of about 35.3 mV.
constexpr double kFwhmPerSigma = 2.3548200450309493;  // 2 sqrt(2 ln 2)

TEST(Evaluation, GaussianPeaksOnASlopedLineAreMeasuredExactly) {
    const Columns c = Peaks({{-650, 0.8, 15}, {-380, 2.5, 20}}, -800, -200, 1, 0.3, 0.002);
    struct Case {
        Gauss g;
        double expected, halfWindow;
    };
    // Each expected potential is 10 mV off the true centre, so returning it unchanged would fail.
    // The windows, -750 to -530 and -540 to -240, each contain one peak centre only.
    for (const Case k : {Case{{-650, 0.8, 15}, -640, 110}, Case{{-380, 2.5, 20}, -390, 150}}) {
        SCOPED_TRACE(k.g.centre);
        const PeakEvaluation r = EvaluateSubstance(c.e, c.i, At(k.expected, k.halfWindow));
        ASSERT_TRUE(r.detected);
        EXPECT_NEAR(r.peakPotential, k.g.centre, 1e-9);
        EXPECT_NEAR(r.height, k.g.height, 1e-6);
        EXPECT_NEAR(r.halfWidth, kFwhmPerSigma * k.g.sigma, 0.05);
        EXPECT_NEAR(r.area, k.g.height * k.g.sigma * std::sqrt(2 * std::numbers::pi), 1e-4);
        // The base line is the sloped line itself, touching it on both sides of the peak.
        ASSERT_TRUE(r.hasBaseLine);
        EXPECT_LT(r.baseFromPotential, k.g.centre);
        EXPECT_GT(r.baseToPotential, k.g.centre);
        EXPECT_NEAR(r.baseFromCurrent, 0.3 + 0.002 * r.baseFromPotential, 1e-6);
        EXPECT_NEAR(r.baseToCurrent, 0.3 + 0.002 * r.baseToPotential, 1e-6);
        EXPECT_FALSE(r.downward);
    }
}

TEST(Evaluation, ReverseSweepAndDownwardPeakGiveTheSameNumbers) {
    Columns c = Peaks({{-500, 1.2, 18}}, -800, -200, 2, -0.1, -0.001);
    for (double& v : c.i) v = -v;
    // Reversing both columns keeps every potential with its own current while the sweep direction
    // changes.
    std::reverse(c.e.begin(), c.e.end());
    std::reverse(c.i.begin(), c.i.end());
    const PeakEvaluation r = EvaluateSubstance(c.e, c.i, At(-510, 120));
    ASSERT_TRUE(r.detected);
    EXPECT_TRUE(r.downward);
    EXPECT_NEAR(r.peakPotential, -500, 1e-9);
    EXPECT_NEAR(r.height, 1.2, 1e-6);
    EXPECT_NEAR(r.halfWidth, kFwhmPerSigma * 18, 0.2);
    // The base line was negated with the peak: at -600 mV it was 0.5 and is now -0.5. The height
    // above stays positive, and only the downward flag tells the direction.
    EXPECT_NEAR(r.baseFromCurrent, -(-0.1 - 0.001 * r.baseFromPotential), 1e-6);
}

TEST(Evaluation, MinimumHeightWindowAndNoise) {
    // Noise alone never makes a peak above a minimum set over its level.
    std::mt19937 rng(7);
    // The fixed seed makes runs repeatable. The minimum height of 0.1 used below is ten times this
    // standard deviation.
    std::normal_distribution<double> noise(0.0, 0.01);
    Columns flat = Peaks({}, -800, -200, 2, 0.5, 0.0005);
    for (double& v : flat.i) v += noise(rng);
    for (const double at : {-700.0, -500.0, -300.0})
        EXPECT_FALSE(EvaluateSubstance(flat.e, flat.i, At(at, 80, 0.1)).detected) << at;

    // A noisy peak keeps its height within the noise.
    Columns noisy = Peaks({{-500, 1.0, 20}}, -800, -200, 2, 0.5, 0.0005);
    for (double& v : noisy.i) v += noise(rng);
    const PeakEvaluation r = EvaluateSubstance(noisy.e, noisy.i, At(-500, 120, 0.1));
    ASSERT_TRUE(r.detected);
    EXPECT_NEAR(r.height, 1.0, 0.06);
    EXPECT_NEAR(r.peakPotential, -500, 6);

    // Below its minimum a found peak is not detected; a window off the curve finds nothing.
    const Columns small = Peaks({{-500, 0.05, 20}}, -800, -200, 2, 0.5, 0.0);
    // The peak of 0.05 is under the minimum of 0.1, which separates the two flags: found is set,
    // detected is not.
    const PeakEvaluation low = EvaluateSubstance(small.e, small.i, At(-500, 120, 0.1));
    EXPECT_TRUE(low.found);
    EXPECT_FALSE(low.detected);
    EXPECT_FALSE(EvaluateSubstance(small.e, small.i, At(-1200, 100)).found);
    // A window on a straight line: the maximum lies on the base line itself.
    EXPECT_FALSE(EvaluateSubstance(small.e, small.i, At(-750, 40)).found);
}

TEST(Evaluation, WaveHeightAndHalfWavePotential) {
    Columns c;
    for (double e = -800; e <= -200; e += 2) {
        c.e.push_back(e);
        // A smooth step from 0.2 to 3.2 that passes its midpoint, 1.7, at -450 mV. For a wave,
        // height is the step and peakPotential is that midpoint.
        c.i.push_back(0.2 + 3.0 / (1 + std::exp(-(e + 450) / 15)));
    }
    Substance s = At(-450, 200);
    s.shape = substance_shape::Wave;
    const PeakEvaluation r = EvaluateSubstance(c.e, c.i, s);
    ASSERT_TRUE(r.detected);
    EXPECT_NEAR(r.height, 3.0, 0.01);
    EXPECT_NEAR(r.peakPotential, -450, 0.5);
    // NaN compares unequal even to itself, so the absent width needs isnan.
    EXPECT_TRUE(std::isnan(r.halfWidth));
    EXPECT_FALSE(r.hasBaseLine);
}

TEST(Evaluation, ConcentrationByTheCalibrationMethod) {
    // Heights 2, 4, 6 µA for 1, 2, 3 mM: the line through zero with slope 2.
    Calibration cal;
    cal.unit = 1;
    for (int k = 0; k < 3; ++k) cal.rows[size_t(k)] = {1, 2.0 * (k + 1), double(k + 1), 0.0};
    ASSERT_EQ(ComputeCalibration(cal), 3);
    const Columns c = Peaks({{-500, 5.0, 20}}, -800, -200, 1, 0.1, 0.0);
    PeakEvaluation r = EvaluateSubstance(c.e, c.i, At(-500, 150));
    ApplyCalibration(r, cal);
    ASSERT_TRUE(r.hasConcentration);
    // Height 5 divided by the slope of 2 gives 2.5, between the second and third standards.
    EXPECT_NEAR(r.estimate.concentration, 2.5, 1e-6);
    EXPECT_EQ(r.unit, 1);

    // This window lies wholly below the first sample at -800 mV, so there is no height to convert
    // and the calibration must leave the result without a concentration.
    PeakEvaluation missing = EvaluateSubstance(c.e, c.i, At(-1100, 50));
    ApplyCalibration(missing, cal);
    EXPECT_FALSE(missing.hasConcentration);
}

}  // namespace
}  // namespace quorvel
