// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <climits>

#include "analyzer/parameter_set.h"

namespace quorvel {
namespace {

// Checks how parameter sets start out, reset, and turn typed values into the ones a measurement
// uses. A set is an array of integers indexed by slot, and the derivation functions change it in
// place and return whether the measurement can start. The tests therefore begin from a default or
// zeroed set, override a few slots, call one function and read the same set back. Raw-data timing
// is a pair of calls: the typed times returned by the first are needed by the second.
TEST(ParameterSets, DefaultsOfBothSets) {
    struct Case {
        int slot;
        int pulse;
        int linear;
    };
    // The families differ in mode, step or rate, pulse time, wait time and point count. The pulse
    // count agrees with its step, (100 - -100) / 1 = 200. The linear 3 is a rate code, not a step,
    // and the linear count stays 0 until DeriveLinearSet fills it.
    const Case cases[] = {
        {slot::Technique, 0, 0},
        {slot::Cell, 2, 2},
        {slot::Averaging, 1, 1},
        {slot::CurrentRange, 4, 4},
        {slot::MeasurementMode, 1, 0},
        {slot::Electrode, 1, 1},
        {slot::StartPotential, -100, -100},
        {slot::EndPotential, 100, 100},
        {slot::StepOrRate, 1, 3},
        {slot::PulseTime, 20, 0},
        {slot::WaitTime, 20, 0},
        {slot::DelayTime, 500, 500},
        {slot::PointCount, 200, 0},
        {slot::CgmdeImpulseCount, 5, 5},
        {slot::CgmdeValveTime, 10, 10},
        {slot::CgmdePauseTime, 200, 200},
        {slot::StirrerSpeed, 20, 20},
        {slot::HammerForce, 10, 10},
        {slot::HammerPulseTime, 30, 30},
        {slot::RawDataFlag, 0, 0},
    };
    const CurveParams pulse = DefaultPulseSet();
    const CurveParams linear = DefaultLinearSet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(pulse[c.slot], c.pulse);
        EXPECT_EQ(linear[c.slot], c.linear);
    }
}

TEST(ParameterSets, NewDocumentKeepsOnlyTheLinearRangeSlots) {
    MeasurementSettings s;
    // The same slot is set in both families because its fate differs: the pulse value is cleared
    // and the linear one survives.
    s.pulse[slot::XRangeStart] = 5;
    s.linear[slot::XRangeStart] = -300;
    s.linear[slot::XRangeEnd] = 300;
    s.linear[slot::StartPotential] = 7;
    s.activeFamily = family::Linear;
    s.channelNames[2] = "Au";
    s.ResetForNewDocument();
    EXPECT_EQ(s.pulse[slot::XRangeStart], 0);
    EXPECT_EQ(s.linear[slot::XRangeStart], -300);
    EXPECT_EQ(s.linear[slot::XRangeEnd], 300);
    EXPECT_EQ(s.linear[slot::StartPotential], -100);
    EXPECT_EQ(s.activeFamily, family::Pulse);
    // Default channel names are one-based numbers, so index 2 is named "3".
    EXPECT_EQ(s.channelNames[2], "3");
    // The outer parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_EQ(s.dropTest, (std::array<int, 4>{10, 200, 0, 0}));
}

TEST(ParameterSets, PulseDerivationAtStart) {
    struct Case {
        int ep, ek, es, count;
        int tech;
        bool ok;
        int step, points, end;
    };
    // Only whole steps count, and the end potential moves to the last one reached: 200 / 3 gives
    // 66 points, ending at -100 + 66 * 3 = 98. The step's sign follows the direction of the sweep,
    // whatever sign was typed. A zero step is refused when the potentials differ. Equal potentials
    // force the step to 0 and need a positive typed count.
    const Case cases[] = {
        {-100, 100, 3, 200, 0, true, 3, 66, 98},
        {100, -100, 3, 200, 0, true, -3, 66, -98},
        {-100, 100, -3, 200, 2, true, 3, 66, 98},
        {50, 50, 7, 300, 1, true, 0, 300, 50},  // in time at constant potential
        {-100, 100, 0, 200, 0, false, 0, 200, 100},
        {0, 2, 5, 200, 0, false, 5, 200, 2},  // no whole step fits
        {50, 50, 7, 0, 0, false, 7, 0, 50},
        {-100, 100, 1, 200, 4, false, 1, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ep << ".." << c.ek << " step " << c.es);
        CurveParams p = DefaultPulseSet();
        p[slot::StartPotential] = c.ep;
        p[slot::EndPotential] = c.ek;
        p[slot::StepOrRate] = c.es;
        p[slot::PointCount] = c.count;
        p[slot::Technique] = c.tech;
        EXPECT_EQ(DerivePulseSet(p), c.ok);
        // A refused set is not meant to be measured, so its slots are not compared.
        if (!c.ok) continue;
        EXPECT_EQ(p[slot::StepOrRate], c.step);
        EXPECT_EQ(p[slot::PointCount], c.points);
        EXPECT_EQ(p[slot::EndPotential], c.end);
    }
}

TEST(ParameterSets, RawDataSendsOneWindowAndRestoresTheTypedTimes) {
    CurveParams p = DefaultPulseSet();
    // With the raw-data flag at 0 the call is a no-op and says so in its result.
    const TypedTimes none = ApplyRawTiming(p);
    EXPECT_FALSE(none.changed);
    EXPECT_EQ(p[slot::PulseTime], 20);
    p[slot::RawDataFlag] = 1;
    p[slot::WaitTime] = 15;
    // The window is pulse plus wait time, 20 + 15 = 35. The sum cannot be split again from the set
    // alone, so the caller must hold on to the returned times.
    const TypedTimes typed = ApplyRawTiming(p);
    EXPECT_EQ(p[slot::PulseTime], 35);
    EXPECT_EQ(p[slot::WaitTime], 0);
    RestoreTypedTimes(p, typed);
    EXPECT_EQ(p[slot::PulseTime], 20);
    EXPECT_EQ(p[slot::WaitTime], 15);
}

TEST(ParameterSets, LinearDerivationAtStart) {
    CurveParams pulse = DefaultPulseSet();
    // These three differ from the linear defaults of 20, 10 and 30, which proves that the
    // derivation copies them from the pulse set.
    pulse[slot::StirrerSpeed] = 77;
    pulse[slot::HammerForce] = 66;
    pulse[slot::HammerPulseTime] = 55;
    struct Case {
        int ep, ek, rate, sweepMode, averaging, option;
        bool ok;
        int points, averagingAfter, flag;
    };
    // The rate code selects the potential step per point. Code 3 gives 200 / 0.125 = 1600 points,
    // code 7 gives 200 / 0.5 = 400, and code 12 gives 201 / 2, cut to 100. Equal potentials and
    // code 14 are refused.
    const Case cases[] = {
        {-100, 100, 3, 0, 1, 0, true, 1600, 1, 0},  // 0.125 mV per point
        {100, -101, 12, 1, 1, 0, true, 100, 1, 0},  // 2 mV: 100.5 truncated
        {-100, 100, 7, 2, 0, 1, true, 400, 1, 1},   // multicyclic with 0 cycles runs one
        {-100, -100, 3, 0, 1, 0, false, 0, 1, 0},  {-100, 100, 14, 0, 1, 0, false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ep << ".." << c.ek << " rate " << c.rate);
        CurveParams p = DefaultLinearSet();
        p[slot::StartPotential] = c.ep;
        p[slot::EndPotential] = c.ek;
        p[slot::StepOrRate] = c.rate;
        p[slot::SweepMode] = c.sweepMode;
        p[slot::Averaging] = c.averaging;
        p[slot::StartPotentialOption] = c.option;
        // Starts at a value no row expects, so a flag that was never written would be noticed.
        int flag = -1;
        EXPECT_EQ(DeriveLinearSet(p, pulse, flag), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(p[slot::PointCount], c.points);
        EXPECT_EQ(p[slot::Averaging], c.averagingAfter);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(p[slot::Technique], technique::LinearSweep);
        EXPECT_EQ(p[slot::StirrerSpeed], 77);
        EXPECT_EQ(p[slot::HammerForce], 66);
        EXPECT_EQ(p[slot::HammerPulseTime], 55);
    }
}

TEST(ParameterSets, NumberOfCurves) {
    struct Case {
        int family, electrode, mask, sweepMode, averaging, curves;
    };
    // A pulse measurement has one curve per active channel, doubled for a cyclic sweep. The mask
    // counts only for electrode 6, and bits above the eighth are ignored: 0x1FF gives 8 * 2 = 16.
    // Linear counts ignore the mask, so 5 cycles give 5 * 2 = 10 even with eight channels set.
    const Case cases[] = {
        {family::Pulse, 1, 0xFF, 0, 1, 1},
        {family::Pulse, 1, 0, 1, 1, 2},
        {family::Pulse, 6, 0b10100001, 0, 1, 3},
        {family::Pulse, 6, 0x1FF, 1, 1, 16},
        {family::Pulse, 6, 0, 0, 1, 0},
        {family::Linear, 1, 0, 0, 5, 1},
        {family::Linear, 1, 0, 1, 5, 2},
        {family::Linear, 6, 0xFF, 2, 5, 10},
        // A cycle count read from a file can be any int32: two curves each, held to an int.
        {family::Linear, 1, 0, 2, INT32_MAX, INT32_MAX},
        {family::Linear, 1, 0, 2, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.family << " e" << c.electrode << " m" << c.mask);
        CurveParams p{};
        p[slot::Electrode] = c.electrode;
        p[slot::ChannelMask] = c.mask;
        p[slot::SweepMode] = c.sweepMode;
        p[slot::Averaging] = c.averaging;
        EXPECT_EQ(MeasurementCurveCount(p, c.family), c.curves);
    }
    // Bits 0, 2 and 7 become zero-based channel numbers in ascending order.
    EXPECT_EQ(ActiveChannels(0b10100001), (std::vector<int>{0, 2, 7}));
    EXPECT_EQ(ChannelMaskFrom(MaskChannels(0b01100110)), 0b01100110);
}

}  // namespace
}  // namespace quorvel
