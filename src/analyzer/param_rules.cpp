// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/param_rules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace quorvel {

namespace {

// Shared by the start and end potentials, the pulse amplitude, the pause potentials and the pulse
// step. Its nonZero stays false, so 0 is accepted unless a copy of the range sets it, as
// PulseStepRange does.
constexpr ParamRange kPotential{-4000, 4000};

}  // namespace

// The pause slots are tested before the switch because they form three runs of kPauseSlots
// consecutive slots, one slot per pause, with the upper end excluded. The family matters only for
// StepOrRate.
std::optional<ParamRange> ParamRangeFor(int fam, int s) {
    if (s >= slot::PauseMinutes && s < slot::PauseMinutes + slot::kPauseSlots) {
        return ParamRange{0, 9999};
    }
    if (s >= slot::PauseSeconds && s < slot::PauseSeconds + slot::kPauseSlots) {
        return ParamRange{0, 59};
    }
    if (s >= slot::PausePotential && s < slot::PausePotential + slot::kPauseSlots) {
        return kPotential;
    }
    switch (s) {
        case slot::Averaging:
            return ParamRange{1, 9999};
        case slot::StartPotential:
        case slot::EndPotential:
        case slot::PulseAmplitude:
            return kPotential;
        case slot::StepOrRate:
            // The linear set keeps an index into the scan-rate list here, so the largest value is
            // one below the count.
            if (fam == family::Linear) return ParamRange{0, kDialogScanRateCount - 1};
            return kPotential;
        case slot::PulseTime:
            return ParamRange{1, 9999};
        case slot::WaitTime:
        case slot::DelayTime:
            return ParamRange{0, 9999};
        case slot::PointCount:
            // A Start takes at most kMaxPointCount points; the dialog refuses more at once.
            return ParamRange{5, kMaxPointCount};
        case slot::StirTime:
            return ParamRange{0, 999};
        case slot::PauseCount:
            return ParamRange{0, slot::kPauseSlots};
        case slot::CgmdeImpulseCount:
            return ParamRange{1, 9999};
        case slot::CgmdeValveTime:
            return ParamRange{1, 999};
        case slot::CgmdePauseTime:
            return ParamRange{1, 99999};
        case slot::StirrerSpeed:
        case slot::HammerForce:
        case slot::HammerPulseTime:
            return ParamRange{0, 100};
        default:
            return std::nullopt;
    }
}

// Settles the slots set by buttons itself and hands the rest to ParamRangeFor, so a new numeric
// slot needs its range there only.
std::optional<ParamRange> SlotRuleFor(int fam, int s) {
    const bool linear = fam == family::Linear;
    switch (s) {
        case slot::Technique:
            // With min equal to max, the linear set accepts exactly one technique code.
            return linear ? ParamRange{technique::LinearSweep, technique::LinearSweep}
                          : ParamRange{technique::Staircase, technique::SquareWave};
        case slot::Sampling:
        case slot::MeasurementMode:
        case slot::StartPotentialOption:
        case slot::RawDataFlag:
            return ParamRange{0, 1};
        case slot::Cell:
            return ParamRange{0, 2};
        case slot::SweepMode:
            return ParamRange{sweep::Single, linear ? sweep::Multicyclic : sweep::Cyclic};
        case slot::Electrode:
            return ParamRange{electrode::Dme, electrode::MultiElectrode};
        case slot::ChannelMask:
            // One bit per channel, so eight channels would give an upper bound of 255. A mask of 0
            // passes here, although MeasurementCurveCount then finds no curve for a
            // multi-electrode set.
            return ParamRange{0, (1 << kChannelCount) - 1};
        default:
            return ParamRangeFor(fam, s);
    }
}

ParamRange PulseStepRange(bool sweep) {
    // The copy keeps the refusal of 0 limited to a sweep's step. With Ep equal to Ek a step of 0
    // passes, and DerivePulseSet stores 0 in that case anyway.
    ParamRange range = kPotential;
    range.nonZero = sweep;
    return range;
}

std::string RangeMessage(const ParamRange& range) {
    return "Wprowadź liczbę całkowitą z zakresu od " + std::to_string(range.min) + " do " +
           std::to_string(range.max) + (range.nonZero ? ", różną od 0." : ".");
}

int DialogPointCount(int ep, int ek, int es, int typedCount) {
    // A zero step has to leave before the division: the quotient would be infinite, and converting
    // that to int is undefined.
    if (ep == ek || es == 0) return typedCount;
    // The floor is taken before the sign is dropped, so a negative quotient rounds away from zero:
    // 0 to 100 with step 30 gives 3.33 and 3 points, while step -30 gives -3.33, then -4, and 4
    // points.
    const double quotient = std::floor(static_cast<double>(ek - ep) / es);
    return static_cast<int>(std::fabs(quotient));
}

PulseDialogEnabling PulseEnabling(const PulseDialogInput& in) {
    PulseDialogEnabling e;
    e.amplitude = in.technique != technique::Staircase;
    e.amplitudeLabel = in.technique == technique::NormalPulse ? "E0" : "dE";
    e.pointCount = in.epEqualsEk;
    e.step = !in.epEqualsEk;
    // The microelectrode box rules out DME but not CGMDE, so a CGMDE microelectrode keeps access
    // to the CGMDE settings. The array rules out both.
    const bool dme = !in.multiElectrode && !in.micro && in.electrodeButton == 0;
    const bool cgmde = !in.multiElectrode && in.electrodeButton == 2;
    e.cgmde = cgmde;
    e.pauseCount = !dme;
    // Needs a count of at least 1 as well as an electrode other than DME; the count field itself
    // stays enabled at 0 so that it can be raised.
    e.pauses = !dme && in.pauseCount >= 1;
    e.electrodeButtons = !in.multiElectrode;
    e.dme = !in.multiElectrode && !in.micro;
    e.microBox = !in.multiElectrode;
    e.microChecked = in.micro || in.multiElectrode;
    e.seeAdvanced = in.multiElectrode;
    e.seriesNotice = in.programInFile;
    return e;
}

ElectrodeButtons ButtonsForElectrode(int code) {
    ElectrodeButtons b;
    switch (code) {
        case electrode::Dme:
            b.button = 0;
            break;
        case electrode::Cgmde:
            b.button = 2;
            break;
        case electrode::Microelectrode:
        // Both codes open the same buttons, so the difference is lost on saving: StoredElectrode
        // returns StationaryMicro for either.
        case electrode::StationaryMicro:
            b.button = 1;
            b.micro = true;
            break;
        case electrode::CgmdeMicro:
            b.button = 2;
            b.micro = true;
            break;
        case electrode::MultiElectrode:
            b.button = 1;
            b.micro = true;
            b.multiElectrode = true;
            break;
        // The plain stationary electrode and any unknown code open as "stała" without the
        // microelectrode box.
        default:
            b.button = 1;
            break;
    }
    return b;
}

int ButtonAfterMicroChecked(int electrodeButton) {
    return electrodeButton == 0 ? 1 : electrodeButton;
}

int StoredElectrode(const ElectrodeButtons& b) {
    // Must be tested before micro, because ButtonsForElectrode sets both flags for the array; in
    // the other order the array would be stored as StationaryMicro.
    if (b.multiElectrode) return electrode::MultiElectrode;
    if (b.micro) return b.button == 2 ? electrode::CgmdeMicro : electrode::StationaryMicro;
    // Without the box the button number itself is the stored code. A number outside 0 to 2 moves
    // to the nearer end, so -1 becomes 0.
    return std::clamp(b.button, 0, 2);
}

int RangeButtonFor(int storedRange, bool micro) {
    const int count = micro ? kMicroRangeCount : kNormalRangeCount;
    // Range 5 on the four-entry micro list checks button 3, and a negative range checks button 0.
    // Saving the dialog then stores the button shown, not the earlier range.
    return std::clamp(storedRange, 0, count - 1);
}

int RangeCountFor(int electrodeCode) {
    return UsesMicroRanges(electrodeCode) ? kMicroRangeCount : kNormalRangeCount;
}

int StoredRange(int checkedButton) {
    // After this, "none checked" looks the same as the first range, so a caller that wants to
    // refuse a missing choice has to look at the button first.
    return checkedButton < 0 ? 0 : checkedButton;
}

bool UsesMicroRanges(int electrodeCode) {
    // Relies on the numeric order of the codes: a new electrode with the normal list has to be
    // numbered below Microelectrode.
    return electrodeCode >= electrode::Microelectrode;
}

bool ElectrodeHasRange(int electrodeCode, int currentRange) {
    return currentRange >= 0 && currentRange < RangeCountFor(electrodeCode);
}

std::string NoRangeMessage(int electrodeCode) {
    return "Wybierz zakres prądu dostępny dla wybranej elektrody (" + RangeNamesFor(electrodeCode) +
           ").";
}

std::string RangeNamesFor(int electrodeCode) {
    const bool micro = UsesMicroRanges(electrodeCode);
    // RangeName counts both lists in one sequence: the seven normal ranges are 0 to 6 and the four
    // micro ranges 7 to 10. A stored CurrentRange starts at 0 in either list, hence the offset.
    const int first = micro ? kNormalRangeCount : 0;
    const int count = micro ? kMicroRangeCount : kNormalRangeCount;
    std::string names;
    for (int i = 0; i < count; ++i) {
        if (i > 0) names += ", ";
        names += RangeName(first + i);
    }
    return names;
}

// Copies the fields without checking them, so ranges have to be tested before the call. Slots not
// named here, such as the channel mask and the raw-data flag, keep their values.
void StorePulseDialog(const PulseDialogFields& f, CurveParams& set) {
    set[slot::StartPotential] = f.ep;
    set[slot::EndPotential] = f.ek;
    set[slot::StepOrRate] = f.es;
    set[slot::PulseTime] = f.tp;
    set[slot::WaitTime] = f.tw;
    set[slot::DelayTime] = f.td;
    set[slot::PointCount] = f.pointCount;
    set[slot::Averaging] = f.averaging;
    set[slot::StirTime] = f.stirTime;
    set[slot::PauseCount] = f.pauseCount;
    set[slot::Technique] = f.technique;
    set[slot::Sampling] = f.sampling;
    set[slot::MeasurementMode] = f.measurementMode;
    set[slot::SweepMode] = f.sweepMode;
    set[slot::Cell] = f.cell;
    // Staircase leaves the earlier amplitude in the set, so it is still there when a pulse
    // technique is chosen again.
    if (f.technique != technique::Staircase) set[slot::PulseAmplitude] = f.amplitude;
    set[slot::Electrode] = StoredElectrode(f.electrode);
    set[slot::CurrentRange] = StoredRange(f.rangeButton);
}

// StoreLinearDialog writes none of these five slots, so the values set here remain after the
// dialog is saved.
void PrepareLinearSetOnOpen(CurveParams& set) {
    set[slot::Technique] = technique::LinearSweep;
    set[slot::Sampling] = sampling::Single;
    set[slot::MeasurementMode] = mode::Polarographic;
    set[slot::PulseTime] = 0;
    set[slot::WaitTime] = 0;
}

LinearDialogLabels LinearLabels(int sweepMode, bool startOptionChecked) {
    LinearDialogLabels l;
    // Single and cyclic sweeps keep the defaults of LinearDialogLabels; the start option has no
    // effect on them, even when checked.
    if (sweepMode == sweep::Multicyclic) {
        l.averagingLabel = "liczba cykli";
        l.startOption = true;
        l.es = startOptionChecked;
        l.timeLabel = "ts";
        l.timeUnit = "s";
    }
    return l;
}

int AveragingOnSweepChange(int newSweepMode, int averaging) {
    // Only an averaging of exactly 1 becomes 5; a typed 3 stays 3. Going back to a single sweep
    // does not undo this, so the 5 remains.
    if (newSweepMode == sweep::Multicyclic) return averaging == 1 ? 5 : averaging;
    return averaging == 0 ? 1 : averaging;
}

void StoreLinearDialog(const LinearDialogFields& f, CurveParams& set) {
    set[slot::StartPotential] = f.ep;
    set[slot::EndPotential] = f.ek;
    // Es shares the amplitude slot because StepOrRate holds the scan-rate index in a linear set.
    set[slot::PulseAmplitude] = f.es;
    set[slot::DelayTime] = f.td;
    set[slot::StepOrRate] = f.rate;
    set[slot::Averaging] = f.averaging;
    set[slot::SweepMode] = f.sweepMode;
    set[slot::Cell] = f.cell;
    set[slot::StirTime] = f.stirTime;
    set[slot::PauseCount] = f.pauseCount;
    set[slot::StartPotentialOption] = f.startOption;
    set[slot::Electrode] = StoredElectrode(f.electrode);
    set[slot::CurrentRange] = StoredRange(f.rangeButton);
}

bool ApplyAdvanced(const AdvancedInput& in, MeasurementSettings& s) {
    // Has to stay ahead of every assignment, since a refusal must leave the settings as they were.
    if (in.programInFile && !in.programReadable) return false;
    if (in.programInFile) {
        s.programInFile = true;
        s.programFilePath = in.programPath;
    } else {
        s.programInFile = false;
        s.programFilePath.clear();
    }
    s.channelNames = in.names;
    if (in.multiElectrode) {
        s.pulse[slot::ChannelMask] = ChannelMaskFrom(in.channels);
        s.pulse[slot::Electrode] = electrode::MultiElectrode;
    } else if (s.pulse[slot::Electrode] == electrode::MultiElectrode) {
        // Switching the array off must not leave its code in the set, so it falls back to the
        // stationary electrode. Another electrode is left alone, and the channel mask is kept for
        // the next time.
        s.pulse[slot::Electrode] = electrode::Stationary;
    }
    s.pulse[slot::RawDataFlag] = in.rawData ? 1 : 0;
    // Raw-data mode alone does not count as active advanced settings.
    s.advancedActive = (s.programInFile || in.multiElectrode) ? 1 : 0;
    return true;
}

}  // namespace quorvel
