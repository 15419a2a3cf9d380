// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/self_test_cases.h"

#include <cmath>
#include <numbers>

#include "analyzer/parameter_set.h"
#include "sim/theory.h"

namespace quorvel::sim {

namespace {

// One couple Ox + e- <-> Red, E° = 0 mV, 1 mM Ox, D = 1e-5 cm²/s, on 0.01 cm²: the numbers the
// closed forms below are written for. Noise and charging are off, natural convection far away.
CellConfig TestCell() {
    // Fields not set here keep their defaults; MakeCases changes only the kinetics of the couple
    // or the drop time in its copies.
    CellConfig cell = QuietCopy(CellConfig{});
    RedoxCouple ox;
    ox.name = "X";
    ox.concentrationOx = 1.0;
    cell.couples.push_back(ox);
    cell.doubleLayerCapacitance = 0.0;
    cell.convectionLayer = 1.0;
    return cell;
}

// The same numbers as TestCell in the form the closed formulas take: one electron, area in cm², 1
// mM, 1e-5 cm²/s, 25 °C. A change to either side must be made in both, or the rows compare
// different cells.
theory::Species Ox(double area = 0.01) {
    return {1, area, 1.0, 1.0e-5, 25.0};
}

void AddRelative(std::vector<SelfTestRow>& rows, const std::string& name, double theory,
                 double measured, double limitPercent, const char* unit = "µA") {
    SelfTestRow row;
    row.name = name;
    row.unit = unit;
    row.theory = theory;
    row.measured = measured;
    // Theory must not be zero. A theory of 2.00 and a measured 2.01 give +0.5 %, which passes a 1
    // % limit. A NaN fails, because its comparison with the limit is false.
    row.deviation = 100.0 * (measured / theory - 1.0);
    row.limit = limitPercent;
    row.passed = std::abs(row.deviation) <= limitPercent;
    rows.push_back(row);
}

void AddPotential(std::vector<SelfTestRow>& rows, const std::string& name, double theory,
                  double measured, double limitMv) {
    SelfTestRow row;
    row.name = name;
    row.unit = "mV";
    row.theory = theory;
    row.measured = measured;
    // A plain difference in mV, since a potential has an arbitrary zero and a percentage of a
    // value near 0 mV would mean nothing.
    row.deviation = measured - theory;
    row.limit = limitMv;
    row.relative = false;
    row.passed = std::abs(row.deviation) <= limitMv;
    rows.push_back(row);
}

CurveParams Sweep(int rateIndex, int from, int to, int sweepMode) {
    CurveParams set = DefaultLinearSet();
    set[slot::Technique] = technique::LinearSweep;
    // An index into the scan rates, not a rate. The formulas use kRate, which belongs to index 7,
    // so a case with another index needs its own rate in its evaluator.
    set[slot::StepOrRate] = rateIndex;
    set[slot::StartPotential] = from;
    set[slot::EndPotential] = to;
    set[slot::SweepMode] = sweepMode;
    set[slot::Electrode] = electrode::Stationary;
    set[slot::CurrentRange] = 5;
    set[slot::DelayTime] = 500;
    set[slot::Averaging] = 1;
    set[slot::PauseCount] = 0;
    set[slot::StirTime] = 0;
    return set;
}

CurveParams Pulse(int technique, int sampling, int from, int to, int step, int amplitude) {
    CurveParams set = DefaultPulseSet();
    set[slot::Technique] = technique;
    set[slot::Sampling] = sampling;
    set[slot::MeasurementMode] = mode::Polarographic;
    set[slot::Electrode] = electrode::Stationary;
    set[slot::CurrentRange] = 4;
    set[slot::StartPotential] = from;
    set[slot::EndPotential] = to;
    set[slot::StepOrRate] = step;
    set[slot::PulseAmplitude] = amplitude;
    // The evaluators repeat the timing set here: 20 ms of waiting and then 20 ms of sampling is
    // the window 20 to 40 ms in the pulse formulas. Changing either value means changing those
    // arguments too.
    set[slot::PulseTime] = 20;
    set[slot::WaitTime] = 20;
    set[slot::DelayTime] = 1000;
    set[slot::Averaging] = 1;
    set[slot::PauseCount] = 0;
    set[slot::StirTime] = 0;
    return set;
}

constexpr double kRate = 0.1;             // V/s of scan-rate index 7
constexpr double kNicholsonPsi = 1.0;     // a quasi-reversible couple
constexpr double kIrreversibleK0 = 1e-5;  // cm/s
constexpr double kIrreversibleAlpha = 0.5;

void ReversibleSweep(const std::vector<Curve>& curves, std::vector<SelfTestRow>& rows) {
    // Reduction currents are negative, hence the search direction -1 and the sign change before
    // comparing with a positive theory. With nF/RT near 38.9 per volt at 25 °C the expected
    // potential is -1109/38.9, about -28.5 mV.
    const theory::Peak p = theory::FindPeak(curves.at(0), -1.0, 5.0);
    AddRelative(rows, "LSV 100 mV/s: prąd piku (Randles-Ševčík)",
                theory::ReversibleSweepPeak(Ox(), kRate), -p.current, 1.0);
    // The reversible peak lies 1.109 RT/nF beyond E½.
    AddPotential(rows, "LSV 100 mV/s: potencjał piku", -1.109e3 / theory::NfOverRt(1, 25.0),
                 p.potential, 1.0);
}

void QuasiReversibleCycle(const std::vector<Curve>& curves, std::vector<SelfTestRow>& rows) {
    // Curve 0 is the sweep towards negative potentials and curve 1 the return. Taking the
    // difference of the two peaks cancels any shift common to both.
    const theory::Peak cathodic = theory::FindPeak(curves.at(0), -1.0, 5.0);
    const theory::Peak anodic = theory::FindPeak(curves.at(1), +1.0, 5.0);
    const double theory = theory::NicholsonSeparation(kNicholsonPsi, 1);
    const double measured = anodic.potential - cathodic.potential;
    AddRelative(rows, "CV, psi = 1: rozsunięcie pików (Nicholson)", theory, measured, 2.0, "mV");
}

void IrreversibleSweep(const std::vector<Curve>& curves, std::vector<SelfTestRow>& rows) {
    const theory::Peak p = theory::FindPeak(curves.at(0), -1.0, 10.0);
    AddRelative(rows, "LSV nieodwracalna: prąd piku (0,4958 nFAC)",
                theory::IrreversibleSweepPeak(Ox(), kIrreversibleAlpha, kRate), -p.current, 2.0);
    AddPotential(
        rows, "LSV nieodwracalna: potencjał piku",
        theory::IrreversiblePeakPotential(Ox(), 0.0, kIrreversibleAlpha, kIrreversibleK0, kRate),
        p.potential, 3.0);
}

void DifferentialPulse(const std::vector<Curve>& curves, std::vector<SelfTestRow>& rows) {
    // The peak lies at E½ - dE/2; with E½ = 0 and dE = -50 mV that is +25 mV, the value expected
    // below.
    const theory::Peak p = theory::FindPeak(curves.at(0), -1.0, 3.0);
    AddRelative(rows, "DP dE -50 mV: prąd piku (Parry-Osteryoung)",
                theory::DifferentialPulsePeak(Ox(), -50.0, 20.0, 40.0), -p.current, 1.0);
    AddPotential(rows, "DP dE -50 mV: potencjał piku (E½ - dE/2)", 25.0, p.potential, 1.0);
}

void NormalPulse(const std::vector<Curve>& curves, std::vector<SelfTestRow>& rows) {
    // The mean is taken on the plateau. At -200 mV the Nernst ratio of Ox to Red at the surface is
    // about e^-7.8, or 0.0004, so the current is limited by diffusion well within the 1 % limit.
    AddRelative(rows, "NP: prąd granicznej fali (Cottrell)", theory::CottrellMean(Ox(), 20, 40),
                -theory::MeanCurrentBetween(curves.at(0), -200.0, -300.0), 1.0);
}

void DroppingElectrode(const std::vector<Curve>& curves, std::vector<SelfTestRow>& rows) {
    // With a drop life of 2 s the samples fall in its last 20 ms, hence the window 1980 to 2000
    // ms.
    AddRelative(rows, "DME, kropla 2 s: prąd (Ilkovič z poprawką Kouteckiego)",
                theory::IlkovicMean(Ox(), 2.0, 1980, 2000, true),
                -theory::MeanCurrentBetween(curves.at(0), -200.0, -300.0), 1.0);
}

void Microelectrode(const std::vector<Curve>& curves, std::vector<SelfTestRow>& rows) {
    // Radius in cm, 12.5 µm. The area passed to the theory is that of a hemisphere, 2πr², about
    // 9.8e-6 cm², in place of the default 0.01 cm².
    const double r = 12.5e-4;
    const Curve& c = curves.at(0);
    // In nA: the currents of a microelectrode are a thousand times smaller.
    AddRelative(rows, "Mikroelektroda, skok potencjału: prąd po 5 s",
                1e3 * theory::StaticSphereMean(Ox(2.0 * std::numbers::pi * r * r), r, 4980, 5000),
                -1e3 * c.GetCurrent(c.GetCount() - 1), 1.0, "nA");
}

std::vector<SelfTestCase> MakeCases() {
    std::vector<SelfTestCase> cases;
    cases.push_back({TestCell(), Sweep(7, 300, -300, sweep::Single), family::Linear,
                     &ReversibleSweep, "LSV 100 mV/s"});

    CellConfig quasi = TestCell();
    // Psi is proportional to the rate constant, so dividing the wanted psi by the psi at 1 cm/s
    // gives the constant. If that were 90, psi = 1 would need 1/90, about 0.011 cm/s.
    quasi.couples[0].rateConstant = kNicholsonPsi / theory::NicholsonPsi(Ox(), 1.0, kRate);
    // Nicholson's separations hold for a switch 112.5 mV beyond E½.
    cases.push_back({quasi, Sweep(7, 400, -113, sweep::Cyclic), family::Linear,
                     &QuasiReversibleCycle, "CV, psi = 1"});

    // Slow kinetics push the peak far beyond E°: for these constants the textbook formula puts it
    // near -350 mV. The sweep therefore runs to -1000 mV, as one ending at -300 mV would miss it.
    CellConfig slow = TestCell();
    slow.couples[0].rateConstant = kIrreversibleK0;
    slow.couples[0].transferCoefficient = kIrreversibleAlpha;
    cases.push_back({slow, Sweep(7, 0, -1000, sweep::Single), family::Linear, &IrreversibleSweep,
                     "LSV nieodwracalna"});

    cases.push_back({TestCell(),
                     Pulse(technique::DifferentialPulse, sampling::Double, 150, -100, 1, -50),
                     family::Pulse, &DifferentialPulse, "DP"});
    cases.push_back({TestCell(), Pulse(technique::NormalPulse, sampling::Single, 200, -300, 5, 300),
                     family::Pulse, &NormalPulse, "NP"});

    CellConfig dme = TestCell();
    dme.dropTime = 10000.0;  // every drop is knocked off by the point before it falls
    // Both ends lie on the plateau, so each point measures the same limiting current and the
    // evaluator can average them.
    CurveParams dc = Pulse(technique::Staircase, sampling::Single, -200, -300, 10, 0);
    dc[slot::Electrode] = electrode::Dme;
    dc[slot::DelayTime] = 2000;
    cases.push_back({dme, dc, family::Pulse, &DroppingElectrode, "DME"});

    // Start and end are equal and the step is zero, so the potential stays put and PointCount sets
    // the length. Five points of 1000 ms end at 5 s, which is why the theory averages 4980 to 5000
    // ms and the last point is compared.
    CurveParams step = Pulse(technique::Staircase, sampling::Single, -300, -300, 0, 0);
    step[slot::Electrode] = electrode::StationaryMicro;
    step[slot::CurrentRange] = 3;
    step[slot::PointCount] = 5;
    cases.push_back({TestCell(), step, family::Pulse, &Microelectrode, "Mikroelektroda"});
    return cases;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the reference stays valid;
// SelfTest works on its own copy.
const std::vector<SelfTestCase>& SelfTestCases() {
    static const std::vector<SelfTestCase> cases = MakeCases();
    return cases;
}

}  // namespace quorvel::sim
