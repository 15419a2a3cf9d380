// SPDX-License-Identifier: GPL-3.0-or-later
// Channels stepped together give the currents of each channel stepped alone, to the bit: the
// batched solve is a speed-up, never another result. The runs cross what the solve depends on:
// potential steps (the graded pieces), couples of every kind, renewals and stirring of all the
// channels or of one, drops whose grids change every piece, and channels that are not in step
// and must be solved alone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sim/cell_batch.h"
#include "sim/cell_model.h"

namespace quorvel::sim {
namespace {

// Reversible with equal coefficients (one column), reversible with unequal ones (two columns
// through Nernst) and a slow couple with unequal coefficients (Butler-Volmer), two electrons
// on the last.
CellConfig ThreeCouples() {
    CellConfig cell = QuietCopy(CellConfig{});
    cell.couples.push_back({"A", -150.0, 1, 7.0e-6, 7.0e-6, 0.5, 0.0});
    cell.couples.push_back({"B", 0.0, 1, 9.0e-6, 5.0e-6, 0.0, 0.4});
    cell.couples.push_back({"C", 120.0, 2, 6.0e-6, 8.0e-6, 0.3, 0.1, 2.0e-3, 0.4});
    cell.channelScale = {1.0, 0.5, 2.0, 1.5, 0.8, 3.0, 1.2, 0.7};
    return cell;
}

enum class Event { Stir, Renew, RenewValve };

struct Action {
    int ms;
    int lane;  // -1: every lane
    Event event;
};

struct Case {
    const char* name;
    std::vector<ElectrodeKind> kinds;  // one per channel
    std::vector<Action> actions;
    int ms;
};

// Staircase steps every 25 ms with a pulse on each tread, then a ramp, then jumps far past E°
// where the exponentials clamp.
double Potential(int t) {
    if (t < 1200) return -400.0 + 10.0 * (t / 25) + ((t % 25) >= 15 ? 50.0 : 0.0);
    if (t < 1800) return -200.0 + 0.5 * (t - 1200);
    return (t / 40) % 2 == 0 ? -20000.0 : 20000.0;
}

std::vector<std::unique_ptr<CellModel>> Models(const CellConfig& cell, const Case& c) {
    std::vector<std::unique_ptr<CellModel>> models;
    for (size_t l = 0; l < c.kinds.size(); ++l) {
        models.push_back(std::make_unique<CellModel>(cell, c.kinds[l], cell.channelScale[l % 8]));
    }
    return models;
}

void Apply(std::vector<std::unique_ptr<CellModel>>& models, const Case& c, int t) {
    for (const Action& a : c.actions) {
        if (a.ms != t) continue;
        for (size_t l = 0; l < models.size(); ++l) {
            if (a.lane >= 0 && static_cast<size_t>(a.lane) != l) continue;
            if (a.event == Event::Stir) models[l]->Stir();
            if (a.event == Event::Renew) models[l]->RenewDrop();
            if (a.event == Event::RenewValve) models[l]->RenewDrop(30.0 + 10.0 * l);
        }
    }
}

TEST(CellBatch, GivesTheCurrentsOfEachChannelSteppedAlone) {
    using K = ElectrodeKind;
    const std::vector<K> eightMicro(8, K::Micro);
    const Case cases[] = {
        {"eight microelectrodes of different radii, stirred",
         eightMicro,
         {{700, -1, Event::Stir}},
         2200},
        {"ten channels: a group of eight and one of two",
         std::vector<K>(10, K::Micro),
         {{500, -1, Event::Stir}},
         1400},
        {"three renewable microelectrodes, one renewed alone",
         std::vector<K>(3, K::MicroDrop),
         {{300, -1, Event::Renew}, {610, 1, Event::Renew}, {900, 2, Event::Stir}},
         1500},
        {"dropping electrodes: a new grid every piece, natural drop fall",
         std::vector<K>(4, K::Dropping),
         {{1000, -1, Event::Renew}},
         3400},
        {"static drops resized by the valve",
         std::vector<K>(5, K::Cgmde),
         {{400, -1, Event::RenewValve}, {1300, 3, Event::RenewValve}},
         2000},
        {"one channel: its couples side by side", {K::Micro}, {{800, -1, Event::Stir}}, 1500},
        // The dropping electrode's fallen drops and the stirred channel take other pieces than
        // the rest for a few milliseconds.
        {"kinds mixed, out of step after each drop and the stirring of one",
         {K::Micro, K::Stationary, K::Dropping, K::Micro},
         {{800, 3, Event::Stir}},
         3400},
    };
    CellConfig cell = ThreeCouples();
    cell.dropTime = 1500.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto alone = Models(cell, c);
        auto together = Models(cell, c);
        std::vector<CellModel*> lanes;
        for (auto& m : together) lanes.push_back(m.get());
        std::vector<double> currents(lanes.size());
        CellBatch batch;
        int differ = 0;
        double sum = 0.0;
        for (int t = 0; t < c.ms; ++t) {
            Apply(alone, c, t);
            Apply(together, c, t);
            batch.Step(lanes, Potential(t), currents);
            for (size_t l = 0; l < lanes.size(); ++l) {
                const double expected = alone[l]->Step(Potential(t));
                sum += std::abs(expected);
                if (expected == currents[l]) continue;
                if (++differ <= 3) {
                    ADD_FAILURE() << "ms " << t << ", channel " << l << ": alone " << expected
                                  << ", together " << currents[l];
                }
            }
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(sum, 0.0);  // the cell did pass a current
    }
}

}  // namespace
}  // namespace quorvel::sim
