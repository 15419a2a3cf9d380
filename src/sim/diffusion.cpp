// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/diffusion.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace quorvel::sim {

namespace {

// Grids are built on the server's thread and on the tests' threads alike.
std::atomic<uint64_t> lastGridVersion{0};

uint64_t NewGridVersion() {
    return lastGridVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Expansion factor g of the steps h0 g^i so that `intervals` steps cover `length`.
double ExpansionFactor(double length, double firstStep, int intervals) {
    if (firstStep * intervals >= length) return 1.0;
    double lo = 1.0, hi = 2.0;
    auto covered = [&](double g) { return firstStep * (std::pow(g, intervals) - 1.0) / (g - 1.0); };
    while (covered(hi) < length) hi *= 2.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (covered(mid) < length ? lo : hi) = mid;
    }
    return hi;
}

}  // namespace

DiffusionGrid::DiffusionGrid(double radius, double length, double firstStep, int intervals)
    : intervals_(std::max(intervals, 2)),
      version_(NewGridVersion()),
      volume_(intervals_),
      conductance_(intervals_),
      planeConductance_(intervals_),
      face_(intervals_) {
    const double g = ExpansionFactor(length, firstStep, intervals_);
    std::vector<double> x(intervals_ + 1, 0.0), h(intervals_);
    for (int i = 0; i < intervals_; ++i) {
        h[i] = g == 1.0 ? length / intervals_ : firstStep * std::pow(g, i);
        x[i + 1] = x[i] + h[i];
    }
    const bool sphere = radius > 0.0;
    // Per unit electrode area: a hemisphere's shells grow with (r/R)².
    auto shell = [&](double from, double to) {
        if (!sphere) return to - from;
        const double ra = radius + from, rb = radius + to;
        return (rb * rb * rb - ra * ra * ra) / (3.0 * radius * radius);
    };
    auto face = [&](double at) {
        if (!sphere) return 1.0;
        const double r = radius + at;
        return r * r / (radius * radius);
    };
    for (int i = 0; i < intervals_; ++i) {
        const double from = i == 0 ? 0.0 : x[i] - 0.5 * h[i - 1];
        volume_[i] = shell(from, x[i] + 0.5 * h[i]);
        conductance_[i] = face(x[i] + 0.5 * h[i]) / h[i];
        planeConductance_[i] = 1.0 / h[i];
        face_[i] = x[i] + 0.5 * h[i];
    }
}

void DiffusionGrid::SetDropAge(double referenceRadius, double ageSeconds) {
    // r³ = r0³ + 3 R² x for the material coordinate x, so (r/r0)³ = 1 + 3x / (R t).
    const double scale = 3.0 / (referenceRadius * ageSeconds);
    for (int i = 0; i < intervals_; ++i) {
        conductance_[i] = planeConductance_[i] * std::pow(1.0 + scale * face_[i], 4.0 / 3.0);
    }
    version_ = NewGridVersion();
}

SpeciesColumn::SpeciesColumn(const DiffusionGrid& grid, double diffusion, double bulk)
    : grid_(grid),
      diffusion_(diffusion),
      bulk_(bulk),
      c_(grid.Intervals() + 1, bulk),
      p_(grid.Intervals() + 1, 0.0),
      w_(grid.Intervals() + 1, 0.0),
      e_(grid.Intervals() + 1, 0.0),
      q_(grid.Intervals() + 1, bulk) {}

void SpeciesColumn::Reset() {
    std::fill(c_.begin(), c_.end(), bulk_);
}

void SpeciesColumn::Factor(double dt) {
    const int m = grid_.Intervals();
    p_[m] = 0.0;
    for (int i = m - 1; i >= 1; --i) {
        const double a = diffusion_ * grid_.Conductance(i - 1);
        const double e = diffusion_ * grid_.Conductance(i);
        const double v = grid_.Volume(i) / dt;
        const double den = v + a + e - e * p_[i + 1];
        p_[i] = a / den;
        w_[i] = v / den;
        e_[i] = e / den;
    }
    w0_ = grid_.Volume(0) / dt;
    e0_ = diffusion_ * grid_.Conductance(0);
    den0_ = w0_ + e0_ * (1.0 - p_[1]);
    factoredDt_ = dt;
    factoredVersion_ = grid_.Version();
}

void SpeciesColumn::Eliminate(double dt, double& a, double& b) {
    if (dt != factoredDt_ || grid_.Version() != factoredVersion_) Factor(dt);
    const int m = grid_.Intervals();
    q_[m] = bulk_;
    for (int i = m - 1; i >= 1; --i) q_[i] = w_[i] * c_[i] + e_[i] * q_[i + 1];
    a = (w0_ * c_[0] + e0_ * q_[1]) / den0_;
    b = 1.0 / den0_;
}

void SpeciesColumn::BackSubstitute(double c0) {
    const int m = grid_.Intervals();
    c_[0] = c0;
    for (int i = 1; i < m; ++i) c_[i] = p_[i] * c_[i - 1] + q_[i];
}

CoupleSolver::CoupleSolver(const RedoxCouple& couple, const DiffusionGrid& grid,
                           double temperatureC)
    : standardPotential_(couple.standardPotential),
      electrons_(couple.electrons),
      nfOverRt_(couple.electrons * kFaraday / (kGas * (temperatureC + 273.15)) * 1.0e-3),
      reversible_(!std::isfinite(couple.rateConstant)),
      logRate_(reversible_ ? 0.0 : std::log(couple.rateConstant)),
      alpha_(couple.transferCoefficient),
      ox_(grid, couple.diffusionOx, couple.concentrationOx * 1.0e-6),
      red_(grid, couple.diffusionRed, couple.concentrationRed * 1.0e-6),
      equalDiffusion_(couple.diffusionOx == couple.diffusionRed),
      total_((couple.concentrationOx + couple.concentrationRed) * 1.0e-6) {}

void CoupleSolver::Reset() {
    ox_.Reset();
    red_.Reset();
}

double CoupleSolver::LogTheta(double potential) const {
    return std::clamp(nfOverRt_ * (potential - standardPotential_), -700.0, 700.0);
}

// With equal coefficients cOx + cRed stays at its bulk value everywhere, so the surface value of
// Ox follows from the potential alone.
double CoupleSolver::SingleSurface(double logTheta) const {
    return total_ / (1.0 + std::exp(-logTheta));
}

double CoupleSolver::SurfaceFlux(double logTheta, double aOx, double bOx, double aRed,
                                 double bRed) const {
    return reversible_ ? NernstFlux(logTheta, aOx, bOx, aRed, bRed)
                       : KineticFlux(logTheta, aOx, bOx, aRed, bRed);
}

double CoupleSolver::Step(double potential, double dt) {
    const double logTheta = LogTheta(potential);
    double aOx = 0, bOx = 0, aRed = 0, bRed = 0;
    ox_.Eliminate(dt, aOx, bOx);
    if (SingleColumn()) {
        const double surface = SingleSurface(logTheta);
        ox_.BackSubstitute(surface);
        return (aOx - surface) / bOx;
    }
    red_.Eliminate(dt, aRed, bRed);
    const double flux = SurfaceFlux(logTheta, aOx, bOx, aRed, bRed);
    ox_.BackSubstitute(std::max(0.0, aOx - bOx * flux));
    red_.BackSubstitute(std::max(0.0, aRed + bRed * flux));
    return flux;
}

// Nernst: cOx(0) = theta cRed(0) with the columns' c0 = a -/+ b J; written so that theta never
// overflows.
double CoupleSolver::NernstFlux(double logTheta, double aOx, double bOx, double aRed, double bRed) {
    if (logTheta > 0.0) {
        const double inv = std::exp(-logTheta);
        return (aOx * inv - aRed) / (bOx * inv + bRed);
    }
    const double theta = std::exp(logTheta);
    return (aOx - theta * aRed) / (bOx + theta * bRed);
}

// Butler-Volmer: J = kf cOx(0) - kb cRed(0) with kf = k0 exp(-a f eta), kb = k0 exp((1-a) f eta),
// solved together with the columns' c0 = a - b J. Numerator and denominator are divided by the
// larger rate so that neither exponential overflows far from E°.
double CoupleSolver::KineticFlux(double logTheta, double aOx, double bOx, double aRed,
                                 double bRed) const {
    const double logForward = logRate_ - alpha_ * logTheta;
    const double logBackward = logRate_ + (1.0 - alpha_) * logTheta;
    const double logLarger = std::max(logForward, logBackward);
    const double forward = std::exp(logForward - logLarger);
    const double backward = std::exp(logBackward - logLarger);
    const double one = std::exp(std::clamp(-logLarger, -700.0, 700.0));
    return (forward * aOx - backward * aRed) / (one + forward * bOx + backward * bRed);
}

}  // namespace quorvel::sim
