// SPDX-License-Identifier: GPL-3.0-or-later
// Curve processing commands of the document: smoothing, spike removal, averaging, background and
// peak search.
#include "core/curve_params.h"
#include "document/cquorvel_doc.h"
#include "document/messages.h"
#include "processing/averaging.h"
#include "processing/smoothing.h"
#include "processing/spike_removal.h"

namespace quorvel {

namespace {

// Runs the operator's curve commands on the shared store, using the settings, background model and
// peak list kept in processing_. Commands that change curves check their preconditions first, then
// arm undo, change the curves in place and refresh the views. The background model is reached in
// two ways: it is generated from markers and subtracted from the current curve while
// backgroundShown is set, or a whole curve is remembered and subtracted from the active or the
// inactive curves.
constexpr const char* kNoCurvesAtAll = "Brak krzywych";
constexpr const char* kNoBackground = "Brak tła";
constexpr const char* kAllActive = "Aktywne wszystkie krzywe";
constexpr const char* kMedianOnRecords = "Numer xx";
constexpr const char* kMedianErrorCaption = "Błąd";
constexpr const char* kSkippedByLength =
    "Nie odjęto tła od krzywych o innej liczbie punktów niż tło; pominięte krzywe: ";

// A stored background has one value per point of the curve it was taken from; on a curve of
// another length it would leave a step where it ends, so such curves are left alone.
bool FitsBackground(const BackgroundModel& background, const Curve& curve) {
    // Any state but Stored passes whatever the length. A stored background of 200 values accepts a
    // curve whose processed count is 200 and refuses one with 199.
    return background.backgroundState != background_state::Stored ||
           ProcessedCount(curve) == background.backgroundLength;
}

// Copies field by field so that the spike settings already in use survive. A new smoothing setting
// has to be added here too, or it would be accepted from the form and never reach SmoothCurve.
void CopySmoothingFields(const InterpretationSettings& from, InterpretationSettings& to) {
    to.backgroundType = from.backgroundType;
    to.smoothingMethod = from.smoothingMethod;
    to.sgWindow = from.sgWindow;
    to.sgDegree = from.sgDegree;
    to.fftCutoffMode = from.fftCutoffMode;
    to.medianKind = from.medianKind;
    to.medianAperture = from.medianAperture;
    to.adaptiveWindow = from.adaptiveWindow;
    to.adaptiveMaxDegree = from.adaptiveMaxDegree;
    to.adaptiveConfidence = from.adaptiveConfidence;
}

// The counterpart for the spike form: the smoothing fields and the background type in use stay as
// they were.
void CopySpikeFields(const InterpretationSettings& from, InterpretationSettings& to) {
    to.spikeTest = from.spikeTest;
    to.spikeConfidence = from.spikeConfidence;
    to.spikeModelDegree = from.spikeModelDegree;
    to.spikeWindow = from.spikeWindow;
}

}  // namespace

ProcessingArea::ProcessingArea(CQuorvelDoc& doc, const Calibration& calibration)
    : DocArea(doc), calibration_(calibration) {}

bool ProcessingArea::CanOpenInterpretationSettings() {
    return RequireActive(kNoActiveCurves);
}

// True means the settings were accepted, not that anything was smoothed: Smooth can still refuse
// with its own message, and the new settings remain in force. Invalid settings are refused whole,
// before any field is copied.
bool ProcessingArea::ApplyInterpretationSettings(const InterpretationSettings& settings,
                                                 bool smoothNow) {
    if (!ValidateInterpretationSettings(settings)) {
        op_.ShowMessage(kInvalidParameters);
        return false;
    }
    CopySmoothingFields(settings, processing_.settings);
    if (smoothNow) Smooth();
    return true;
}

// Arms no undo and refreshes nothing; Smooth does both once around its loop. The median takes no
// itRecords, which is why Smooth turns that combination away beforehand. Any method value not
// listed falls to Savitzky-Golay.
void ProcessingArea::SmoothCurve(Curve& curve, bool itRecords) {
    const InterpretationSettings& s = processing_.settings;
    switch (s.smoothingMethod) {
        case smoothing_method::Fft:
            SmoothFft(curve, itRecords);
            break;
        case smoothing_method::Median:
            SmoothMedian(curve, s.medianKind, s.medianAperture);
            break;
        case smoothing_method::Adaptive:
            SmoothAdaptive(curve, s.adaptiveWindow, s.adaptiveMaxDegree, s.adaptiveConfidence,
                           itRecords);
            break;
        default:
            SmoothSavitzkyGolay(curve, s.sgWindow, s.sgDegree, itRecords);
            break;
    }
}

void ProcessingArea::Smooth() {
    if (!RequireActive(kNoActiveCurves)) return;
    // The record variants of CGMDE i-t curves apply to a single active curve only.
    Curve* single = store_.Current();
    // Without a single current curve this stays false, so i-t curves smoothed together with others
    // get the plain variants.
    const bool itRecords = single != nullptr && IsCgmdeItCurve(*single);
    // Refused before ArmUndo, so a command that changes nothing leaves no undo step behind.
    if (itRecords && processing_.settings.smoothingMethod == smoothing_method::Median) {
        op_.ShowMessage(kMedianOnRecords, kMedianErrorCaption);
        return;
    }
    ArmUndo("wygładzanie");
    for (int index : store_.ActiveIndices()) SmoothCurve(*store_.At(index), itRecords);
    RefreshViews();
}

bool ProcessingArea::CanOpenSpikeRemoval() {
    return RequireActive(kNoActiveCurves);
}

// Both checks come before the copy, so without an active curve the new settings are dropped as
// well, unlike in ApplyInterpretationSettings.
bool ProcessingArea::ApplySpikeRemoval(const InterpretationSettings& settings) {
    if (!ValidateSpikeSettings(settings)) {
        op_.ShowMessage(kInvalidParameters);
        return false;
    }
    if (!RequireActive(kNoActiveCurves)) return false;
    CopySpikeFields(settings, processing_.settings);
    // Armed once ahead of both branches, so a pass over all curves is covered by a single undo
    // step.
    ArmUndo("usuwanie zaburzeń");
    if (store_.CurrentIndex() == CurveStore::AllCurves) {
        // Each curve is made the single active curve in turn, as the command always did, so
        // the CGMDE record handling applies to each; no message is shown.
        for (int index = 0; index < store_.Count(); ++index) {
            store_.SelectCurve(index);
            Curve& curve = *store_.At(index);
            RemoveSpikes(curve, processing_.settings, IsCgmdeItCurve(curve));
        }
        // The loop leaves its last curve selected; this gives the operator back the state with all
        // curves active.
        store_.SelectCurve(CurveStore::AllCurves);
    } else {
        // Current() can be dereferenced without a test because RequireActive has passed and the
        // case of all curves was taken above.
        Curve& curve = *store_.Current();
        const std::vector<int> repaired =
            RemoveSpikes(curve, processing_.settings, IsCgmdeItCurve(curve));
        op_.ShowMessage(SpikeMessage(repaired));
    }
    RefreshViews();
    return true;
}

// Works on the whole store whatever the selection, so it asks for curves in the store and not for
// an active one.
void ProcessingArea::Average() {
    if (store_.Count() == 0) {
        op_.ShowMessage(kNoCurves);
        return;
    }
    if (!CanAverage(store_)) return;  // different point counts: nothing happens, no message
    ArmUndo("uśrednianie");
    AverageCurves(store_);
    RefreshViews();
}

bool ProcessingArea::CanGenerateBackground() {
    if (store_.Current() != nullptr) return true;
    op_.ShowMessage(kNoActiveCurve);
    return false;
}

// The markers go to GenerateBackground unchanged, and its result decides validity. A refusal
// clears backgroundShown, so a following SubtractGeneratedBackground leaves the curve alone
// instead of using an earlier model.
bool ProcessingArea::GenerateBackgroundAt(int m1, int m2, int m3, int m4) {
    Curve* curve = store_.Current();
    if (curve == nullptr) {
        op_.ShowMessage(kNoActiveCurve);
        return false;
    }
    const BackgroundResult result =
        GenerateBackground(processing_.background, *curve, m1, m2, m3, m4,
                           processing_.settings.backgroundType, store_.XAxisMode());
    if (result != BackgroundResult::Ok) {
        processing_.background.backgroundShown = false;
        op_.ShowMessage(kInvalidData);
        RefreshViews();
        return false;
    }
    RefreshViews();
    return true;
}

void ProcessingArea::SubtractGeneratedBackground() {
    Curve* curve = store_.Current();
    // Only a model generated in this marker pass is subtracted; after a refused generation
    // the curve stays as it is.
    if (curve == nullptr || !processing_.background.backgroundShown) {
        HideGeneratedBackground();
        return;
    }
    ArmUndo("odejmowanie tła");
    SubtractBackgroundModel(processing_.background, *curve, store_.XAxisMode());
    // Clearing the flag limits each generated model to one subtraction: a second call takes the
    // early return above.
    processing_.background.backgroundShown = false;
    RefreshViews();
}

void ProcessingArea::HideGeneratedBackground() {
    processing_.background.backgroundShown = false;
    RefreshViews();
}

// Needs one current curve, since only one can serve as the background. The curve is read through a
// const pointer and the store is not changed, hence no undo step.
void ProcessingArea::RememberActiveAsBackground() {
    if (store_.Count() == 0) {
        op_.ShowMessage(kNoCurvesAtAll);
        return;
    }
    const Curve* curve = store_.Current();
    if (curve == nullptr) {
        op_.ShowMessage(kNoActiveCurve);
        return;
    }
    RememberBackground(processing_.background, *curve);
    RefreshViews();
}

// The checks run from the general to the particular, so the operator sees one message, the first
// that applies: no curves, none active, no background.
void ProcessingArea::SubtractBackgroundFromActive() {
    if (store_.Count() == 0) {
        op_.ShowMessage(kNoCurves);
        return;
    }
    if (!RequireActive(kNoActiveCurves)) return;
    BackgroundModel& background = processing_.background;
    if (background.backgroundState == background_state::None) {
        op_.ShowMessage(kNoBackground);
        return;
    }
    SubtractBackgroundFrom(store_.ActiveIndices());
}

void ProcessingArea::SubtractBackgroundFromInactive() {
    if (store_.Count() == 0) {
        op_.ShowMessage(kNoCurves);
        return;
    }
    // With all curves active none is inactive, so this is reported before the background is even
    // looked at.
    if (store_.CurrentIndex() == CurveStore::AllCurves) {
        op_.ShowMessage(kAllActive);
        return;
    }
    BackgroundModel& background = processing_.background;
    if (background.backgroundState == background_state::None) {
        op_.ShowMessage(kNoBackground);
        return;
    }
    // With four curves and index 1 current this collects 0, 2 and 3. If the only curve is the
    // current one the list stays empty, and the shared step then just refreshes the views.
    std::vector<int> inactive;
    for (int index = 0; index < store_.Count(); ++index)
        if (index != store_.CurrentIndex()) inactive.push_back(index);
    SubtractBackgroundFrom(inactive);
}

// Shared end of both subtract commands, which have already made sure that a background exists.
// Fitting curves are picked out before anything changes, so undo is armed only when at least one
// curve will be altered.
void ProcessingArea::SubtractBackgroundFrom(const std::vector<int>& indices) {
    BackgroundModel& background = processing_.background;
    std::vector<int> fitting;
    for (const int index : indices)
        if (FitsBackground(background, *store_.At(index))) fitting.push_back(index);
    if (!fitting.empty()) {
        ArmUndo("odejmowanie tła");
        for (const int index : fitting)
            SubtractBackground(background, *store_.At(index), store_.XAxisMode());
    }
    // With five indices and three fitting curves the message reports 2. It appears even when
    // nothing was subtracted.
    const int skipped = static_cast<int>(indices.size() - fitting.size());
    if (skipped > 0) op_.ShowMessage(kSkippedByLength + std::to_string(skipped));
    RefreshViews();
}

void ProcessingArea::SearchPeaks() {
    const Curve* curve = store_.Current();
    if (curve == nullptr) {
        op_.ShowMessage(kNoActiveCurves);
        return;
    }
    processing_.peakMarks = true;
    // The qualified name is needed: inside the class a plain SearchPeaks would find this member
    // and not the free function. The new list replaces the former one, and the curve is only read,
    // so no undo is armed.
    processing_.peaks = ::quorvel::SearchPeaks(*curve);
    view_->ShowPeakMarks();
}

// Resets the state only and makes no view call; a caller that needs the change on screen has to
// refresh.
void ProcessingArea::ClearPeakMarks() {
    processing_.peakMarks = false;
    processing_.peaks.clear();
}

// Adds the calibration's curve shape to the caller's range, so callers need not know it; from and
// to are passed on unchecked.
double ProcessingArea::CurveHeight(const Curve& curve, int from, int to) const {
    return ::quorvel::CurveHeight(curve, from, to, calibration_.curveShape);
}

}  // namespace quorvel
