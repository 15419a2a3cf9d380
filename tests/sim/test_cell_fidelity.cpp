// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated cell against the textbook results it must reproduce, measured the way the
// program measures: commands from the program's own encoders, frames through its measurement
// run, currents read from the curves it fills. Noise and charging are off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "sim/diffusion.h"
#include "sim/theory.h"
#include "sim_harness.h"

namespace quorvel::sim {
namespace {

constexpr double kArea = 0.01;  // cm²
constexpr double kD = 1.0e-5;   // cm²/s
constexpr double kConc = 1.0;   // mM

// One reversible couple, Ox only in the bulk, E° = 0 mV, n = 1, nothing else.
CellConfig OneCouple(double e0 = 0.0) {
    CellConfig cell = QuietCopy(CellConfig{});
    cell.couples.push_back({"X", e0, 1, kD, kD, kConc, 0.0});
    cell.doubleLayerCapacitance = 0.0;
    cell.convectionLayer = 1.0;  // no natural convection within these runs
    return cell;
}

using theory::FindPeak;
using theory::Peak;

// The single species of OneCouple() as the closed-form expressions take it.
theory::Species Ox() {
    return {1, kArea, kConc, kD, 25.0};
}

std::string Text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Prints a measured deviation so that a run of the tests documents the fidelity.
double Deviation(const std::string& what, double measured, double theory) {
    const double d = measured / theory - 1.0;
    std::printf("  %-44s %+.2f %%\n", what.c_str(), 100.0 * d);
    return d;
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
        EXPECT_NEAR(Deviation("LSV peak, Randles-Sevcik, " + std::to_string(c.rateIndex),
                              -p.current, theory::ReversibleSweepPeak(Ox(), c.rate)),
                    0.0, 0.01);
        std::printf("  %-44s %.2f mV\n", "LSV peak potential", p.potential);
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
        std::printf("  %-44s %.2f mV\n", ("CV separation, " + std::to_string(rateIndex)).c_str(),
                    separation);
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
        // Sampled over [tw, tw + tp] = [20, 40] ms after the pulse began.
        EXPECT_NEAR(Deviation("DP peak, Parry-Osteryoung, dE " + std::to_string(amplitude),
                              -p.current, theory::DifferentialPulsePeak(Ox(), amplitude, 20, 40)),
                    0.0, 0.01);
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
        const double theory = theory::CottrellMean(Ox(), c.waitTime, c.waitTime + c.pulseTime);
        EXPECT_NEAR(Deviation("NP plateau, Cottrell, tp " + std::to_string(c.pulseTime) + " tw " +
                                  std::to_string(c.waitTime),
                              -plateau, theory),
                    0.0, 0.01);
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
// 20 ms of each drop, against Ilkovič's expanding plane, or with the drop a sphere against
// Koutecký's series (the drop's curvature adds about 10 % at these drop times).
TEST(CellFidelity, DroppingElectrodeFollowsIlkovicAndKoutecky) {
    struct Case {
        int dropTime;  // ms
        bool sphere;
    };
    for (const Case c : {Case{2000, false}, Case{1000, true}, Case{4000, true}}) {
        SCOPED_TRACE("drop " + std::to_string(c.dropTime) + " ms, sphere " +
                     std::to_string(c.sphere));
        CellConfig cell = OneCouple();
        cell.dropTime = 10000.0;  // the analyzer knocks every drop first
        cell.dropSphericity = c.sphere ? 1 : 0;
        CurveParams set = PulseSweep(technique::Staircase, sampling::Single, -200, -300, 10, 0);
        set[slot::Electrode] = electrode::Dme;
        set[slot::DelayTime] = c.dropTime;
        const auto m = testing::Measure(set, family::Pulse, cell);
        ASSERT_TRUE(m.ended);
        const Curve& p = m.curves.at(0);
        ASSERT_EQ(p.GetCount(), 10);
        const double theory =
            theory::IlkovicMean(Ox(), cell.mercuryFlow, c.dropTime - 20, c.dropTime, c.sphere);
        const double mean = theory::MeanCurrentBetween(p, -200, -300);
        EXPECT_NEAR(Deviation(std::string(c.sphere ? "DME, Koutecky" : "DME, Ilkovic plane") +
                                  ", drop " + std::to_string(c.dropTime) + " ms",
                              -mean, theory),
                    0.0, 0.01);
        // Every drop is new: the points repeat one another.
        for (int i = 0; i < p.GetCount(); ++i) EXPECT_NEAR(p.GetCurrent(i), mean, 1e-3 * -mean);
    }
}

// The static drop of a CGMDE is a sphere: after the step the current approaches the steady
// 4πrnFDC of a whole sphere rather than falling as Cottrell's plane.
TEST(CellFidelity, StaticDropFollowsSphericalDiffusion) {
    CellConfig cell = OneCouple();
    CurveParams set = PulseSweep(technique::Staircase, sampling::Single, -300, -300, 0, 0);
    set[slot::Electrode] = electrode::Cgmde;
    set[slot::PointCount] = 5;
    set[slot::DelayTime] = 1000;
    const auto m = testing::Measure(set, family::Pulse, cell);
    ASSERT_TRUE(m.ended);
    const Curve& c = m.curves.at(0);
    ASSERT_EQ(c.GetCount(), 5);
    theory::Species s = Ox();
    s.area = cell.cgmdeArea;
    const double radius = std::sqrt(cell.cgmdeArea / (4.0 * std::numbers::pi));
    for (int i = 0; i < c.GetCount(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const double end = 1000.0 * (i + 1);
        EXPECT_NEAR(Deviation("static drop, sphere, " + std::to_string(i + 1) + " s",
                              -c.GetCurrent(i), theory::StaticSphereMean(s, radius, end - 20, end)),
                    0.0, 0.01);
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
    for (int i = 0; i < c.GetCount(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const double end = 1000.0 * (i + 1);  // the window is the last 20 ms of each second
        theory::Species s = Ox();
        s.area = 2.0 * std::numbers::pi * r * r;
        EXPECT_NEAR(Deviation("microelectrode step, " + std::to_string(i + 1) + " s",
                              -c.GetCurrent(i), theory::StaticSphereMean(s, r, end - 20, end)),
                    0.0, 0.01);
    }
}

// Quasi-reversible couples: the cyclic peak separation against Nicholson's ΔEp(ψ) at 100 mV/s,
// k0 chosen for each ψ of his table. His table holds for a switch 112.5 mV beyond E½ (the
// separation grows by a few mV when the sweep goes much further).
TEST(CellFidelity, CyclicPeakSeparationFollowsNicholson) {
    for (const double psi : {20.0, 7.0, 4.0, 2.0, 1.0, 0.5, 0.25, 0.1}) {
        SCOPED_TRACE("psi " + Text(psi));
        CellConfig cell = OneCouple();
        const double rate = 0.1;
        cell.couples[0].rateConstant = psi / theory::NicholsonPsi(Ox(), 1.0, rate);
        const auto m =
            testing::Measure(LinearSweep(7, 400, -113, sweep::Cyclic, 5), family::Linear, cell);
        ASSERT_TRUE(m.ended);
        ASSERT_EQ(m.curves.size(), 2u);
        const Peak cathodic = FindPeak(m.curves[0], -1.0, 5.0);
        const Peak anodic = FindPeak(m.curves[1], +1.0, 5.0);
        EXPECT_NEAR(
            Deviation("CV separation, Nicholson, psi " + Text(psi),
                      anodic.potential - cathodic.potential, theory::NicholsonSeparation(psi, 1)),
            0.0, 0.02);
    }
}

// The reversible couple is the limit of fast kinetics: with a large k0, and with unequal
// diffusion coefficients (each species on its own column), the cyclic sweep is the same.
TEST(CellFidelity, FastKineticsIsTheReversibleCouple) {
    for (const double dRed : {1.0e-5, 4.0e-6}) {
        SCOPED_TRACE("d_red " + Text(dRed));
        CellConfig reversible = OneCouple();
        reversible.couples[0].diffusionRed = dRed;
        CellConfig fast = reversible;
        fast.couples[0].rateConstant = 1e3;
        const CurveParams set = LinearSweep(7, 300, -300, sweep::Cyclic, 5);
        const auto a = testing::Measure(set, family::Linear, reversible);
        const auto b = testing::Measure(set, family::Linear, fast);
        ASSERT_EQ(a.curves.size(), 2u);
        ASSERT_EQ(b.curves.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            const Peak pa = FindPeak(a.curves[k], k == 0 ? -1.0 : 1.0, 5.0);
            const Peak pb = FindPeak(b.curves[k], k == 0 ? -1.0 : 1.0, 5.0);
            EXPECT_NEAR(pb.current / pa.current, 1.0, 2e-3);
            EXPECT_NEAR(pb.potential, pa.potential, 0.3);
        }
    }
}

// A totally irreversible reduction: the linear-sweep peak 0.4958 nFAC sqrt(αnFDv/RT) and its
// potential, for two transfer coefficients.
TEST(CellFidelity, IrreversibleSweepPeak) {
    for (const double alpha : {0.5, 0.3}) {
        SCOPED_TRACE("alpha " + Text(alpha));
        CellConfig cell = OneCouple();
        const double k0 = 1e-5, rate = 0.1;
        cell.couples[0].rateConstant = k0;
        cell.couples[0].transferCoefficient = alpha;
        const auto m =
            testing::Measure(LinearSweep(7, 0, -1000, sweep::Single, 5), family::Linear, cell);
        ASSERT_TRUE(m.ended);
        const Peak p = FindPeak(m.curves.at(0), -1.0, 10.0);
        EXPECT_NEAR(Deviation("irreversible LSV peak, alpha " + Text(alpha), -p.current,
                              theory::IrreversibleSweepPeak(Ox(), alpha, rate)),
                    0.0, 0.02);
        const double potential = theory::IrreversiblePeakPotential(Ox(), 0.0, alpha, k0, rate);
        std::printf("  %-44s %+.2f mV\n", "irreversible LSV peak potential",
                    p.potential - potential);
        EXPECT_NEAR(p.potential, potential, 3.0);
    }
}

}  // namespace
}  // namespace quorvel::sim
