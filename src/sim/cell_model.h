// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One working electrode in the simulated cell: the couples diffusing to it, its area (fixed,
// or growing with a mercury drop), and the charging of its double layer. Time advances in
// steps of 1 ms, the resolution of the analyzer's samples.

#include <cstdint>
#include <memory>
#include <vector>

#include "sim/cell_config.h"
#include "sim/diffusion.h"

namespace quorvel::sim {

enum class ElectrodeKind {
    Stationary,  // a plane of fixed area
    Dropping,    // a mercury drop growing at constant flow, renewed at each drop time
    Cgmde,       // a drop formed by valve openings, then of fixed area until renewed
    Micro,       // a hemisphere of micrometre radius: radial diffusion
    MicroDrop,   // the same, renewed like a CGMDE drop
};

// The electrode kind of a slot::Electrode code (multi-electrode channels are microelectrodes).
ElectrodeKind KindForElectrodeCode(int electrodeCode);

class CellModel {
  public:
    // scale multiplies the radius of a microelectrode (the channels of an array differ).
    CellModel(const CellConfig& cell, ElectrodeKind kind, double scale = 1.0);

    // Advances 1 ms at the applied potential (mV) and returns the mean current of that
    // millisecond in µA (anodic positive): faradaic plus charging.
    double Step(double potential);

    // Step in its phases, for CellBatch, which solves the couples of several electrodes in one
    // pass: BeginStep, then for each piece PreparePiece and the couples' steps with their
    // Contribution, then FinishStep. Called in that order they give Step's numbers exactly.
    struct Piece {
        double dt;        // s, in the columns' time
        double relative;  // dτ/dt of the material coordinates
    };
    // Renews a fallen drop and gives the number of pieces of this millisecond.
    int BeginStep(double potential);
    // Sets the grid to the middle of piece k of n and gives its time step.
    Piece PreparePiece(int k, int pieces);
    // What a couple's flux (mol cm⁻² s⁻¹) over the piece adds to the millisecond's faradaic sum.
    static double Contribution(int electrons, double flux, Piece piece, int pieces) {
        return electrons * flux * piece.relative / pieces;
    }
    // The pieces and the couples of one electrode alone: the faradaic sum of the millisecond.
    double StepPieces(double potential, int pieces);
    // Advances the drop and the double layer; faradaic is the sum of the contributions.
    double FinishStep(double potential, double faradaic);
    std::vector<CoupleSolver>& Couples() { return couples_; }
    int Intervals() const { return grid_->Intervals(); }

    // A new drop: fresh solution at its surface and, for the dropping electrode, zero area.
    // valveMs is the total valve opening that formed a CGMDE drop (0 keeps the cell's area).
    void RenewDrop(double valveMs = 0.0);
    // Convection restores the bulk concentration everywhere (stirring).
    void Stir();

    double Area() const;  // cm², now
    ElectrodeKind Kind() const { return kind_; }
    bool Renewable() const;
    int64_t DropAge() const { return dropAge_; }

  private:
    double RelativeTimeStep(double t1, double t2) const;
    int Substeps(double potential);
    void BuildGrid();

    CellConfig cell_;
    ElectrodeKind kind_;
    double area_ = 0.0;        // fixed area, or the reference area of the growing drop
    double flowFactor_ = 0.0;  // drop area at an age of 1 s, cm²
    double dropRadius_ = 0.0;  // radius of the growing drop at 1 s when it is a sphere, cm
    double microRadius_ = 0.0;
    std::unique_ptr<DiffusionGrid> grid_;
    std::vector<CoupleSolver> couples_;
    int64_t dropAge_ = 0;    // ms
    double layerPotential_;  // potential across the double layer, mV
    double charge_ = 0.0;    // double-layer charge, C
    bool firstStep_ = true;
    bool started_ = false;        // a potential has been applied
    double lastPotential_ = 0.0;  // mV
    double lastChange_ = 0.0;     // mV per ms
    int64_t sinceStep_ = 0;       // ms since the last potential step
};

}  // namespace quorvel::sim
