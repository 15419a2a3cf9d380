// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation on differential-pulse curves of the simulated analyzer: two couples of known
// concentrations, evaluated against standards measured the same way.
#include <gtest/gtest.h>

#include "analyzer/parameter_set.h"
#include "evaluation/evaluation.h"
#include "sim/sim_harness.h"

namespace quorvel {
namespace {

constexpr double kArea = 0.01;  // cm², the stationary electrode of the default cell
constexpr double kD = 1.0e-5;   // cm²/s
constexpr int kAmplitude = -50;

sim::CellConfig TwoCouples(double concA, double concB) {
    sim::CellConfig cell = sim::QuietCopy(sim::CellConfig{});
    cell.couples.push_back({"A", 100.0, 1, kD, kD, concA, 0.0});
    cell.couples.push_back({"B", -200.0, 1, kD, kD, concB, 0.0});
    cell.doubleLayerCapacitance = 0.0;
    cell.convectionLayer = 1.0;
    return cell;
}

CurveParams DpSweep() {
    CurveParams set = DefaultPulseSet();
    set[slot::Technique] = technique::DifferentialPulse;
    set[slot::Sampling] = 1;
    set[slot::MeasurementMode] = 1;
    set[slot::Electrode] = electrode::Stationary;
    set[slot::CurrentRange] = 4;
    set[slot::StartPotential] = 300;
    set[slot::EndPotential] = -400;
    set[slot::StepOrRate] = 2;
    set[slot::PulseAmplitude] = kAmplitude;
    set[slot::PulseTime] = 20;
    set[slot::WaitTime] = 20;
    set[slot::DelayTime] = 1000;
    return set;
}

std::vector<double> Potentials(const sim::testing::Measured& m) {
    return m.curves.at(0).CopyPotentials();
}
std::vector<double> Currents(const sim::testing::Measured& m) {
    return m.curves.at(0).CopyCurrents();
}

Substance At(const char* name, double potential) {
    Substance s;
    s.name = name;
    s.potential = potential;
    s.halfWindow = 120;
    s.minHeight = 0.01;
    return s;
}

TEST(EvaluationSim, TwoCouplesGiveTheirConcentrationsByACalibration) {
    // Standards of couple A alone at 0.5, 1 and 2 mM, evaluated as the operator would.
    Calibration cal;
    for (int k = 0; k < 3; ++k) {
        const double c = 0.5 * (1 << k);
        const auto m = sim::testing::Measure(DpSweep(), family::Pulse, TwoCouples(c, 0.0));
        ASSERT_TRUE(m.ended);
        const PeakEvaluation r = EvaluateSubstance(Potentials(m), Currents(m), At("A", 120));
        ASSERT_TRUE(r.detected) << c;
        cal.rows[size_t(k)] = {1, r.height, c, 0.0};
    }
    ASSERT_EQ(ComputeCalibration(cal), 3);
    // The standards lie on a line through zero: the height follows the concentration.
    EXPECT_GT(cal.results.r, 0.9999);
    EXPECT_TRUE(cal.results.throughZero);

    const double concA = 0.8, concB = 1.5;
    const auto m = sim::testing::Measure(DpSweep(), family::Pulse, TwoCouples(concA, concB));
    ASSERT_TRUE(m.ended);
    const std::vector<double> e = Potentials(m), i = Currents(m);
    struct Case {
        Substance s;
        double conc, e0;
    };
    // Both couples transfer one electron with equal diffusion coefficients: one calibration
    // serves both.
    for (const Case& c : {Case{At("A", 120), concA, 100.0}, Case{At("B", -180), concB, -200.0}}) {
        SCOPED_TRACE(c.s.name);
        PeakEvaluation r = EvaluateSubstance(e, i, c.s);
        ASSERT_TRUE(r.detected);
        EXPECT_TRUE(r.downward);
        // The point's potential is its base potential: the peak lies at E½ - dE/2.
        EXPECT_NEAR(r.peakPotential, c.e0 - kAmplitude / 2.0, 3.0);
        // A reversible DP peak is about 90 mV wide at half height for one electron.
        EXPECT_NEAR(r.halfWidth, 90.0, 10.0);
        ApplyCalibration(r, cal);
        ASSERT_TRUE(r.hasConcentration);
        EXPECT_NEAR(r.estimate.concentration / c.conc, 1.0, 0.03);
    }
    // Between the couples nothing rises above the base line.
    Substance between = At("none", -25);
    between.halfWindow = 25;
    between.minHeight = 0.1;
    EXPECT_FALSE(EvaluateSubstance(e, i, between).detected);
}

}  // namespace
}  // namespace quorvel
