// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "analyzer/parameter_set.h"
#include "analyzer/pulse_timing.h"

namespace quorvel {
namespace {

// Checks the phase table and the timing and potential values computed for a pulse measurement. The
// builder starts from the default pulse set, and its setters all go through Put, which writes one
// slot and returns the same object, so a row can chain changes and take the finished set from p.
// Tests pass that set to PhaseTable or ComputePulseTiming. The latter also takes a memory object
// that carries the first delay and E3 from one start to the next, so the order of calls affects
// results.
struct SetBuilder {
    CurveParams p = DefaultPulseSet();
    SetBuilder& Tech(int t) { return Put(slot::Technique, t); }
    SetBuilder& Polarographic() { return Put(slot::MeasurementMode, mode::Polarographic); }
    SetBuilder& Double() { return Put(slot::Sampling, sampling::Double); }
    SetBuilder& Times(int tp, int tw, int td) {
        return Put(slot::PulseTime, tp).Put(slot::WaitTime, tw).Put(slot::DelayTime, td);
    }
    SetBuilder& Put(int s, int v) {
        p[s] = v;
        return *this;
    }
};

// Strips the -1 padding from the end only. A -1 in first place is a real entry meaning there is no
// first step, so removing each -1 would hide the difference between the branches.
std::vector<int> Used(const std::array<int16_t, protocol::kPhaseCount>& t) {
    std::vector<int> v(t.begin(), t.end());
    while (!v.empty() && v.back() == -1) v.pop_back();
    return v;
}

TEST(PhaseTable, FollowsTheStepRulesForEveryBranch) {
    struct Case {
        const char* name;
        CurveParams p;
        std::vector<int> expected;
    };
    // The first entry is 1 only in voltammetric rows with a non-zero td outside the CGMDE i-t
    // mode. The polarographic rows also branch on the rest time, which is why td is chosen to hit
    // zero: 20 - 20 - 0 for a single pulse, and 100 - 5 * 20 for square wave.
    const Case cases[] = {
        {"staircase voltammetric single tw=20 td=500",
         SetBuilder().Times(20, 20, 500).p,
         {1, 0, 5, 2, 8, 9, 2, 8, 10}},
        {"voltammetric single tw=0", SetBuilder().Times(20, 0, 500).p, {1, 0, 6, 2, 8, 10}},
        {"voltammetric double tw=0",
         SetBuilder().Double().Times(20, 0, 500).p,
         {1, 0, 6, 9, 7, 10}},
        {"voltammetric double tw=20",
         SetBuilder().Double().Times(20, 20, 500).p,
         {1, 0, 5, 2, 8, 9, 4, 2, 8, 10}},
        {"voltammetric td=0", SetBuilder().Times(20, 20, 0).p, {-1, 0, 5, 2, 8, 9, 2, 8, 10}},
        {"polarographic single tw=0 tr=0",
         SetBuilder().Polarographic().Times(20, 0, 20).p,
         {-1, 0, 6, 10}},
        {"polarographic single tw=20",
         SetBuilder().Polarographic().Times(20, 20, 500).p,
         {-1, 0, 5, 3, 2, 8, 10}},
        {"polarographic double tw=20",
         SetBuilder().Polarographic().Double().Times(20, 20, 500).p,
         {-1, 0, 5, 3, 2, 8, 9, 4, 2, 8, 10}},
        {"polarographic double tw=0 tr!=0",
         SetBuilder().Polarographic().Double().Times(20, 0, 500).p,
         {-1, 0, 5, 3, 8, 9, 7, 10}},
        {"CGMDE i-t keeps no first step",
         SetBuilder()
             .Put(slot::Electrode, electrode::Cgmde)
             .Put(slot::CgmdeMode, 2)
             .Times(20, 20, 500)
             .p,
         {-1, 0, 5, 2, 8, 9, 2, 8, 10}},
        {"square wave voltammetric",
         SetBuilder().Tech(3).Times(20, 20, 500).p,
         {1, 0, 15, 2, 8, 9, 2, 13, 14}},
        {"square wave polarographic tr=0",
         SetBuilder().Tech(3).Polarographic().Times(20, 0, 100).p,
         {-1, 0, 15, 13, 14}},
        {"square wave after 7",
         SetBuilder().Tech(3).Polarographic().Double().Times(20, 0, 500).p,
         {-1, 0, 15, 3, 8, 9, 4, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table does not work out the rest time itself, so it has to be computed from the same
        // set and passed in.
        EXPECT_EQ(Used(PhaseTable(c.p, RestTime(c.p))), c.expected);
    }
}

TEST(PulseTiming, RestTimeAndFirstDelay) {
    struct Case {
        const char* name;
        CurveParams p;
        int32_t memoryBefore;
        int32_t restTime;
        int32_t firstDelay;
    };
    // The rest time is td less the pulse and wait times: 500 - 20 - 20 = 460. Square wave
    // subtracts five such periods, 500 - 5 * 40 = 300, and double sampling takes another 40. It
    // may go negative, as in 0 - 30 = -30. The first delay uses td or the rest time, and when that
    // is 0 it falls back to tw and then to tp.
    const Case cases[] = {
        {"voltammetric: td", SetBuilder().Times(20, 20, 500).p, 0, 460, 500},
        {"square wave: 5 periods", SetBuilder().Tech(3).Times(20, 20, 500).p, 0, 300, 500},
        {"square wave double", SetBuilder().Tech(3).Double().Times(20, 20, 500).p, 0, 260, 500},
        {"polarographic: tr", SetBuilder().Polarographic().Times(20, 20, 500).p, 0, 460, 460},
        {"polarographic tr=0 falls back to tw", SetBuilder().Polarographic().Times(20, 20, 40).p, 0,
         0, 20},
        {"td=0, tw=0 falls back to tp", SetBuilder().Times(30, 0, 0).p, 0, -30, 30},
        {"CGMDE i-t keeps the previous value",
         SetBuilder()
             .Put(slot::Electrode, electrode::CgmdeMicro)
             .Put(slot::CgmdeMode, 3)
             .Times(20, 20, 500)
             .p,
         777, 460, 777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The remembered first delay is seeded per row. Only the CGMDE i-t row returns it, as 777;
        // the others replace it.
        PulseTimingMemory memory{c.memoryBefore, 0};
        const PulseTiming t = ComputePulseTiming(c.p, {}, memory);
        EXPECT_EQ(t.restTime, c.restTime);
        EXPECT_EQ(t.firstDelay, c.firstDelay);
        // The delay just used is also what the next start will find in the memory.
        EXPECT_EQ(memory.firstDelay, c.firstDelay);
    }
}

TEST(PulseTiming, PotentialsByTechniqueAndProgram) {
    struct Case {
        int technique;
        int e1, e2, e3;
    };
    // Ep = -100, dE = 50; the square-wave start (third) sets E3 for the ones after it.
    const Case cases[] = {
        {technique::Staircase, -100, -100, 0},
        {technique::NormalPulse, 50, -100, 0},
        {technique::SquareWave, -100, -50, -150},
        {technique::DifferentialPulse, -100, -50, -150},
    };
    // Declared outside the loop on purpose: E3 is 0 for the first two rows, and the last row sees
    // -150 only because the square-wave row stored it.
    PulseTimingMemory memory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        const CurveParams p = SetBuilder()
                                  .Tech(c.technique)
                                  .Put(slot::StartPotential, -100)
                                  .Put(slot::PulseAmplitude, 50)
                                  .Put(slot::StepOrRate, -3)
                                  .p;
        const PulseTiming t = ComputePulseTiming(p, {}, memory);
        EXPECT_EQ(t.e1, c.e1);
        EXPECT_EQ(t.e2, c.e2);
        EXPECT_EQ(t.e3, c.e3);
        // The step is passed on as a magnitude, so -3 becomes 3.
        EXPECT_EQ(t.step, 3);
    }
    const std::vector<int16_t> program = {-300, -250, -200};
    const CurveParams p = SetBuilder().Tech(2).Put(slot::PulseAmplitude, 50).p;
    // A program takes precedence over the set: its first value becomes E1 and E3, and its second
    // becomes E2, so the amplitude of 50 plays no part.
    const PulseTiming t = ComputePulseTiming(p, program, memory);
    EXPECT_EQ(t.e1, -300);
    EXPECT_EQ(t.e2, -250);
    EXPECT_EQ(t.e3, -300);
    // Only a square-wave start sets the E3 that later starts without a program send.
    EXPECT_EQ(ComputePulseTiming(SetBuilder().p, {}, memory).e3, -150);
}

}  // namespace
}  // namespace quorvel
