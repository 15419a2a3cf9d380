// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/theory.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "sim/diffusion.h"

namespace quorvel::sim::theory {

namespace {

// Computes reference currents, potentials and peak separations from closed formulas, and reads the
// matching quantities from measured curves. The current formulas share ChargeDensity for the nFC
// factor and mostly NfOverRt for the potential scale; the averaged ones build on the mean of
// t^-1/2 or on 1 ms samples. Times enter in ms and are converted to seconds inside, potentials are
// in mV and sweep rates in V/s. The functions hold no state, so they can be called in any order.
constexpr double kMercuryDensity = 13.53;  // g/cm³

// nFC in C/cm³ (the concentration is given in mM = µmol/cm³), times 1e6 for µA.
double ChargeDensity(const Species& s) {
    return s.electrons * kFaraday * s.concentration * 1.0e-6 * 1.0e6;
}

// Mean of t^-1/2 over [t1, t2] ms, in s^-1/2.
double MeanInverseRoot(double t1Ms, double t2Ms) {
    // The integral of t^-1/2 is 2√t, so t1 = 0 still gives a finite mean, but t2 must exceed t1.
    // For 10 to 40 ms: 2 (0.2 - 0.1) / 0.03 = 6.67.
    const double t1 = t1Ms * 1e-3, t2 = t2Ms * 1e-3;
    return 2.0 * (std::sqrt(t2) - std::sqrt(t1)) / (t2 - t1);
}

// Mean of f over [t1, t2] ms by the midpoint rule on 1 ms pieces (the analyzer's samples).
template <typename F>
double MeanOverSamples(double t1Ms, double t2Ms, F f) {
    double sum = 0.0;
    int n = 0;
    // Samples sit at the middle of each millisecond: a window of 10 to 13 ms reads 10.5, 11.5 and
    // 12.5. f receives seconds.
    for (double t = t1Ms + 0.5; t < t2Ms; t += 1.0, ++n) sum += f(t * 1e-3);
    return n > 0 ? sum / n : 0.0;
}

}  // namespace

double NfOverRt(int electrons, double temperatureC) {
    // About 38.9 per volt for one electron at 25 °C.
    return electrons * kFaraday / (kGas * (temperatureC + 273.15));
}

double ReversibleSweepPeak(const Species& s, double rate) {
    // The electron count enters both the charge and the root, so the peak grows with n^1.5. The
    // default species at 0.1 V/s gives about 2.69 µA.
    return 0.4463 * ChargeDensity(s) * s.area *
           std::sqrt(NfOverRt(s.electrons, s.temperature) * rate * s.diffusion);
}

double IrreversibleSweepPeak(const Species& s, double alpha, double rate) {
    return 0.4958 * ChargeDensity(s) * s.area *
           std::sqrt(alpha * NfOverRt(s.electrons, s.temperature) * rate * s.diffusion);
}

double IrreversiblePeakPotential(const Species& s, double e0, double alpha, double k0,
                                 double rate) {
    const double f = alpha * NfOverRt(s.electrons, s.temperature);
    // f is in 1/V, so 1e3 / f is in mV. With alpha 0.5, n = 1 and 25 °C, a k0 ten times smaller
    // moves the peak about 118 mV more negative.
    return e0 - 1.0e3 / f *
                    (0.780 + std::log(std::sqrt(s.diffusion) / k0) + std::log(std::sqrt(f * rate)));
}

double NicholsonPsi(const Species& s, double k0, double rate) {
    return k0 /
           std::sqrt(std::numbers::pi * s.diffusion * NfOverRt(s.electrons, s.temperature) * rate);
}

double NicholsonSeparation(double psi, int electrons) {
    struct Point {
        double psi, separation;  // mV for n = 1
    };
    static constexpr Point kTable[] = {
        {0.10, 212.0}, {0.25, 141.0}, {0.35, 121.0}, {0.50, 105.0}, {0.75, 92.0},
        {1.0, 84.0},   {2.0, 72.0},   {3.0, 68.0},   {4.0, 66.0},   {5.0, 65.0},
        {6.0, 64.0},   {7.0, 63.0},   {20.0, 61.0},
    };
    // Values outside the table take its end points, 212 mV and 61 mV for n = 1; this also keeps
    // the logarithm below away from zero or negative psi.
    const double p = std::clamp(psi, kTable[0].psi, std::prev(std::end(kTable))->psi);
    for (size_t i = 1; i < std::size(kTable); ++i) {
        if (p > kTable[i].psi) continue;
        const Point& a = kTable[i - 1];
        const Point& b = kTable[i];
        // For psi 1.5, between 1.0 and 2.0, w = ln 1.5 / ln 2 = 0.585, giving 84 - 0.585 * 12 = 77
        // mV.
        const double w = std::log(p / a.psi) / std::log(b.psi / a.psi);
        return (a.separation + w * (b.separation - a.separation)) / electrons;
    }
    return kTable[0].separation / electrons;
}

double CottrellMean(const Species& s, double t1Ms, double t2Ms) {
    return ChargeDensity(s) * s.area * std::sqrt(s.diffusion / std::numbers::pi) *
           MeanInverseRoot(t1Ms, t2Ms);
}

double DifferentialPulsePeak(const Species& s, double amplitudeMv, double t1Ms, double t2Ms) {
    // Only the size of the amplitude counts, not its direction. For 50 mV, n = 1 and 25 °C, sigma
    // is about 2.65, so the peak reaches 0.45 of the Cottrell current.
    const double sigma =
        std::exp(NfOverRt(s.electrons, s.temperature) * std::abs(amplitudeMv) * 1e-3 / 2.0);
    return CottrellMean(s, t1Ms, t2Ms) * (sigma - 1.0) / (sigma + 1.0);
}

double ReversibleStepMean(const Species& s, double e0, const std::vector<PotentialStep>& program,
                          double t1Ms, double t2Ms) {
    const double f = NfOverRt(s.electrons, s.temperature) * 1e-3;  // 1/mV
    double before = 1.0;  // surface concentration of Ox over its bulk value
    double sum = 0.0;
    for (const PotentialStep& step : program) {
        // Relies on the program being sorted by startMs: the first step at or after the window's
        // end stops the sum.
        if (step.startMs >= t2Ms) break;
        // Nernst ratio: near 0 well negative of e0, where Ox is used up, 0.5 at e0 and near 1 well
        // positive of it.
        const double surface = 1.0 / (1.0 + std::exp(-f * (step.potential - e0)));
        // A step inside the window counts only from its own start, while the divisor stays the
        // whole window. For a window of 10 to 40 ms and a step at 20 ms, a = 0 and b = 0.02 s.
        const double a = std::max(0.0, t1Ms - step.startMs) * 1e-3;
        const double b = (t2Ms - step.startMs) * 1e-3;
        // Mean of (t - t_j)^-1/2 over the part of the window after the step.
        sum += (before - surface) * 2.0 * (std::sqrt(b) - std::sqrt(a)) / ((t2Ms - t1Ms) * 1e-3);
        // Each step contributes only its change in surface concentration, so repeating a potential
        // adds nothing and stepping back positive subtracts current.
        before = surface;
    }
    return ChargeDensity(s) * s.area * std::sqrt(s.diffusion / std::numbers::pi) * sum;
}

double StaticSphereMean(const Species& s, double radius, double t1Ms, double t2Ms) {
    return CottrellMean(s, t1Ms, t2Ms) + ChargeDensity(s) * s.area * s.diffusion / radius;
}

double DropArea(double flowMgPerS, double ageS) {
    // A sphere of volume V has the area (4π)^(1/3) (3V)^(2/3), with V the mercury mass over its
    // density. At 1 mg/s and 1 s this gives about 0.0085 cm².
    return std::cbrt(4.0 * std::numbers::pi) *
           std::pow(3.0 * flowMgPerS * 1e-3 * ageS / kMercuryDensity, 2.0 / 3.0);
}

double IlkovicMean(const Species& s, double flowMgPerS, double t1Ms, double t2Ms, bool sphericity) {
    return MeanOverSamples(t1Ms, t2Ms, [&](double t) {
        // The area follows the drop's age at each sample; s.area is not used.
        const double plane = ChargeDensity(s) * DropArea(flowMgPerS, t) *
                             std::sqrt(7.0 * s.diffusion / (3.0 * std::numbers::pi * t));
        if (!sphericity) return plane;
        const double xi = std::sqrt(s.diffusion) * std::pow(t, 1.0 / 6.0) / std::cbrt(flowMgPerS);
        return plane * (1.0 + xi * (39.0 + xi * (150.0 + xi * 1000.0)));
    });
}

Peak FindPeak(const Curve& c, double sign, double window) {
    Peak p;
    for (int i = 0; i < c.GetCount(); ++i) {
        // The strict comparison keeps the first of equal extremes; an empty curve leaves index at
        // -1.
        if (p.index < 0 || sign * c.GetCurrent(i) > sign * p.current) {
            p.index = i;
            p.current = c.GetCurrent(i);
        }
    }
    if (p.index < 0) return p;
    const double e0 = c.GetPotential(p.index);
    p.potential = e0;
    double s[5] = {}, t[3] = {};  // sums of x^k and of y x^k
    for (int i = 0; i < c.GetCount(); ++i) {
        // Measuring x from the extreme point keeps the power sums small and makes the fitted
        // vertex an offset from e0.
        const double x = c.GetPotential(i) - e0;
        if (std::abs(x) > window) continue;
        const double y = c.GetCurrent(i);
        for (int k = 0; k < 5; ++k) s[k] += std::pow(x, k);
        for (int k = 0; k < 3; ++k) t[k] += y * std::pow(x, k);
    }
    // A parabola needs three points; with fewer, the raw extreme's potential stands.
    if (s[0] < 3) return p;
    // Normal equations of y = a + b x + c x², solved by Cramer's rule.
    const auto det3 = [](double a, double b, double c, double d, double e, double f, double g,
                         double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det3(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
    if (d == 0.0) return p;
    const double b = det3(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d;
    const double cc = det3(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d;
    // Only the potential is refined; current stays that of the measured point. Currents 8, 10, 9
    // at x = -10, 0, 10 give b = 0.05 and cc = -0.015, a shift of +1.67 mV.
    if (cc != 0.0) p.potential = e0 - b / (2.0 * cc);
    return p;
}

double MeanCurrentBetween(const Curve& c, double from, double to) {
    const double lo = std::min(from, to), hi = std::max(from, to);
    double sum = 0.0;
    int n = 0;
    for (int i = 0; i < c.GetCount(); ++i) {
        const double e = c.GetPotential(i);
        // Points exactly on either limit are included.
        if (e < lo || e > hi) continue;
        sum += c.GetCurrent(i);
        ++n;
    }
    return n > 0 ? sum / n : 0.0;
}

}  // namespace quorvel::sim::theory
