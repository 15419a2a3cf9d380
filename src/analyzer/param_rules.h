// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules of the parameter dialogs as pure functions: field ranges, the point-count rule,
// which controls are enabled and how they are labelled, how the checked buttons become slot
// values, and the advanced settings. The dialogs show what these functions decide.

#include <array>
#include <optional>
#include <string>

#include "analyzer/parameter_set.h"
#include "core/curve_params.h"

namespace quorvel {

struct ParamRange {
    int min = 0;
    int max = 0;
    bool nonZero = false;  // 0 lies inside the bounds but is refused
    bool Contains(long long value) const {
        return value >= min && value <= max && !(nonZero && value == 0);
    }
};

// Range a dialog accepts for a slot of the pulse or linear set; nullopt for slots the dialogs
// do not edit as numbers. StepOrRate is a step in mV for the pulse set and a scan-rate index
// for the linear set.
std::optional<ParamRange> ParamRangeFor(int family, int slotIndex);
// The values the dialogs offer for a slot: the number ranges above and, for the slots set by
// buttons, the codes of those buttons (technique, sampling, cell, measurement mode, sweep mode,
// electrode, channels, start-potential option, raw data). nullopt for slots the dialogs do not
// set; CurrentRange is checked against the electrode's list by ElectrodeHasRange instead.
std::optional<ParamRange> SlotRuleFor(int family, int slotIndex);
// Es of the pulse dialog: a sweep (Ep != Ek) needs a step other than 0.
ParamRange PulseStepRange(bool sweep);
// Range of the CGMDE dialog's "Krople przed pomiarem" field.
inline constexpr ParamRange kDropsRange{0, 20};
// The message of a field outside its range, naming the bounds.
std::string RangeMessage(const ParamRange& range);

// "l. punktów" of the pulse dialog: |floor((Ek - Ep) / Es)| when Ep != Ek (and Es != 0), else
// the typed value.
int DialogPointCount(int ep, int ek, int es, int typedCount);

// --- pulse dialog ---------------------------------------------------------------------------

// What the pulse dialog shows; filled from the set and changed by the operator.
struct PulseDialogInput {
    int technique = 0;
    int electrodeButton = 1;      // 0 "DME", 1 "stała", 2 "CGMDE"
    bool micro = false;           // "Mikroelektroda" checked
    bool multiElectrode = false;  // Electrode 6: chosen in the advanced settings
    bool epEqualsEk = false;
    int pauseCount = 0;
    bool programInFile = false;
};

struct PulseDialogEnabling {
    bool amplitude = false;
    const char* amplitudeLabel = "dE";  // "E0" for NP
    bool pointCount = false;
    bool step = false;
    bool cgmde = false;       // "CGMDE >>"
    bool pauses = false;      // "Przerwy >>"
    bool pauseCount = false;  // "przerwy" field
    bool dme = false;
    bool electrodeButtons = false;
    bool microBox = false;  // "Mikroelektroda" enabled
    bool microChecked = false;
    bool seeAdvanced = false;   // "Patrz zaawansowane" beside the electrode group
    bool seriesNotice = false;  // the notice over the upper part of the dialog
};
PulseDialogEnabling PulseEnabling(const PulseDialogInput& in);

// The dialog's text beside the electrode group with Electrode 6, and the series notice.
inline constexpr const char* kSeeAdvancedText = "Patrz zaawansowane";
inline constexpr const char* kSeriesNoticeText =
    "Pomiar przeprowadzony według serii pomiarów. Sprawdź ustawienia zaawansowane.";

// The electrode buttons as the dialog opens them for a stored Electrode code.
struct ElectrodeButtons {
    int button = 1;  // 0 DME, 1 stała, 2 CGMDE
    bool micro = false;
    bool multiElectrode = false;
};
ElectrodeButtons ButtonsForElectrode(int electrodeCode);
// Checking "Mikroelektroda" while "DME" is checked moves the choice to "stała".
int ButtonAfterMicroChecked(int electrodeButton);
// The Electrode code stored from the buttons ("Mikroelektroda" checked and disabled keeps 6).
int StoredElectrode(const ElectrodeButtons& buttons);

// Range button checked for a stored CurrentRange: an index beyond the list checks the last one.
int RangeButtonFor(int storedRange, bool micro);
inline constexpr int kNormalRangeCount = 7;
inline constexpr int kMicroRangeCount = 4;
// How many current ranges an electrode offers: the microelectrodes and the array have the
// short list (a range beyond it has no conversion factor and would measure zeros).
int RangeCountFor(int electrodeCode);
// CurrentRange stored from the checked button (-1: none checked, stored as 0).
int StoredRange(int checkedButton);
// Electrode codes from 3 on measure on the microelectrode list, the others on the normal one.
bool UsesMicroRanges(int electrodeCode);
// Whether the electrode has the CurrentRange index: a range it does not have saturates or reads
// zero, so it is refused where it is chosen.
bool ElectrodeHasRange(int electrodeCode, int currentRange);
// The ranges of the electrode's list, for a message that names them ("100 mA, 10 mA, ...").
std::string RangeNamesFor(int electrodeCode);
// Shown when the dialog's list of the chosen electrode has no range checked; it names the
// ranges that electrode has.
std::string NoRangeMessage(int electrodeCode);

// Stores the pulse dialog's fields into the set. PulseAmplitude is taken only for NP, DP, SQW.
struct PulseDialogFields {
    int technique, sampling, cell, averaging, sweepMode, measurementMode;
    int ep, ek, es, amplitude, tp, tw, td, pointCount, stirTime, pauseCount;
    ElectrodeButtons electrode;
    int rangeButton;  // -1 when none is checked
};
void StorePulseDialog(const PulseDialogFields& f, CurveParams& set);

// --- linear dialog --------------------------------------------------------------------------

// Opening the linear dialog writes Technique 4, single sampling, polarographic mode and tp = tw =
// 0 into the linear set, whatever button closes it.
void PrepareLinearSetOnOpen(CurveParams& set);

struct LinearDialogLabels {
    const char* timeLabel = "td";  // "ts" with the start potential of a multicyclic sweep
    const char* timeUnit = "ms";   // "s"
    const char* averagingLabel = "uśrednianie";  // "liczba cykli" for a multicyclic sweep
    bool startOption = false;                    // "Potencjał startowy" enabled
    bool es = false;                             // Es enabled
};
LinearDialogLabels LinearLabels(int sweepMode, bool startOptionChecked);
// The averaging field when the sweep mode is changed: 0 -> 1 for single and cyclic, 1 -> 5 for
// multicyclic.
int AveragingOnSweepChange(int newSweepMode, int averaging);

struct LinearDialogFields {
    int rate, cell, averaging, sweepMode, ep, ek, es, td, stirTime, pauseCount, startOption;
    ElectrodeButtons electrode;
    int rangeButton;
};
void StoreLinearDialog(const LinearDialogFields& f, CurveParams& set);

// --- advanced settings ----------------------------------------------------------------------

struct AdvancedInput {
    bool rawData = false;
    bool programInFile = false;
    std::string programPath;
    bool programReadable = false;  // the path could be opened for reading
    bool multiElectrode = false;
    std::array<bool, kChannelCount> channels{};
    std::array<std::string, kChannelCount> names;
};
inline constexpr const char* kProgramFileMissingText =
    "Proszę wybrać plik do serii pomiarów/programowania pomiaru";
// Applies "Zapisz zmiany" to the pulse set and the settings. False (nothing stored) when the
// program file is wanted but cannot be read: the dialog shows kProgramFileMissingText.
bool ApplyAdvanced(const AdvancedInput& in, MeasurementSettings& settings);

}  // namespace quorvel
