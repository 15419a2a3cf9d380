// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quorvel {

class CQuorvelDoc;
class GraphControl;
class GraphCursor;
class MesForm;
class MouseToolSlider;

namespace marker {
// Modes of the mouse in the graph.
inline constexpr int ModeActivate = 1;
inline constexpr int ModeRelativeHeight = 5;
inline constexpr int ModeShift = 6;
inline constexpr int ModeTwoMarkers = 7;
inline constexpr int ModeFourMarkers = 8;
inline constexpr int ModeMeasuring = 9;

// The eight program cursors of the graph.
inline constexpr int PickCursor = 0;
inline constexpr int HeightCursor = 1;
inline constexpr int Marker1 = 2;
inline constexpr int Marker4 = 5;
inline constexpr int ShiftCursor = 6;
inline constexpr int ReadoutCursor = 7;
}  // namespace marker

// The mouse's state machine over the graph. Clicks in the idle mode make the nearest curve the
// active one; while a measurement runs clicks are ignored and the controls stay locked. The
// modes that collect markers for the interpretation commands build on the same cursors.
class MarkerModes {
  public:
    MarkerModes(CQuorvelDoc& doc, GraphControl& graph, MouseToolSlider& slider, MesForm& form);
    MarkerModes(const MarkerModes&) = delete;
    MarkerModes& operator=(const MarkerModes&) = delete;

    void SetMode(int mode, int task);
    void ResetModes();
    int Mode() const { return mode_; }
    int Task() const { return task_; }

    // Plot-area events in data coordinates.
    void LeftClick(double x, double y);
    void RightClick();
    void MouseMove(double x, double y);

    // "Kursor włącz/wyłącz".
    void ToggleReadoutCursor();
    bool ReadoutShown() const;
    int ReadoutIndex() const;
    double ReadoutX() const;
    double ReadoutY() const;
    // With a single active curve whose plot exists, all eight cursors sit on that plot.
    void AttachCursors();

  private:
    GraphCursor* CursorAt(int index) const;
    void CreateCursors();

    CQuorvelDoc& doc_;
    GraphControl& graph_;
    MouseToolSlider& slider_;
    MesForm& form_;
    int mode_ = marker::ModeActivate;
    int task_ = 0;
    int count_ = 0;
    double clickX_ = 0.0;
    double clickY_ = 0.0;
};

}  // namespace quorvel
