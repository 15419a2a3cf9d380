// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/marker_modes.h"

#include <utility>

#include "core/formatting.h"
#include "document/cquorvel_doc.h"

namespace quorvel {

namespace marker {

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

MarkerModes::MarkerModes(CQuorvelDoc& doc) : doc_(doc) {
    ResetModes();
}

void MarkerModes::Changed(bool reset) {
    doc_.GetView().MarkersChanged(reset);
}

void MarkerModes::ResetModes() {
    autoScale_ = false;
    locked_ = false;
    doc_.GetView().LockControls(false);
    count_ = 0;
    mode_ = marker::ModeActivate;
    task_ = marker::TaskNone;
    sliderEnabled_ = true;
    for (MarkerPoint& m : markers_) m = MarkerPoint{};
    prompt_.clear();
    doc_.GetView().ShowPrompt(prompt_);
    Changed(true);
}

void MarkerModes::SetMode(int mode, int task) {
    ResetModes();
    mode_ = mode;
    task_ = task;
    firstStep_ = true;
    StepTask();
    switch (mode) {
        case marker::ModeRelativeHeight:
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
        default:
            // The shift and the relative height need document commands of their own; their
            // clicks are counted and undone by the same rules meanwhile.
            break;
    }
}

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
    const int from = firstLeft ? markers_[0].point : markers_[1].point;
    const int to = firstLeft ? markers_[1].point : markers_[0].point;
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
    doc_.GetView().MarkerTaskCompleted(task);
    doc_.RefreshViews();
}

void MarkerModes::ShowMarker(int k, const GraphHit& hit) {
    MarkerPoint& m = markers_.at(static_cast<size_t>(k));
    m.shown = true;
    m.point = hit.point;
    m.x = hit.point >= 0 ? hit.pointX : hit.x;
    doc_.GetView().SetStatusText(MarkerText());
}

void MarkerModes::HideMarker(int k) {
    markers_.at(static_cast<size_t>(k)) = MarkerPoint{};
    doc_.GetView().SetStatusText(MarkerText());
}

void MarkerModes::LeftClick(const GraphHit& hit) {
    if (mode_ == marker::ModeMeasuring) return;
    count_ += 1;
    clickX_ = hit.x;
    clickY_ = hit.y;
    switch (mode_) {
        case marker::ModeActivate:
            count_ = 0;
            if (doc_.Store().Count() > 0 && hit.curve >= 0) doc_.Select(hit.curve);
            return;
        case marker::ModeShift:
            count_ = 0;
            StepTask();
            break;
        case marker::ModeTwoMarkers:
            if (count_ <= 2) {
                ShowMarker(count_ - 1, hit);
            } else {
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
            if (count_ >= 3) {
                ResetModes();
                return;
            }
            break;
    }
    Changed(false);
}

void MarkerModes::RightClick() {
    if (mode_ == marker::ModeMeasuring) return;
    count_ -= 1;
    if (count_ < 0) {
        ResetModes();
        return;
    }
    switch (mode_) {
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

void MarkerModes::MouseMove(double x, double y) {
    if (mode_ != marker::ModeActivate) return;
    const CurveStore& store = doc_.Store();
    const std::string current = FormatCurrent(y, store.UnitCode());
    switch (store.XAxisMode()) {
        case x_axis::Potential:
            doc_.GetView().SetStatusText("Położenie myszy: E = " + FormatPotential(x) +
                                         "    I = " + current);
            break;
        case x_axis::Time:
            doc_.GetView().SetStatusText("Położenie myszy: t = " + FormatMilliseconds(x) +
                                         "    I = " + current);
            break;
        default:
            break;
    }
}

std::string MarkerModes::MarkerText() const {
    const int axisMode = doc_.Store().XAxisMode();
    if (axisMode != x_axis::Potential && axisMode != x_axis::Time) return "";
    std::string text;
    for (int k = 0; k < marker::kMarkers; ++k) {
        const MarkerPoint& m = markers_[static_cast<size_t>(k)];
        if (!m.shown) continue;
        text += "Kursor " + std::to_string(k + 1) + ": " +
                (axisMode == x_axis::Potential ? FormatPotential(m.x) : FormatMilliseconds(m.x)) +
                "     ";
    }
    return text;
}

}  // namespace quorvel
