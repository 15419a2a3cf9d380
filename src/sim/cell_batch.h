// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The channels of a multi-electrode array step in lockstep at one potential. Each column step
// is a pair of serial recurrences over the grid, where one column alone leaves the core waiting
// on every element; the columns of different couples and channels do not depend on each other
// within a piece of the millisecond, so solving them side by side in one pass keeps several
// recurrences in flight. Every column gets exactly the operations of CellModel::Step in the same
// order, so the currents are the same to the bit.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/cell_model.h"

namespace quorvel::sim {

class CellBatch {
  public:
    // Columns solved in one pass: more lanes gain nothing, as their loads and stores then
    // take longer than the recurrences.
    static constexpr int kGroupLanes = 8;

    // Steps every model 1 ms at the potential (mV) and writes their currents (µA) in the same
    // order; currents holds one value per model. The columns of all models are solved together
    // when the models are in step (the same pieces of the millisecond and grid size); otherwise
    // each model is stepped alone.
    void Step(std::span<CellModel* const> models, double potential, std::span<double> currents);

  private:
    using LaneValues = std::array<double, kGroupLanes>;

    // The columns' implicit factors in one group, for one time step and geometry per lane.
    struct Factors {
        std::vector<double> p, w, e;  // node-major: node i of lane l at i * kGroupLanes + l
        LaneValues w0{}, e0{}, den0{}, dt{}, diffusion{};
        std::array<uint64_t, kGroupLanes> version{};
        int lanes = 0;  // 0: empty
    };
    struct ColumnGroup {
        std::vector<Factors> cache;  // the pieces' few time steps, replaced in turn
        int next = 0;
        int current = 0;        // the factors of the last elimination
        std::vector<double> q;  // node-major like the factors
    };
    // One column of the piece: its time step, the elimination's c0 = a - b J and the surface
    // value it is given.
    struct Column {
        SpeciesColumn* column;
        double dt;
        double a = 0.0, b = 0.0, c0 = 0.0;
    };
    // One couple of one model in the piece.
    struct Couple {
        size_t model;
        CoupleSolver* solver;
        double logTheta;
        int red;  // its Red column, -1 for a single-column couple
        double flux = 0.0;
    };

    bool InStep(std::span<CellModel* const> models, int pieces) const;
    void Together(std::span<CellModel* const> models, double potential, int pieces,
                  std::span<double> faradaic);
    void CollectColumns(std::span<CellModel* const> models, double potential,
                        std::span<const CellModel::Piece> pieces);
    void SurfaceValues();
    void EliminateAll(std::vector<Column>& columns, size_t firstGroup);
    void BackSubstituteAll(std::vector<Column>& columns, size_t firstGroup);
    ColumnGroup& Group(size_t index, int intervals);
    static const Factors& Factored(ColumnGroup& group, std::span<const Column> columns, int width);
    static void Factor(Factors& f, std::span<const Column> columns, int width);

    std::vector<ColumnGroup> groups_;  // the Ox columns' groups, then the Red columns'
    int intervals_ = 0;
    std::vector<int> pieces_;
    std::vector<CellModel::Piece> piece_;  // the models' pieces now being solved
    std::vector<Column> ox_, red_;
    std::vector<Couple> couples_;
    std::vector<double> spare_;  // the column that unused lanes write into
};

}  // namespace quorvel::sim
