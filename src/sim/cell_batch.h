// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The channels of a multi-electrode array step in lockstep at one potential. Each column step
// is a pair of serial recurrences over the grid, where one column alone leaves the core waiting
// on every element; the columns of different channels do not depend on each other, so solving
// them in one interleaved pass keeps several recurrences in flight. Every lane does exactly the
// operations of CellModel::Step in the same order, so the currents are the same to the bit.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/cell_model.h"

namespace quorvel::sim {

class CellBatch {
  public:
    static constexpr int kMaxLanes = 8;

    // Steps every model 1 ms at the potential (mV) and writes their currents (µA) in the same
    // order; currents holds one value per model. Up to kMaxLanes models are solved together
    // when they are in step (the same electrode kind, grid size, couples and pieces of the
    // millisecond); the others are stepped alone.
    void Step(std::span<CellModel* const> models, double potential, std::span<double> currents);

  private:
    using LaneValues = std::array<double, kMaxLanes>;

    // One column's implicit factors in every lane, for one time step and geometry per lane.
    struct Factors {
        std::vector<double> p, w, e;  // node-major: node i of lane l at i * kMaxLanes + l
        LaneValues w0{}, e0{}, den0{}, dt{};
        std::array<uint64_t, kMaxLanes> version{};
        int lanes = 0;  // 0: empty
    };
    // The same species column of the same couple in every lane.
    struct ColumnGroup {
        std::vector<Factors> cache;  // the pieces' few time steps, replaced in turn
        int next = 0;
        int current = 0;        // the factors of the last elimination
        std::vector<double> q;  // node-major like the factors
    };
    struct Lanes {
        std::array<SpeciesColumn*, kMaxLanes> columns{};
        int count = 0;
    };

    static bool InStep(std::span<CellModel* const> models, int pieces);
    void Together(std::span<CellModel* const> models, double potential, int pieces,
                  std::span<double> faradaic);
    void StepCouple(std::span<CellModel* const> models, size_t couple, double potential,
                    const LaneValues& dt, LaneValues& flux);
    // Sizes the groups for the lanes' couples and grid.
    void PrepareGroups(size_t couples, int intervals);
    static const Factors& Factored(ColumnGroup& group, const Lanes& lanes, const LaneValues& dt,
                                   int intervals);
    static std::array<SpeciesColumn*, kMaxLanes> Padded(const Lanes& lanes);
    static void Factor(Factors& f, const Lanes& lanes, const LaneValues& dt, int intervals);
    static void Eliminate(ColumnGroup& group, const Lanes& lanes, const LaneValues& dt,
                          LaneValues& a, LaneValues& b);
    void BackSubstitute(const ColumnGroup& group, const Lanes& lanes, const LaneValues& c0);

    std::vector<ColumnGroup> groups_;  // couple j: Ox at 2j, Red at 2j + 1
    int intervals_ = 0;
    std::vector<int> pieces_;
    std::vector<double> spare_;  // the column of the unused lanes
};

}  // namespace quorvel::sim
