// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/cell_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/curve_params.h"

namespace quorvel::sim {

namespace {

constexpr double kStep = 1.0e-3;           // s
constexpr double kMercuryDensity = 13.53;  // g/cm³
constexpr int kIntervals = 40;
// Graded time steps after a potential step: kGrade / (age + 1) pieces in the millisecond at
// age ms, at most kMaxSubsteps; changes of the change per millisecond above the threshold (mV)
// count as a step.
constexpr int64_t kGrade = 8;
constexpr int64_t kMaxSubsteps = 8;
constexpr double kStepThreshold = 2.0;
// Drops live in their material coordinates, where a growing drop looks like a plane; this
// depth covers the diffusion layer of drops living up to about a minute.
constexpr double kDropDomain = 1.0;  // cm
// exp(-x) rounds to zero for any x beyond this (the smallest double is about exp(-744.4)).
constexpr double kNoRemainder = 750.0;

double Pow73(double t) {
    return std::pow(t, 7.0 / 3.0);
}

}  // namespace

ElectrodeKind KindForElectrodeCode(int electrodeCode) {
    switch (electrodeCode) {
        case electrode::Dme:
            return ElectrodeKind::Dropping;
        case electrode::Cgmde:
            return ElectrodeKind::Cgmde;
        case electrode::Microelectrode:
        case electrode::StationaryMicro:
        case electrode::MultiElectrode:
            return ElectrodeKind::Micro;
        case electrode::CgmdeMicro:
            return ElectrodeKind::MicroDrop;
        default:
            return ElectrodeKind::Stationary;
    }
}

CellModel::CellModel(const CellConfig& cell, ElectrodeKind kind, double scale)
    : cell_(cell), kind_(kind), layerPotential_(cell.zeroChargePotential) {
    switch (kind) {
        case ElectrodeKind::Stationary:
            area_ = cell.electrodeArea;
            break;
        case ElectrodeKind::Cgmde:
            area_ = cell.cgmdeArea;
            break;
        case ElectrodeKind::Dropping:
            flowFactor_ = std::cbrt(4.0 * std::numbers::pi) *
                          std::pow(3.0 * cell.mercuryFlow * 1.0e-3 / kMercuryDensity, 2.0 / 3.0);
            area_ = flowFactor_;
            if (cell.dropSphericity != 0) dropRadius_ = std::sqrt(area_ / (4.0 * std::numbers::pi));
            break;
        case ElectrodeKind::Micro:
        case ElectrodeKind::MicroDrop:
            microRadius_ = cell.microRadius * 1.0e-4 * scale;
            area_ = 2.0 * std::numbers::pi * microRadius_ * microRadius_;
            break;
    }
    BuildGrid();
}

// The grid and the couples on it, for the electrode's present geometry.
void CellModel::BuildGrid() {
    double minDiffusion = 1.0e-5;
    for (const RedoxCouple& c : cell_.couples) {
        minDiffusion = std::min({minDiffusion, c.diffusionOx, c.diffusionRed});
    }
    // The first step resolves a fraction of the distance diffused in one millisecond.
    double firstStep = 0.2 * std::sqrt(minDiffusion * kStep);
    double radius = 0.0;
    double length = cell_.convectionLayer;
    if (kind_ == ElectrodeKind::Dropping) length = std::max(length, kDropDomain);
    if (kind_ == ElectrodeKind::Cgmde && cell_.dropSphericity != 0) {
        // A static drop: a whole sphere, whose per-area geometry is the hemisphere's.
        radius = std::sqrt(area_ / (4.0 * std::numbers::pi));
    }
    if (microRadius_ > 0.0) {
        radius = microRadius_;
        firstStep = std::min(firstStep, radius / 20.0);
    }
    couples_.clear();
    grid_ = std::make_unique<DiffusionGrid>(radius, length, firstStep, kIntervals);
    couples_.reserve(cell_.couples.size());
    for (const RedoxCouple& c : cell_.couples) couples_.emplace_back(c, *grid_, cell_.temperature);
}

bool CellModel::Renewable() const {
    return kind_ == ElectrodeKind::Dropping || kind_ == ElectrodeKind::Cgmde ||
           kind_ == ElectrodeKind::MicroDrop;
}

double CellModel::Area() const {
    if (kind_ != ElectrodeKind::Dropping) return area_;
    return flowFactor_ * std::pow(dropAge_ * kStep, 2.0 / 3.0);
}

void CellModel::RenewDrop(double valveMs) {
    if (!Renewable()) return;
    for (CoupleSolver& c : couples_) c.Reset();
    dropAge_ = 0;
    charge_ = 0.0;
    if (kind_ == ElectrodeKind::Cgmde && valveMs > 0.0) {
        // The drop's volume follows the valve's opening time; its area goes with volume^(2/3).
        const double area = cell_.cgmdeArea * std::pow(valveMs / 50.0, 2.0 / 3.0);
        const bool resized = area != area_;
        area_ = area;
        if (resized && cell_.dropSphericity != 0) BuildGrid();  // another sphere's radius
    }
}

void CellModel::Stir() {
    for (CoupleSolver& c : couples_) c.Reset();
    sinceStep_ = 0;  // the bulk solution meets the electrode's potential anew
}

// dτ/dt of the material coordinates from age t1 to t2 (s): (A/A_ref)² averaged.
double CellModel::RelativeTimeStep(double t1, double t2) const {
    if (kind_ != ElectrodeKind::Dropping) return 1.0;
    return 3.0 / 7.0 * (Pow73(t2) - Pow73(t1)) / (t2 - t1);
}

// Pieces of the next millisecond. Right after a potential step (or a new drop) the current
// falls as t^-1/2, where one implicit step per millisecond overestimates it by several per cent
// within the first milliseconds; steps graded with the time since the step keep the error of
// short pulses below a few tenths of a per cent. A ramp (the same change every millisecond)
// is no step.
int CellModel::Substeps(double potential) {
    const double change = started_ ? potential - lastPotential_ : 0.0;
    if (!started_ || std::abs(change - lastChange_) > kStepThreshold) sinceStep_ = 0;
    started_ = true;
    lastChange_ = change;
    lastPotential_ = potential;
    const int64_t age = sinceStep_++;
    if (age >= kGrade) return 1;
    return static_cast<int>(std::min<int64_t>(kMaxSubsteps, (kGrade + age) / (age + 1)));
}

double CellModel::Step(double potential) {
    const int pieces = BeginStep(potential);
    return FinishStep(potential, StepPieces(potential, pieces));
}

double CellModel::StepPieces(double potential, int pieces) {
    double faradaic = 0.0;  // mol/s of electrons, reduction positive, mean over the millisecond
    for (int k = 0; k < pieces; ++k) {
        const Piece piece = PreparePiece(k, pieces);
        for (CoupleSolver& c : couples_) {
            faradaic += Contribution(c.Electrons(), c.Step(potential, piece.dt), piece, pieces);
        }
    }
    return faradaic;
}

int CellModel::BeginStep(double potential) {
    if (kind_ == ElectrodeKind::Dropping && dropAge_ >= static_cast<int64_t>(cell_.dropTime)) {
        RenewDrop();
    }
    if (dropAge_ == 0) sinceStep_ = 0;  // a new drop meets fresh solution
    return Substeps(potential);
}

// The same piece every millisecond keeps the columns' factorisation cached.
CellModel::Piece CellModel::PreparePiece(int k, int pieces) {
    const double piece = kStep / pieces;
    const double t1 = (static_cast<double>(dropAge_) + k * (1.0 / pieces)) * kStep;
    const double relative = RelativeTimeStep(t1, t1 + piece);
    if (dropRadius_ > 0.0) grid_->SetDropAge(dropRadius_, t1 + 0.5 * piece);
    return {piece * relative, relative};
}

double CellModel::FinishStep(double potential, double faradaic) {
    faradaic *= area_;
    ++dropAge_;

    // The double layer charges through the uncompensated resistance towards the applied
    // potential; its charge also grows with the area of a growing drop.
    const double area = Area();
    const double capacitance = cell_.doubleLayerCapacitance * 1.0e-6 * area;  // F
    const double tau = cell_.uncompensatedResistance * capacitance;           // s
    if (firstStep_) {
        // The cell was connected long ago: the layer starts charged to the first potential.
        layerPotential_ = potential;
        charge_ = capacitance * (potential - cell_.zeroChargePotential) * 1.0e-3;
        firstStep_ = false;
    } else if (tau <= 0.0) {
        layerPotential_ = potential;
    } else {
        // A microelectrode's layer settles within nanoseconds; its factor is zero, which the
        // exponential would only reach through the slow path of an underflow.
        const double decay = kStep / tau;
        const double remaining = decay > kNoRemainder ? 0.0 : std::exp(-decay);
        layerPotential_ = potential + (layerPotential_ - potential) * remaining;
    }
    const double charge = capacitance * (layerPotential_ - cell_.zeroChargePotential) * 1.0e-3;
    const double charging = (charge - charge_) / kStep;  // A
    charge_ = charge;
    return (charging - kFaraday * faradaic) * 1.0e6;
}

}  // namespace quorvel::sim
