// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "document/calibration_state.h"
#include "document/marker_texts.h"

namespace quorvel {

class CQuorvelDoc;

namespace marker {
// Modes of the mouse in the graph.
inline constexpr int ModeActivate = 1;
inline constexpr int ModeRelativeHeight = 5;
inline constexpr int ModeShift = 6;
inline constexpr int ModeTwoMarkers = 7;
inline constexpr int ModeFourMarkers = 8;
inline constexpr int ModeMeasuring = 9;

// Tasks the modes carry out once their markers are set.
inline constexpr int TaskNone = 0;
inline constexpr int TaskBackground = 1;
inline constexpr int TaskCalibrationData = 2;
inline constexpr int TaskPeakAnalysis = 3;
inline constexpr int TaskRegression = 4;
inline constexpr int TaskShift = 5;
inline constexpr int TaskRelativeHeight = 6;

// The eight program cursors of the graph.
inline constexpr int PickCursor = 0;
inline constexpr int HeightCursor = 1;
inline constexpr int Marker1 = 2;
inline constexpr int Marker4 = 5;
inline constexpr int ShiftCursor = 6;
inline constexpr int ReadoutCursor = 7;
inline constexpr int kMarkers = 4;

// The status-bar prompt of a task; empty for TaskNone and unknown tasks.
const char* TaskPrompt(int task);
}  // namespace marker

// What a click on the graph hit, as the graph maps it.
struct GraphHit {
    double x = 0.0;  // data coordinates of the click
    double y = 0.0;
    int point = -1;       // the active curve's point nearest by X, -1 without one
    double pointX = 0.0;  // that point's X in the current X-axis mode
    double pointY = 0.0;  // and its value as drawn (the cursors that follow the plot sit there)
    int curve = -1;       // store index of the curve whose point lies nearest on screen
};

// The base line of the relative height, y = slope * x + intercept, as the graph draws it.
struct BaseLineState {
    bool shown = false;    // the "BaseLine" plot is visible
    bool hasData = false;  // false: the plot is shown empty until the next mouse move
    double slope = 0.0;
    double intercept = 0.0;
};

// The mouse's state machine over the graph, free of any widget: it counts the clicks of the
// current mode, keeps the markers as point indices, locks the controls while a task collects
// them, and calls the document when a task is complete. The graph maps clicks to point indices
// and draws whatever this machine holds when the view hears MarkersChanged.
class MarkerModes {
  public:
    explicit MarkerModes(CQuorvelDoc& doc);
    MarkerModes(const MarkerModes&) = delete;
    MarkerModes& operator=(const MarkerModes&) = delete;

    void SetMode(int mode, int task);
    void ResetModes();
    void LeftClick(const GraphHit& hit);
    void RightClick();
    // The relative height needs the active curve's point under the mouse (hit.point, pointY);
    // the other modes use only the position.
    void MouseMove(const GraphHit& hit);
    void MouseMove(double x, double y);

    int Mode() const { return mode_; }
    int Task() const { return task_; }
    int Count() const { return count_; }
    bool Locked() const { return locked_; }
    // The slider stays usable only in the modes without a task.
    bool SliderEnabled() const { return sliderEnabled_; }
    // A measurement and the relative height keep the axes fitted to the data continuously.
    bool AutoScale() const { return autoScale_; }
    const std::string& Prompt() const { return prompt_; }
    const MarkerPoint& Marker(int k) const { return markers_.at(static_cast<size_t>(k)); }
    // "Kursor 1: -120.0 mV     Kursor 2: ..." for the shown markers.
    std::string MarkerText() const;
    // The relative height: its base line, and HeightCursor (shown from the second click on,
    // at heightX on the active curve).
    const BaseLineState& BaseLine() const { return baseLine_; }
    bool HeightCursorShown() const { return heightShown_; }
    double HeightCursorX() const { return heightX_; }
    // The height of the last tracked point above the base line (µA); not a number before.
    double RelativeHeight() const { return height_; }

    // Results of the last completed two-marker task, kept for the dialog that shows them.
    const std::optional<std::vector<CalibrationDataRow>>& CalibrationRows() const {
        return calibrationRows_;
    }
    const std::optional<StatisticsFields>& PeakFields() const { return peakFields_; }
    const std::optional<ResultsStatistics>& RegressionFields() const { return regression_; }

  private:
    void StepTask();
    void StepBackground();
    void StepTwoMarkers();
    void StepShift();
    void ClickRelativeHeight(const GraphHit& hit);
    void RightClickRelativeHeight();
    void HideBaseLine();
    void ShowMarker(int k, const GraphHit& hit);
    void HideMarker(int k);
    void Changed(bool reset);

    CQuorvelDoc& doc_;
    int mode_ = marker::ModeActivate;
    int task_ = marker::TaskNone;
    int count_ = 0;
    bool firstStep_ = false;
    bool locked_ = false;
    bool sliderEnabled_ = true;
    bool autoScale_ = false;
    double clickX_ = 0.0;
    double clickY_ = 0.0;
    double clickPointY_ = 0.0;
    bool clickOnPoint_ = false;
    double baseX_ = 0.0;
    double baseY_ = 0.0;
    bool rubberBand_ = false;
    bool tracking_ = false;
    BaseLineState baseLine_;
    bool heightShown_ = false;
    double heightX_ = 0.0;
    double height_ = 0.0;
    std::string prompt_;
    std::array<MarkerPoint, marker::kMarkers> markers_{};
    std::optional<std::vector<CalibrationDataRow>> calibrationRows_;
    std::optional<StatisticsFields> peakFields_;
    std::optional<ResultsStatistics> regression_;
};

}  // namespace quorvel
