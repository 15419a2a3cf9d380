// SPDX-License-Identifier: GPL-3.0-or-later
// The cell's diffusion solution under the potential programs of the pulse techniques, against
// the exact superposition of Cottrell responses of a reversible couple at a plane. The programs
// are short pulses on a long history, where the 1 ms time step and the grid near the surface
// show their error first.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "sim/cell_model.h"
#include "sim/theory.h"

namespace quorvel::sim {
namespace {

CellConfig Planar() {
    CellConfig cell = QuietCopy(CellConfig{});
    RedoxCouple ox;
    ox.concentrationOx = 1.0;
    cell.couples.push_back(ox);
    cell.doubleLayerCapacitance = 0.0;
    cell.convectionLayer = 1.0;
    return cell;
}

// A program of holds: the model is stepped through it millisecond by millisecond, the theory
// gets its potential steps, and every sampled hold is one window compared.
class Program {
  public:
    void Hold(double potential, int ms, bool sampled = false) {
        if (steps_.empty() || steps_.back().potential != potential) {
            steps_.push_back({static_cast<double>(now_), potential});
        }
        holds_.push_back({potential, ms, sampled});
        now_ += ms;
    }

    // Window means of the model (reduction positive) and of the theory, in program order.
    void Run(std::vector<double>& model, std::vector<double>& theory) const {
        CellModel cell(Planar(), ElectrodeKind::Stationary);
        const theory::Species ox{1, Planar().electrodeArea, 1.0, 1.0e-5, 25.0};
        int64_t t = 0;
        for (const auto& h : holds_) {
            double sum = 0.0;
            for (int i = 0; i < h.ms; ++i) sum -= cell.Step(h.potential);
            if (h.sampled) {
                model.push_back(sum / h.ms);
                theory.push_back(theory::ReversibleStepMean(ox, 0.0, steps_, static_cast<double>(t),
                                                            static_cast<double>(t + h.ms)));
            }
            t += h.ms;
        }
    }

  private:
    struct HoldSpec {
        double potential;
        int ms;
        bool sampled;
    };
    std::vector<theory::PotentialStep> steps_;
    std::vector<HoldSpec> holds_;
    int64_t now_ = 0;
};

struct Technique {
    const char* name;
    int pulseTime, waitTime;
    // Windows per point; the point's signal is their signed sum (+1, -1 or 0 per window).
    std::vector<double> weights;
    void (*point)(Program& p, double base, int tp, int tw);
};

void NormalPulsePoint(Program& p, double base, int tp, int tw) {
    p.Hold(250.0, 500 - tp - tw);
    p.Hold(base, tw);
    p.Hold(base, tp, true);
}

void DifferentialPulsePoint(Program& p, double base, int tp, int tw) {
    p.Hold(base, 200);
    p.Hold(base, tp, true);
    p.Hold(base - 50.0, tw);
    p.Hold(base - 50.0, tp, true);
}

void SquareWavePoint(Program& p, double base, int tp, int tw) {
    p.Hold(base, tp + tw + tp);
    for (int h = 0; h < 6; ++h) {
        const double e = base + (h % 2 == 0 ? -25.0 : 25.0);
        p.Hold(e, tw);
        p.Hold(e, tp, true);
    }
}

TEST(StepFidelity, PulseProgramsFollowSuperposedCottrell) {
    const std::vector<double> dp = {-1.0, 1.0};
    const std::vector<double> sqw = {1, -1, 1, -1, 1, -1};
    const Technique cases[] = {
        {"NP tp 5 tw 5", 5, 5, {1.0}, &NormalPulsePoint},
        {"NP tp 20 tw 20", 20, 20, {1.0}, &NormalPulsePoint},
        {"DP tp 5 tw 5", 5, 5, dp, &DifferentialPulsePoint},
        {"DP tp 20 tw 20", 20, 20, dp, &DifferentialPulsePoint},
        {"SQW tp 2 tw 3", 2, 3, sqw, &SquareWavePoint},
        {"SQW tp 5 tw 5", 5, 5, sqw, &SquareWavePoint},
        {"SQW tp 10 tw 10", 10, 10, sqw, &SquareWavePoint},
    };
    for (const Technique& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        program.Hold(250.0, 1000);
        for (double base = 200.0; base >= -200.0; base -= 5.0) {
            c.point(program, base, c.pulseTime, c.waitTime);
        }
        std::vector<double> model, theory;
        program.Run(model, theory);
        const size_t per = c.weights.size();
        ASSERT_EQ(model.size() % per, 0u);
        double peakModel = 0.0, peakTheory = 0.0, worst = 0.0;
        std::vector<double> signalTheory, signalModel;
        for (size_t i = 0; i < model.size(); i += per) {
            double m = 0.0, t = 0.0;
            for (size_t k = 0; k < per; ++k) {
                m += c.weights[k] * model[i + k];
                t += c.weights[k] * theory[i + k];
            }
            signalModel.push_back(m);
            signalTheory.push_back(t);
            peakModel = std::max(peakModel, m);
            peakTheory = std::max(peakTheory, t);
        }
        for (size_t i = 0; i < signalModel.size(); ++i) {
            worst = std::max(worst, std::abs(signalModel[i] - signalTheory[i]) / peakTheory);
        }
        const double deviation = peakModel / peakTheory - 1.0;
        std::printf("  %-20s peak %+.2f %%, worst point %.2f %% of the peak\n", c.name,
                    100.0 * deviation, 100.0 * worst);
        EXPECT_NEAR(deviation, 0.0, 0.01);
        EXPECT_LT(worst, 0.01);
    }
}

// A CGMDE drop formed by longer valve openings is a larger sphere, and its current after a
// step follows that sphere's own radius.
TEST(StepFidelity, ResizedStaticDropIsItsOwnSphere) {
    for (const double valveMs : {25.0, 200.0}) {
        SCOPED_TRACE(valveMs);
        CellModel drop(Planar(), ElectrodeKind::Cgmde);
        drop.RenewDrop(valveMs);
        const double area = Planar().cgmdeArea * std::pow(valveMs / 50.0, 2.0 / 3.0);
        ASSERT_NEAR(drop.Area(), area, 1e-12);
        const double radius = std::sqrt(area / (4.0 * std::numbers::pi));
        const theory::Species ox{1, area, 1.0, 1.0e-5, 25.0};
        double sum = 0.0;
        for (int ms = 0; ms < 2000; ++ms) {
            const double i = -drop.Step(-300.0);
            if (ms >= 1980) sum += i;
        }
        EXPECT_NEAR(sum / 20.0 / theory::StaticSphereMean(ox, radius, 1980, 2000), 1.0, 0.01);
    }
}

}  // namespace
}  // namespace quorvel::sim
