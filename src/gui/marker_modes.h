// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "document/marker_modes.h"

namespace quorvel {

class CurveStore;
class GraphControl;
class GraphCursor;
class GraphPlot;

// The graph side of the marker modes: the eight program cursors, the mapping of a click to what
// it hit, and the drawing of the markers the document's MarkerModes holds. Cursors the graph
// carries beyond the eight (the peak marks) are never touched here.
class MarkerCursors {
  public:
    explicit MarkerCursors(GraphControl& graph);
    MarkerCursors(const MarkerCursors&) = delete;
    MarkerCursors& operator=(const MarkerCursors&) = delete;

    // The click in data coordinates as the state machine takes it: the active curve's point
    // nearest by X and, in the idle mode, the curve nearest on screen.
    GraphHit Hit(const CurveStore& store, int mode, double x, double y);
    // The mouse position with the active curve's point nearest by X, without picking a curve.
    GraphHit TrackHit(const CurveStore& store, double x, double y);
    // Shows the markers of the state machine on the active curve; a reset hides all eight.
    void Show(const MarkerModes& modes, const CurveStore& store, bool reset);
    // The relative height's base line ("BaseLine", between the ends of the X axis) and
    // HeightCursor as the state machine holds them; the caller repaints.
    void ShowTracking(const MarkerModes& modes, const CurveStore& store);
    // The cursors keep their point after the curves were drawn again (another X-axis mode).
    void FollowReplot();

    // "Kursor włącz/wyłącz".
    void ToggleReadoutCursor(const CurveStore& store);
    bool ReadoutShown() const;
    int ReadoutIndex() const;
    double ReadoutX() const;
    double ReadoutY() const;
    // With a single active curve whose plot exists, the eight cursors sit on that plot; true
    // when the readout cursor moved on screen.
    bool AttachCursors(const CurveStore& store);

  private:
    GraphCursor* CursorAt(int index) const;
    GraphPlot* ActivePlot(const CurveStore& store) const;
    void CreateCursors();

    GraphControl& graph_;
};

}  // namespace quorvel
