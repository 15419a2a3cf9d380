// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The closed-form results of electroanalytical theory that the simulated cell must reproduce,
// and the reading of peaks and plateaus from measured curves. The fidelity tests and the
// program's self-test compare against the same expressions.

#include <vector>

#include "core/curve.h"

namespace quorvel::sim::theory {

// One electroactive species diffusing to the electrode. Currents come out in µA.
struct Species {
    int electrons = 1;           // n
    double area = 0.01;          // cm²
    double concentration = 1.0;  // mM
    double diffusion = 1.0e-5;   // cm²/s
    double temperature = 25.0;   // °C
};

// nF/RT in 1/V.
double NfOverRt(int electrons, double temperatureC);

// Reversible linear-sweep peak (Randles–Ševčík): 0.4463 nFAC √(nFDv/RT); rate in V/s.
double ReversibleSweepPeak(const Species& s, double rate);
// Totally irreversible linear-sweep peak: 0.4958 nFAC √(αnFDv/RT).
double IrreversibleSweepPeak(const Species& s, double alpha, double rate);
// Its potential, mV: E° − (RT/αnF) [0.780 + ln(√D / k0) + ln √(αnFv/RT)].
double IrreversiblePeakPotential(const Species& s, double e0, double alpha, double k0, double rate);

// Nicholson's kinetic parameter ψ = k0 / √(πDnFv/RT) for equal diffusion coefficients.
double NicholsonPsi(const Species& s, double k0, double rate);
// Nicholson's cyclic peak separation ΔEp (mV) for ψ in 0.1 … 20, interpolated in log ψ
// between the points of his table (α = 0.5, 25 °C), scaled by 1/n.
double NicholsonSeparation(double psi, int electrons);

// Cottrell current averaged over [t1, t2] ms after a potential step to the plateau.
double CottrellMean(const Species& s, double t1Ms, double t2Ms);
// Reversible differential-pulse peak (Parry–Osteryoung) for pulse amplitude dE (mV), averaged
// over [t1, t2] ms after the pulse began.
double DifferentialPulsePeak(const Species& s, double amplitudeMv, double t1Ms, double t2Ms);
// Diffusion-limited current at a static sphere of radius r (cm) averaged over [t1, t2] ms:
// nFAC (√(D/πt) + D/r).
double StaticSphereMean(const Species& s, double radius, double t1Ms, double t2Ms);

// The potential held from startMs on; a program of such steps begins at 0 ms with the bulk
// solution everywhere.
struct PotentialStep {
    double startMs;
    double potential;  // mV
};
// Reduction current of a reversible couple (Ox only in the bulk, equal diffusion coefficients)
// at a plane under a program of potential steps, averaged over [t1, t2] ms: Cottrell's responses
// to the steps of the Nernstian surface concentration, superposed.
double ReversibleStepMean(const Species& s, double e0, const std::vector<PotentialStep>& program,
                          double t1Ms, double t2Ms);

// Area of a mercury drop growing at flow m (mg/s) at age t (s), cm².
double DropArea(double flowMgPerS, double ageS);
// Instantaneous Ilkovič current at a drop of age t (s), averaged over [t1, t2] ms of drop age;
// with sphericity Koutecký's series 1 + 39 ξ + 150 ξ² + 1000 ξ³, ξ = D^½ t^⅙ m^−⅓ (D in cm²/s,
// t in s, m in mg/s), multiplies the expanding-plane result.
double IlkovicMean(const Species& s, double flowMgPerS, double t1Ms, double t2Ms, bool sphericity);

// The extreme of a curve's currents (the minimum for sign < 0), its potential refined by a
// least-squares parabola over the points within window mV of the extreme point.
struct Peak {
    int index = -1;
    double potential = 0.0;  // mV
    double current = 0.0;    // µA
};
Peak FindPeak(const Curve& c, double sign, double window);

// Mean current of the points whose potential lies in [from, to] mV (either order); 0 when none.
double MeanCurrentBetween(const Curve& c, double from, double to);

}  // namespace quorvel::sim::theory
