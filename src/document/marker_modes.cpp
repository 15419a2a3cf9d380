// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/marker_modes.h"

#include <limits>
#include <utility>

#include "core/formatting.h"
#include "document/cquorvel_doc.h"

namespace quorvel {

namespace marker {

// Turns clicks and mouse moves on the graph into markers, a base line and document operations.
// SetMode resets all state and runs StepTask once to lock the controls and show the prompt; later
// StepTask calls come from the clicks and do the task's work. LeftClick raises count_ and
// RightClick lowers it, and the count decides which marker or operation is next. Completing a
// task, or stepping back below zero, goes through ResetModes to ModeActivate.
const char* TaskPrompt(int task) {
    switch (task) {
        case TaskBackground:
            return "GENERACJA TŁA: Ustaw cztery wskaźniki. Użyj lewego przycisku myszy, aby "
                   "dodać wskaźnik. Użyj prawego, aby cofnąć operację.";
        case TaskCalibrationData:
            return "DANE DO KALIBRACJI: Ustaw dwa wskaźniki. Użyj lewego przycisku myszy, aby "
                   "dodać wskaźnik. Użyj prawego, aby cofnąć operację.";
        case TaskPeakAnalysis:
            return "ANALIZA PIKU/FALI: Ustaw dwa wskaźniki. Użyj lewego przycisku myszy dodać "
                   "wskaźnik. Użyj prawego, aby cofnąć operację.";
        case TaskRegression:
            return "ANALIZA REGRESJI: Ustaw dwa wskaźniki. Użyj lewego przycisku myszy, aby "
                   "dodać wskaźnik. Użyj prawego, aby cofnąć operację.";
        case TaskShift:
            return "PRZESUWANIE KRZYWEJ: Użyj lewego przycisku myszy aby przesunąć aktywną "
                   "krzywą. Użyj prawego aby zakończyć operację.";
        case TaskRelativeHeight:
            return "WYSOKOŚĆ WZGLĘDNA: Użyj lewego przycisku myszy aby ustawić pierwszy punkt "
                   "krzywej bazowej. Użyj prawego, aby cofnąć operację.";
        default:
            return "";
    }
}

}  // namespace marker

// ResetModes calls the view, so the document must already be able to give one when this object is
// built.
MarkerModes::MarkerModes(CQuorvelDoc& doc) : doc_(doc) {
    ResetModes();
}

void MarkerModes::Changed(bool reset) {
    doc_.GetView().MarkersChanged(reset);
}

// Clears the mode, markers and base line, but not the results of the last two-marker task, which
// are read after the mode has ended. height_ also keeps its last value until the relative height
// starts again.
void MarkerModes::ResetModes() {
    autoScale_ = false;
    locked_ = false;
    doc_.GetView().LockControls(false);
    count_ = 0;
    mode_ = marker::ModeActivate;
    task_ = marker::TaskNone;
    sliderEnabled_ = true;
    for (MarkerPoint& m : markers_) m = MarkerPoint{};
    // A base line left over from an interrupted relative height goes with its mode.
    rubberBand_ = false;
    tracking_ = false;
    baseLine_ = BaseLineState{};
    heightShown_ = false;
    prompt_.clear();
    doc_.GetView().ShowPrompt(prompt_);
    Changed(true);
}

void MarkerModes::SetMode(int mode, int task) {
    ResetModes();
    mode_ = mode;
    task_ = task;
    firstStep_ = true;
    // Must follow the reset and the setting of task_ and firstStep_: this call only announces the
    // task and leaves its work to the clicks.
    StepTask();
    switch (mode) {
        case marker::ModeRelativeHeight:
            rubberBand_ = false;
            tracking_ = false;
            height_ = std::numeric_limits<double>::quiet_NaN();
            sliderEnabled_ = false;
            autoScale_ = true;
            break;
        case marker::ModeTwoMarkers:
        case marker::ModeFourMarkers:
            sliderEnabled_ = false;
            break;
        case marker::ModeMeasuring:
            // The growing curve stays in view while it is measured.
            autoScale_ = true;
            locked_ = true;
            doc_.GetView().LockControls(true);
            break;
        default:
            break;
    }
    Changed(false);
}

void MarkerModes::StepTask() {
    if (firstStep_) {
        firstStep_ = false;
        // ModeMeasuring entered with TaskNone leaves here without a lock, which is why SetMode
        // locks the controls for it separately.
        if (task_ < marker::TaskBackground || task_ > marker::TaskRelativeHeight) return;
        locked_ = true;
        doc_.GetView().LockControls(true);
        prompt_ = marker::TaskPrompt(task_);
        doc_.GetView().ShowPrompt(prompt_);
        return;
    }
    switch (task_) {
        case marker::TaskBackground:
            StepBackground();
            break;
        case marker::TaskCalibrationData:
        case marker::TaskPeakAnalysis:
        case marker::TaskRegression:
            StepTwoMarkers();
            break;
        case marker::TaskShift:
            StepShift();
            break;
        default:
            // The relative height does its work in the clicks and the mouse moves.
            break;
    }
}

// Clicks 1 to 4 place markers and drop any generated background, click 5 generates one from the
// four points, and click 6 subtracts it. A right click after the fifth brings the count back to 4
// and so hides the background again.
void MarkerModes::StepBackground() {
    if (count_ == 5) {
        doc_.Processing().GenerateBackgroundAt(markers_[0].point, markers_[1].point,
                                               markers_[2].point, markers_[3].point);
        doc_.RefreshViews();
        return;
    }
    if (count_ == 6) {
        doc_.Processing().SubtractGeneratedBackground();
        doc_.RefreshViews();
        return;
    }
    doc_.Processing().HideGeneratedBackground();
}

void MarkerModes::StepTwoMarkers() {
    if (count_ <= 2) return;
    // The operation always gets the left marker first; at equal X the second one counts as left.
    const bool firstLeft = markers_[0].x < markers_[1].x;
    // If the first click was at X 50 and the second at -100, 50 < -100 is false, so from takes the
    // second marker's point and to the first's.
    const int from = firstLeft ? markers_[0].point : markers_[1].point;
    const int to = firstLeft ? markers_[1].point : markers_[0].point;
    // ResetModes clears task_ and the markers, so the task and both points are copied before it.
    const int task = task_;
    ResetModes();
    switch (task) {
        case marker::TaskCalibrationData:
            calibrationRows_ = doc_.Calibration().CalibrationDataRows(from, to);
            break;
        case marker::TaskPeakAnalysis:
            peakFields_ = doc_.Calibration().PeakStatistics(from, to);
            break;
        default:
            regression_ = doc_.Calibration().ResultsStatisticsFor(from, to);
            break;
    }
    // Comes after the result is stored, so that the view can read it while handling this call.
    doc_.GetView().MarkerTaskCompleted(task);
    doc_.RefreshViews();
}

void MarkerModes::StepShift() {
    // The curve moves so that its point under the click comes to the click's height.
    if (!clickOnPoint_) return;
    // A click at height 3.0 over a point drawn at 2.5 shifts the curve by +0.5.
    doc_.Processing().ShiftActiveCurve(clickY_ - clickPointY_);
}

void MarkerModes::ShowMarker(int k, const GraphHit& hit) {
    MarkerPoint& m = markers_.at(static_cast<size_t>(k));
    m.shown = true;
    m.point = hit.point;
    // The marker snaps to the X of the nearest curve point; without one it stays at the click's X
    // with point -1.
    m.x = hit.point >= 0 ? hit.pointX : hit.x;
    doc_.GetView().SetStatusText(MarkerText());
}

void MarkerModes::HideMarker(int k) {
    markers_.at(static_cast<size_t>(k)) = MarkerPoint{};
    doc_.GetView().SetStatusText(MarkerText());
}

void MarkerModes::HideBaseLine() {
    rubberBand_ = false;
    tracking_ = false;
    baseLine_ = BaseLineState{};
}

// The first click anchors the line, the second fixes it and starts the height readout, and the
// third ends the mode.
void MarkerModes::ClickRelativeHeight(const GraphHit& hit) {
    if (count_ == 1) {
        baseLine_.shown = false;
        baseX_ = hit.x;
        baseY_ = hit.y;
        rubberBand_ = true;
        tracking_ = false;
    } else if (count_ == 2) {
        // The line is fixed through the second click, where the rubber band last stood.
        MouseMove(hit);
        rubberBand_ = false;
        tracking_ = true;
        heightShown_ = true;
        // With tracking_ now set, this second call computes the height at the click itself, so the
        // readout does not wait for a mouse move.
        MouseMove(hit);
    } else {
        HideBaseLine();
        ResetModes();
        return;
    }
    Changed(false);
}

void MarkerModes::RightClickRelativeHeight() {
    if (count_ == 0) {
        HideBaseLine();
    } else if (count_ == 1) {
        // Back from the second click to the first: the anchor in baseX_ and baseY_ is kept, and
        // the line follows the mouse from it again.
        rubberBand_ = true;
        tracking_ = false;
        baseLine_.shown = true;
        baseLine_.hasData = false;
        heightShown_ = false;
    }
}

void MarkerModes::LeftClick(const GraphHit& hit) {
    if (mode_ == marker::ModeMeasuring) return;
    // Raised before the switch, so the cases see 1 for the first click and marker k belongs to
    // click k + 1.
    count_ += 1;
    clickX_ = hit.x;
    clickY_ = hit.y;
    clickOnPoint_ = hit.point >= 0;
    clickPointY_ = hit.pointY;
    switch (mode_) {
        case marker::ModeActivate:
            count_ = 0;
            if (doc_.Store().Count() > 0 && hit.curve >= 0) doc_.Select(hit.curve);
            return;
        case marker::ModeRelativeHeight:
            ClickRelativeHeight(hit);
            return;
        case marker::ModeShift:
            // Held at zero however many shifts are made, so a single right click takes it to -1
            // and ends the mode.
            count_ = 0;
            StepTask();
            break;
        case marker::ModeTwoMarkers:
            if (count_ <= 2) {
                ShowMarker(count_ - 1, hit);
            } else {
                // The third click sets no marker but runs the task, which resets the mode and
                // tells the view itself.
                StepTask();
                return;
            }
            break;
        case marker::ModeFourMarkers:
            if (count_ <= 4) {
                StepTask();
                ShowMarker(count_ - 1, hit);
            } else if (count_ == 5) {
                StepTask();
            } else {
                StepTask();
                doc_.GetView().FitGraph();
                ResetModes();
                doc_.RefreshViews();
                return;
            }
            break;
        default:
            break;
    }
    Changed(false);
}

void MarkerModes::RightClick() {
    if (mode_ == marker::ModeMeasuring) return;
    // Lowered first, so it becomes the index of the marker to take back: from 2 to 1 hides
    // markers_[1]. With no clicks left to undo, the whole mode is reset.
    count_ -= 1;
    if (count_ < 0) {
        ResetModes();
        return;
    }
    switch (mode_) {
        case marker::ModeRelativeHeight:
            RightClickRelativeHeight();
            break;
        case marker::ModeTwoMarkers:
            if (count_ < 2) HideMarker(count_);
            break;
        case marker::ModeFourMarkers:
            // Back from the fifth click the markers stay; only the generated background goes.
            if (count_ == 4) {
                StepTask();
            } else {
                HideMarker(count_);
            }
            break;
        default:
            break;
    }
    Changed(false);
}

// The hit made here keeps point -1, so while the height is tracked this form gives a height that
// is not a number.
void MarkerModes::MouseMove(double x, double y) {
    GraphHit hit;
    hit.x = x;
    hit.y = y;
    MouseMove(hit);
}

void MarkerModes::MouseMove(const GraphHit& hit) {
    const CurveStore& store = doc_.Store();
    if (mode_ == marker::ModeActivate) {
        if (auto text = MousePositionText(store.XAxisMode(), hit.x, hit.y, store.UnitCode()))
            doc_.GetView().SetStatusText(*text);
        return;
    }
    if (mode_ != marker::ModeRelativeHeight) return;
    if (rubberBand_) {
        // Two points with the same X give no line: the slope is not a number and nothing shows.
        baseLine_.slope = (baseY_ - hit.y) / (baseX_ - hit.x);
        // An anchor at (10, 1) and the mouse at (20, 3) give slope -2 / -10 = 0.2 and intercept 1
        // - 0.2 * 10 = -1.
        baseLine_.intercept = baseY_ - baseLine_.slope * baseX_;
        baseLine_.shown = true;
        baseLine_.hasData = true;
        doc_.GetView().MarkerTrackingChanged();
    } else if (tracking_) {
        heightX_ = hit.x;
        const double curveY =
            hit.point >= 0 ? hit.pointY : std::numeric_limits<double>::quiet_NaN();
        // On that line, X 30 lies at 5, so a curve value of 6.5 gives 1.5; below the line the
        // height is negative.
        height_ = curveY - (baseLine_.slope * hit.x + baseLine_.intercept);
        if (auto text = RelativeHeightText(store.XAxisMode(), hit.x, height_, store.UnitCode()))
            doc_.GetView().SetStatusText(*text);
        doc_.GetView().MarkerTrackingChanged();
    }
}

std::string MarkerModes::MarkerText() const {
    // The qualified name is needed because the member function hides the free one. All four
    // markers are passed, so their numbers follow their position in the array.
    return ::quorvel::MarkerText(doc_.Store().XAxisMode(), markers_);
}

}  // namespace quorvel
