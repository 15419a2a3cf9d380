// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/parameter_texts.h"

#include <algorithm>
#include <cstdio>

#include "core/curve.h"
#include "core/curve_params.h"
#include "core/text_codec.h"

namespace quorvel {

namespace {

// Builds the Polish texts of the parameter panel from the numeric parameter slots of a curve.
// ComposeParameterPanel fills the general fields itself and hands the same ParameterPanelTexts to
// ComposeTechnique, ComposeValues and ComposeElectrode, which each fill their own group. Fields
// that do not apply keep their defaults from the struct, so a helper sets only what differs. Codes
// looked up in the tables here give an empty text when out of range.
constexpr size_t kPanelFileNameChars = 30;

template <size_t N>
std::string Pick(const std::array<const char*, N>& texts, int index) {
    if (index < 0 || index >= static_cast<int>(N)) return {};
    return texts[static_cast<size_t>(index)];
}

const std::array<const char*, 4> kPulseTechniques{"schodkowa", "NP", "DP", "SQW"};
const std::array<const char*, 3> kSweeps{" ", ", cykliczna", ", wielocykliczna"};
const std::array<const char*, 2> kModes{"polarograf.", "woltamper."};
const std::array<const char*, 2> kSamplings{"pojedyncze", "podwójne"};
const std::array<const char*, 7> kElectrodes{"DME",
                                             "stała",
                                             "CGMDE",
                                             "mikroelektroda",
                                             "mikroelektroda stała",
                                             "mikroelektroda CGMDE",
                                             "układ wieloel."};
const std::array<const char*, 4> kCgmdeModes{", jedna kropla", ", sekwencja kropli", ", i-t",
                                             ", i-t sumowanie"};
const std::array<const char*, 3> kCells{", naczynie 2-elektrodowe", ", naczynie 3-elektrodowe",
                                        ", naczynie wewnętrzne"};

// Cuts the result at 63 bytes, so it is meant for numbers and short labels; names and comments are
// joined as strings instead. The arguments must match the format.
template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Pads to four columns, so 50 gives two spaces and "50"; longer numbers are not cut.
std::string Num4(int value) {
    return Printf("%4d", value);
}

void ComposeTechnique(const Curve& curve, ParameterPanelTexts& t) {
    auto p = [&curve](int slotIndex) { return curve.GetParam(slotIndex); };
    const int tech = p(slot::Technique);
    const int sweepMode = p(slot::SweepMode);
    // For a linear sweep the StepOrRate slot holds a scan rate code instead of a potential step.
    // The early return leaves the channel list empty.
    if (tech == technique::LinearSweep) {
        t.technique = "LSV" + Pick(kSweeps, sweepMode) + ", " + Printf("%d ", p(slot::PointCount)) +
                      "punktów";
        t.sampling = std::string("dE/dt  : ") + ScanRateName(p(slot::StepOrRate));
        return;
    }
    t.technique = Pick(kPulseTechniques, tech) + Pick(kSweeps, sweepMode) + ", " +
                  Pick(kModes, p(slot::MeasurementMode) != 0 ? 1 : 0);
    // A mask of 144 (128 + 16) lists channels 1 and 4.
    const int mask = p(slot::ChannelMask);
    if (mask > 0) {
        // Channel 1 is the highest bit of the mask's low byte.
        t.channels = "Kanały : ";
        for (int channel = 1; channel <= 8; ++channel)
            if (mask & (1 << (8 - channel))) t.channels += Printf("%1d ", channel);
    }
    t.sampling = "Próbkowanie : " + Pick(kSamplings, p(slot::Sampling)) +
                 Printf(", %d ", p(slot::PointCount)) + "punktów";
}

void ComposeValues(const Curve& curve, ParameterPanelTexts& t) {
    auto p = [&curve](int slotIndex) { return curve.GetParam(slotIndex); };
    const int tech = p(slot::Technique);
    const bool linear = tech == technique::LinearSweep;
    const int sweepMode = p(slot::SweepMode);
    t.ep = Num4(p(slot::StartPotential));
    t.ek = Num4(p(slot::EndPotential));
    // The slot is a scan rate here, already shown by ComposeTechnique.
    t.esShown = !linear;
    if (!linear) t.es = Num4(p(slot::StepOrRate));
    if (tech == technique::NormalPulse) {
        t.fourthLabel = "E0";
    } else if (tech == technique::DifferentialPulse || tech == technique::SquareWave) {
        t.fourthLabel = "dE";
    } else if (linear && sweepMode == 2 && p(slot::StartPotentialOption) == 1) {
        t.fourthLabel = "Es";
    }
    // The label decides whether the field is visible: a technique that set none above hides it,
    // and the PulseAmplitude slot is then not read.
    t.fourthShown = !t.fourthLabel.empty();
    if (t.fourthShown) t.fourthValue = Num4(p(slot::PulseAmplitude));

    if (linear) {
        t.twShown = false;
        t.time3Shown = false;
        // The option changes only label and unit; the stored number is printed without conversion.
        const bool seconds = p(slot::StartPotentialOption) != 0;
        t.time1Label = seconds ? "ts" : "td";
        t.time1Unit = seconds ? "s" : "ms";
        t.time1Value = Num4(p(slot::DelayTime));
    } else {
        t.time1Label = "tp";
        t.time1Value = Num4(p(slot::PulseTime));
        t.twValue = Num4(p(slot::WaitTime));
        // The same DelayTime slot is shown under either label, depending on the measurement mode.
        t.time3Label = p(slot::MeasurementMode) != 0 ? "td" : "tk";
        t.time3Value = Num4(p(slot::DelayTime));
    }
}

void ComposeElectrode(const Curve& curve, ParameterPanelTexts& t) {
    auto p = [&curve](int slotIndex) { return curve.GetParam(slotIndex); };
    const int electrodeCode = p(slot::Electrode);
    t.electrode = Pick(kElectrodes, electrodeCode);
    if (electrodeCode == electrode::Cgmde || electrodeCode == electrode::CgmdeMicro)
        t.electrode += Pick(kCgmdeModes, p(slot::CgmdeMode));
    t.electrode += Pick(kCells, p(slot::Cell));

    // Narrower than the test above: CgmdeMicro gets the mode text but no drop table.
    if (electrodeCode == electrode::Cgmde) {
        t.dropHeaders = {"kropla", "impuls", "przerwa"};
        // In the two i-t modes (codes 2 and 3) the gap is computed from the pulse timing: delay
        // 100, pulse 40 and wait 60 give 100 + 2 * (40 + 60) = 300. The other modes have it
        // stored.
        const int gap = p(slot::CgmdeMode) > 1
                            ? p(slot::DelayTime) + 2 * (p(slot::PulseTime) + p(slot::WaitTime))
                            : p(slot::CgmdePauseTime);
        t.dropValues = {Num4(p(slot::CgmdeImpulseCount)), Num4(p(slot::CgmdeValveTime)), Num4(gap)};
        t.dropUnit = "ms";
    }
    // The stored count is capped so that the loop stays within the pause slots; t.pauses must have
    // at least kPauseSlots entries.
    const int pauseCount = std::min(p(slot::PauseCount), slot::kPauseSlots);
    if (electrodeCode != electrode::Dme && pauseCount > 0) {
        t.pausesHeading = "PRZERWY";
        for (int k = 0; k < pauseCount; ++k) {
            auto& pause = t.pauses[static_cast<size_t>(k)];
            pause.number = Printf("%1d.", k + 1);
            // Pause k has its potential, minutes and seconds in three separate runs of consecutive
            // slots. One minute and five seconds print as "01:05".
            pause.potential = Printf("%4d mV", p(slot::PausePotential + k));
            pause.time = Printf("%02d:%02d", p(slot::PauseMinutes + k), p(slot::PauseSeconds + k));
        }
    }
}

}  // namespace

// The returned pointer refers to a string literal, so callers may keep it and must not free it.
const char* ElectrodeName(int electrodeCode) {
    if (electrodeCode < 0 || electrodeCode >= static_cast<int>(kElectrodes.size())) return "";
    return kElectrodes[static_cast<size_t>(electrodeCode)];
}

const char* SweepText(int sweepMode) {
    if (sweepMode < 0 || sweepMode >= static_cast<int>(kSweeps.size())) return "";
    return kSweeps[static_cast<size_t>(sweepMode)];
}

ParameterPanelTexts ComposeParameterPanel(const Curve* curve) {
    ParameterPanelTexts t;
    if (curve == nullptr) return t;
    auto p = [curve](int slotIndex) { return curve->GetParam(slotIndex); };
    t.fileName = Utf8Lower(ShortenTail(curve->GetFileName(), kPanelFileNameChars) + " ");
    t.curveName = curve->GetName() + " ";
    t.date = Printf("%2d/%02d/%4d ", p(slot::Day), p(slot::Month), p(slot::Year));
    t.time = Printf("%02d:%02d:%02d ", p(slot::Hour), p(slot::Minute), p(slot::Second));
    t.comment = curve->GetComment();
    ComposeTechnique(*curve, t);
    t.range = RangeName(UnitCodeFor(p(slot::CurrentRange), p(slot::Electrode)));
    if (p(slot::Averaging) >= 2) {
        t.averagingLabel = "Uśrednianie : ";
        t.averagingValue = Printf("%d ", p(slot::Averaging));
    }
    // Must come after the averaging test, because it overwrites its result: in a multicyclic
    // linear sweep the Averaging slot holds the number of cycles. A count below 2 is shown here
    // too.
    if (p(slot::Technique) == technique::LinearSweep && p(slot::SweepMode) == sweep::Multicyclic) {
        t.averagingLabel = "Liczba cykli : ";
        t.averagingValue = std::to_string(p(slot::Averaging));
    }
    ComposeValues(*curve, t);
    ComposeElectrode(*curve, t);
    if (p(slot::RawDataFlag) != 0) t.bottomLine = "Dane nieuśrednione";
    return t;
}

}  // namespace quorvel
