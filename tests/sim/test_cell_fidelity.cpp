// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated cell against the textbook results it must reproduce, measured the way the
// program measures: commands from the program's own encoders, frames through its measurement
// run, currents read from the curves it fills. Noise and charging are off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "sim/diffusion.h"
#include "sim_harness.h"

namespace quorvel::sim {
namespace {

constexpr double kF = kFaraday;
constexpr double kRT = kGas * 298.15;
constexpr double kArea = 0.01;              // cm²
constexpr double kD = 1.0e-5;               // cm²/s
constexpr double kConc = 1.0;               // mM
constexpr double kConcSI = kConc * 1.0e-6;  // mol/cm³

// One reversible couple, Ox only in the bulk, E° = 0 mV, n = 1, nothing else.
CellConfig OneCouple(double e0 = 0.0) {
    CellConfig cell = QuietCopy(CellConfig{});
    cell.couples.push_back({"X", e0, 1, kD, kD, kConc, 0.0});
    cell.doubleLayerCapacitance = 0.0;
    cell.convectionLayer = 1.0;  // no natural convection within these runs
    return cell;
}

struct Peak {
    int index = -1;
    double potential = 0.0;  // vertex of a parabola fitted to the points near the extreme
    double current = 0.0;
};

// The extreme of the currents (minimum for sign < 0). Its potential comes from a least-squares
// parabola over the points within `window` mV, which is finer than the points and than the
// ADC's steps on a flat peak.
Peak FindPeak(const Curve& c, double sign, double window = 0.0) {
    Peak p;
    for (int i = 0; i < c.GetCount(); ++i) {
        if (p.index < 0 || sign * c.GetCurrent(i) > sign * p.current) {
            p.index = i;
            p.current = c.GetCurrent(i);
        }
    }
    const double e0 = c.GetPotential(p.index);
    p.potential = e0;
    double s[5] = {}, t[3] = {};  // sums of x^k and of y x^k
    for (int i = 0; i < c.GetCount(); ++i) {
        const double x = c.GetPotential(i) - e0;
        if (std::abs(x) > window) continue;
        const double y = c.GetCurrent(i);
        for (int k = 0; k < 5; ++k) s[k] += std::pow(x, k);
        for (int k = 0; k < 3; ++k) t[k] += y * std::pow(x, k);
    }
    if (s[0] < 3) return p;
    // Normal equations of y = a + b x + c x², solved by Cramer's rule.
    const auto det3 = [](double a, double b, double c, double d, double e, double f, double g,
                         double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det3(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
    const double b = det3(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d;
    const double cc = det3(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d;
    if (cc != 0.0) p.potential = e0 - b / (2.0 * cc);
    return p;
}

// Mean of t^-1/2 over the sampling window [t1, t2] (ms after the potential step), in s^-1/2.
double MeanInverseRoot(double t1, double t2) {
    t1 *= 1e-3;
    t2 *= 1e-3;
    return 2.0 * (std::sqrt(t2) - std::sqrt(t1)) / (t2 - t1);
}

CurveParams LinearSweep(int rateIndex, int from, int to, int sweepMode, int range = 5) {
    CurveParams set = DefaultLinearSet();
    set[slot::Technique] = technique::LinearSweep;
    set[slot::StepOrRate] = rateIndex;
    set[slot::StartPotential] = from;
    set[slot::EndPotential] = to;
    set[slot::SweepMode] = sweepMode;
    set[slot::Electrode] = electrode::Stationary;
    set[slot::CurrentRange] = range;  // 5 = "1 µA": its ADC scale ends near 3.9 µA
    set[slot::DelayTime] = 500;
    return set;
}

CurveParams PulseSweep(int technique, int sampling, int from, int to, int step, int amplitude) {
    CurveParams set = DefaultPulseSet();
    set[slot::Technique] = technique;
    set[slot::Sampling] = sampling;
    set[slot::MeasurementMode] = mode::Polarographic;  // a long rest at the base potential
    set[slot::Electrode] = electrode::Stationary;
    set[slot::CurrentRange] = 4;
    set[slot::StartPotential] = from;
    set[slot::EndPotential] = to;
    set[slot::StepOrRate] = step;
    set[slot::PulseAmplitude] = amplitude;
    set[slot::PulseTime] = 20;
    set[slot::WaitTime] = 20;
    set[slot::DelayTime] = 1000;
    return set;
}

TEST(CellFidelity, LinearSweepPeakFollowsRandlesSevcik) {
    struct Case {
        int rateIndex;
        double rate;  // V/s
        int range;
    };
    for (const Case c : {Case{7, 0.1, 5}, Case{5, 0.025, 5}, Case{11, 1.0, 4}}) {
        SCOPED_TRACE("scan-rate index " + std::to_string(c.rateIndex));
        const auto m = testing::Measure(LinearSweep(c.rateIndex, 300, -300, sweep::Single, c.range),
                                        family::Linear, OneCouple());
        ASSERT_TRUE(m.ended);
        ASSERT_EQ(m.curves.size(), 1u);
        const Peak p = FindPeak(m.curves[0], -1.0, 5.0);
        const double theory =
            0.4463 * kF * kArea * kConcSI * std::sqrt(kF * c.rate * kD / kRT) * 1e6;
        EXPECT_NEAR(-p.current / theory, 1.0, 0.03);
        // A reversible peak lies 28.5/n mV beyond E½ (here E½ = E°).
        EXPECT_NEAR(p.potential, -28.5, 2.0);
    }
}

TEST(CellFidelity, CyclicSweepPeakSeparationOfOneElectron) {
    for (const auto& [rateIndex, range] : {std::pair{7, 5}, std::pair{10, 4}}) {
        SCOPED_TRACE("scan-rate index " + std::to_string(rateIndex));
        const auto m = testing::Measure(LinearSweep(rateIndex, 300, -300, sweep::Cyclic, range),
                                        family::Linear, OneCouple());
        ASSERT_TRUE(m.ended);
        ASSERT_EQ(m.curves.size(), 2u);
        const Peak cathodic = FindPeak(m.curves[0], -1.0, 5.0);
        const Peak anodic = FindPeak(m.curves[1], +1.0, 5.0);
        const double separation = anodic.potential - cathodic.potential;
        EXPECT_GE(separation, 57.0);
        EXPECT_LE(separation, 62.0);
        EXPECT_GT(anodic.current, 0.0);
    }
}

TEST(CellFidelity, DifferentialPulsePeakFollowsParryOsteryoung) {
    for (const int amplitude : {-50, -25, -10}) {
        SCOPED_TRACE("dE " + std::to_string(amplitude));
        const auto m = testing::Measure(
            PulseSweep(technique::DifferentialPulse, sampling::Double, 150, -100, 1, amplitude),
            family::Pulse, OneCouple());
        ASSERT_TRUE(m.ended);
        ASSERT_EQ(m.curves.size(), 1u);
        const Peak p = FindPeak(m.curves[0], -1.0, 3.0);
        const double sigma = std::exp(kF * std::abs(amplitude) * 1e-3 / (2.0 * kRT));
        // Sampled over [tw, tw + tp] = [20, 40] ms after the pulse began.
        const double theory = kF * kArea * kConcSI * std::sqrt(kD / std::numbers::pi) *
                              MeanInverseRoot(20, 40) * (sigma - 1.0) / (sigma + 1.0) * 1e6;
        EXPECT_NEAR(-p.current / theory, 1.0, 0.05);
        // The point's potential is its base potential: the peak lies at E½ - dE/2.
        EXPECT_NEAR(p.potential, -amplitude / 2.0, 2.0);
    }
}

TEST(CellFidelity, NormalPulsePlateauFollowsCottrell) {
    struct Case {
        int pulseTime, waitTime;
    };
    for (const Case c : {Case{20, 20}, Case{10, 40}, Case{40, 5}}) {
        SCOPED_TRACE("tp " + std::to_string(c.pulseTime) + " tw " + std::to_string(c.waitTime));
        CurveParams set = PulseSweep(technique::NormalPulse, sampling::Single, 200, -300, 5, 300);
        set[slot::PulseTime] = c.pulseTime;
        set[slot::WaitTime] = c.waitTime;
        const auto m = testing::Measure(set, family::Pulse, OneCouple());
        ASSERT_TRUE(m.ended);
        const Curve& curve = m.curves.at(0);
        ASSERT_EQ(curve.GetCount(), 100);
        // Beyond -200 mV the surface concentration of Ox is nil: the plateau.
        double plateau = 0.0;
        int n = 0;
        for (int i = 0; i < curve.GetCount(); ++i) {
            if (curve.GetPotential(i) > -200.0) continue;
            plateau += curve.GetCurrent(i);
            ++n;
        }
        plateau /= n;
        const double theory = kF * kArea * kConcSI * std::sqrt(kD / std::numbers::pi) *
                              MeanInverseRoot(c.waitTime, c.waitTime + c.pulseTime) * 1e6;
        EXPECT_NEAR(-plateau / theory, 1.0, 0.03);
        // At the base potential nothing reacts: the first points show no current.
        EXPECT_LT(std::abs(curve.GetCurrent(0)), 0.01 * theory);
    }
}

// Without any couple only the double layer carries current: C A dE/dt, cathodic on the way
// down and anodic on the way back.
TEST(CellFidelity, DoubleLayerChargesWithTheSweep) {
    CellConfig cell = OneCouple();
    cell.couples.clear();
    cell.doubleLayerCapacitance = 20.0;  // µF/cm²
    const auto m =
        testing::Measure(LinearSweep(7, 300, -300, sweep::Cyclic, 6), family::Linear, cell);
    ASSERT_TRUE(m.ended);
    ASSERT_EQ(m.curves.size(), 2u);
    const double expected = 20.0e-6 * kArea * 0.1 * 1e6;  // µA at 100 mV/s
    for (int k = 0; k < 2; ++k) {
        const Curve& c = m.curves[k];
        const double sign = k == 0 ? -1.0 : 1.0;
        for (int i = 10; i < c.GetCount(); i += 97) {
            EXPECT_NEAR(c.GetCurrent(i), sign * expected, 0.02 * expected) << k << " " << i;
        }
    }
}

// The growing drop: sampled DC polarography with one drop per point, sampled during the last
// 20 ms of each 2 s drop.
TEST(CellFidelity, DroppingElectrodeFollowsIlkovic) {
    CellConfig cell = OneCouple();
    cell.dropTime = 10000.0;  // the analyzer knocks every drop first
    CurveParams set = PulseSweep(technique::Staircase, sampling::Single, -200, -300, 10, 0);
    set[slot::Electrode] = electrode::Dme;
    set[slot::DelayTime] = 2000;
    const auto m = testing::Measure(set, family::Pulse, cell);
    ASSERT_TRUE(m.ended);
    const Curve& p = m.curves.at(0);
    ASSERT_EQ(p.GetCount(), 10);
    // The expanding plane: i(t) = nFAC sqrt(7D / 3πt), A = (4π)^1/3 (3mt/ρ)^2/3, i ∝ t^1/6.
    const double flow = cell.mercuryFlow * 1e-3;  // g/s
    const double k = std::cbrt(4.0 * std::numbers::pi) * std::pow(3.0 * flow / 13.53, 2.0 / 3.0);
    double ilkovic = 0.0;
    for (int ms = 1981; ms <= 2000; ++ms) {
        const double t = (ms - 0.5) * 1e-3;
        ilkovic += kF * k * std::pow(t, 2.0 / 3.0) * kConcSI *
                   std::sqrt(7.0 * kD / (3.0 * std::numbers::pi * t)) * 1e6 / 20.0;
    }
    for (int i = 0; i < p.GetCount(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_NEAR(-p.GetCurrent(i) / ilkovic, 1.0, 0.03);
    }
}

// Radial diffusion: a potential step at a hemispherical microelectrode, held for 10 s (a
// staircase at constant potential is a measurement in time), against the exact
// i(t) = 2πr²nFDC (1/r + 1/sqrt(πDt)).
TEST(CellFidelity, MicroelectrodeFollowsSphericalDiffusion) {
    const CellConfig cell = OneCouple();
    CurveParams set = PulseSweep(technique::Staircase, sampling::Single, -300, -300, 0, 0);
    set[slot::Electrode] = electrode::StationaryMicro;
    set[slot::CurrentRange] = 3;  // "5 nA"
    set[slot::PointCount] = 10;
    const auto m = testing::Measure(set, family::Pulse, cell);
    ASSERT_TRUE(m.ended);
    const Curve& c = m.curves.at(0);
    ASSERT_EQ(c.GetCount(), 10);
    const double r = cell.microRadius * 1e-4;
    const double scale = 2.0 * std::numbers::pi * r * r * kF * kD * kConcSI * 1e6;
    for (int i = 0; i < c.GetCount(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const double end = 1000.0 * (i + 1);  // the window is the last 20 ms of each second
        const double theory =
            scale * (1.0 / r + MeanInverseRoot(end - 20, end) / std::sqrt(std::numbers::pi * kD));
        EXPECT_NEAR(-c.GetCurrent(i) / theory, 1.0, 0.03);
    }
}

}  // namespace
}  // namespace quorvel::sim
