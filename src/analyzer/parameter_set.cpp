// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/parameter_set.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace quorvel {

namespace {

// Defaults common to both sets; the differences follow in the two functions below.
CurveParams CommonDefaults() {
    CurveParams p{};
    p[slot::Cell] = 2;
    p[slot::Averaging] = 1;
    p[slot::CurrentRange] = 4;
    p[slot::Electrode] = electrode::Stationary;
    p[slot::StartPotential] = -100;
    p[slot::EndPotential] = 100;
    p[slot::DelayTime] = 500;
    p[slot::CgmdeImpulseCount] = 5;
    p[slot::CgmdeValveTime] = 10;
    p[slot::CgmdePauseTime] = 200;
    p[slot::StirrerSpeed] = 20;
    p[slot::HammerForce] = 10;
    p[slot::HammerPulseTime] = 30;
    return p;
}

}  // namespace

CurveParams DefaultPulseSet() {
    CurveParams p = CommonDefaults();
    p[slot::MeasurementMode] = mode::Voltammetric;
    // With the common potentials of -100 and 100, this step makes DerivePulseSet arrive at the
    // same 200 points that are set below.
    p[slot::StepOrRate] = 1;
    p[slot::PulseTime] = 20;
    p[slot::WaitTime] = 20;
    p[slot::PointCount] = 200;
    return p;
}

CurveParams DefaultLinearSet() {
    CurveParams p = CommonDefaults();
    p[slot::MeasurementMode] = mode::Polarographic;
    // This is a scan-rate index, not a step in mV. The point count is left to DeriveLinearSet.
    p[slot::StepOrRate] = 3;
    return p;
}

MeasurementSettings::MeasurementSettings() {
    ResetForNewDocument();
}

void MeasurementSettings::ResetForNewDocument() {
    pulse = DefaultPulseSet();
    // The X range of the linear set outlasts a new document, so it is read before the set is
    // replaced and put back afterwards. The pulse set is replaced whole.
    const int32_t keepStart = linear[slot::XRangeStart];
    const int32_t keepEnd = linear[slot::XRangeEnd];
    linear = DefaultLinearSet();
    linear[slot::XRangeStart] = keepStart;
    linear[slot::XRangeEnd] = keepEnd;
    activeFamily = family::Pulse;
    dropsBeforeMeasurement = 0;
    purge = false;
    stirring = false;
    startPotentialFlag = 0;
    // Default names count from 1, while channel indices count from 0.
    for (int i = 0; i < kChannelCount; ++i) channelNames[i] = std::to_string(i + 1);
    programInFile = false;
    programFilePath.clear();
    advancedActive = 0;
    dropTest = {10, 200, 0, 0};
}

// Every check comes before the first write on its path, so a false result leaves the set
// unchanged. Running it again on a derived set gives the same values.
bool DerivePulseSet(CurveParams& set) {
    const int tech = set[slot::Technique];
    if (tech < technique::Staircase || tech > technique::SquareWave) return false;
    // The 64-bit values keep the difference of two extreme int32 potentials, and the absolute
    // value of the smallest int32 step, from overflowing.
    const int64_t ep = set[slot::StartPotential];
    const int64_t ek = set[slot::EndPotential];
    // Without a sweep the typed point count is used, and the step becomes 0 so that each point has
    // the same potential.
    if (ep == ek) {
        if (set[slot::PointCount] < 1 || set[slot::PointCount] > kMaxPointCount) return false;
        set[slot::StepOrRate] = 0;
        return true;
    }
    const int64_t es = std::llabs(static_cast<int64_t>(set[slot::StepOrRate]));
    if (es == 0) return false;
    // The sign typed for the step is ignored; the direction from Ep to Ek decides it.
    const int64_t signedStep = ek > ep ? es : -es;
    const int64_t count = (ek - ep) / signedStep;  // same sign, so truncation is the floor
    // A step wider than the span gives a count of 0 and is refused here.
    if (count < 1 || count > kMaxPointCount) return false;
    set[slot::StepOrRate] = static_cast<int32_t>(signedStep);
    set[slot::PointCount] = static_cast<int32_t>(count);
    // Ek moves to the last whole step: 0 to -100 with step 30 gives step -30, 3 points and a
    // stored Ek of -90.
    set[slot::EndPotential] = static_cast<int32_t>(ep + count * signedStep);
    return true;
}

TypedTimes ApplyRawTiming(CurveParams& set) {
    // Must be taken before the set is altered. A second call on the same set would record the
    // merged times as typed, so the first result is the one to keep.
    TypedTimes typed{set[slot::PulseTime], set[slot::WaitTime], false};
    if (set[slot::RawDataFlag] != 0) {
        // The whole period becomes pulse time and its length is unchanged: 20 and 20 become 40 and
        // 0.
        set[slot::PulseTime] = typed.pulseTime + typed.waitTime;
        set[slot::WaitTime] = 0;
        typed.changed = true;
    }
    return typed;
}

void RestoreTypedTimes(CurveParams& set, const TypedTimes& typed) {
    if (!typed.changed) return;
    set[slot::PulseTime] = typed.pulseTime;
    set[slot::WaitTime] = typed.waitTime;
}

bool DeriveLinearSet(CurveParams& linear, const CurveParams& pulse, int& startPotentialFlag) {
    const int64_t ep = linear[slot::StartPotential];
    const int64_t ek = linear[slot::EndPotential];
    const double step = ScanRateStep(linear[slot::StepOrRate]);
    // Equal potentials give no sweep, and a step of 0 or less is refused before it is used as a
    // divisor.
    if (ep == ek || step <= 0.0) return false;
    // The sign is dropped before rounding, so both directions give the same count. Unlike in
    // DerivePulseSet, Ek is not moved to a whole step.
    const double count = std::floor(std::fabs(static_cast<double>(ek - ep) / step));
    if (count < 1 || count > kMaxPointCount) return false;
    linear[slot::Technique] = technique::LinearSweep;
    linear[slot::PointCount] = static_cast<int32_t>(count);
    // Stirrer and hammer settings come from the pulse set, replacing whatever the linear set held.
    linear[slot::StirrerSpeed] = pulse[slot::StirrerSpeed];
    linear[slot::HammerForce] = pulse[slot::HammerForce];
    linear[slot::HammerPulseTime] = pulse[slot::HammerPulseTime];
    startPotentialFlag = linear[slot::StartPotentialOption] != 0 ? 1 : 0;
    // Zero cycles would make MeasurementCurveCount return no curves, so at least one cycle is run.
    if (linear[slot::SweepMode] == sweep::Multicyclic && linear[slot::Averaging] == 0) {
        linear[slot::Averaging] = 1;
    }
    return true;
}

int MeasurementCurveCount(const CurveParams& set, int fam) {
    if (fam == family::Linear) {
        switch (set[slot::SweepMode]) {
            case sweep::Cyclic:
                return 2;
            case sweep::Multicyclic: {
                // Two curves per cycle; a cycle count from a file can be any int32.
                const int64_t curves = 2 * std::max<int64_t>(set[slot::Averaging], 0);
                // The doubling is done in 64 bits and then capped: 2000000000 cycles would need
                // 4000000000 curves and return INT32_MAX. A negative count gives 0.
                return static_cast<int>(std::min<int64_t>(curves, INT32_MAX));
            }
            default:
                return 1;
        }
    }
    int count = 1;
    if (set[slot::Electrode] == electrode::MultiElectrode) {
        // One curve per set bit among the low eight, so mask 5 gives 2 curves, or 4 when the sweep
        // is cyclic. An empty mask gives 0.
        count = std::popcount(static_cast<uint32_t>(set[slot::ChannelMask]) & 0xFFu);
    }
    return set[slot::SweepMode] == sweep::Cyclic ? 2 * count : count;
}

std::array<bool, kChannelCount> MaskChannels(int32_t channelMask) {
    std::array<bool, kChannelCount> channels{};
    // Channel 0 is the highest bit, 7, and channel 7 the lowest: mask 129 switches on channels 0
    // and 7. ChannelMaskFrom has to use the same order.
    for (int i = 0; i < kChannelCount; ++i) channels[i] = (channelMask >> (7 - i)) & 1;
    return channels;
}

int32_t ChannelMaskFrom(const std::array<bool, kChannelCount>& channels) {
    int32_t mask = 0;
    for (int i = 0; i < kChannelCount; ++i) {
        if (channels[i]) mask |= 1 << (7 - i);
    }
    return mask;
}

// Lists the zero-based indices in ascending order.
std::vector<int> ActiveChannels(int32_t channelMask) {
    std::vector<int> channels;
    const auto on = MaskChannels(channelMask);
    for (int i = 0; i < kChannelCount; ++i) {
        if (on[i]) channels.push_back(i);
    }
    return channels;
}

}  // namespace quorvel
