// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/curve.h"

namespace quorvel {

// What the document and the measurement ask of the windows that show it. Every function has
// an empty default so that the CLI and the tests implement only what they watch.
class View {
  public:
    virtual ~View() = default;
    // The curve list, the graph and the parameter panel follow the store.
    virtual void Refresh() {}
    // The X-axis mode changed: the graph takes the caption and redraws the curves whole.
    virtual void AxisModeChanged(int mode, const std::string& caption) {
        (void)mode;
        (void)caption;
    }
    virtual void SetStatusText(const std::string& text) { (void)text; }
    // Locks the controls while a measurement runs or a marker mode collects markers.
    virtual void LockControls(bool locked) { (void)locked; }
    // Asks for a coalesced repaint of the graph (the view repaints at most every 50 ms).
    virtual void RequestRepaint() {}
    // The peak search filled the document's extrema (ProcessingState::peaks): draw their marks
    // and repaint at once.
    virtual void ShowPeakMarks() {}

    // --- marker modes (marker_modes.cpp) ---
    // The prompt of the current marker task for the status bar (empty: none).
    virtual void ShowPrompt(const std::string& text) { (void)text; }
    // The mode, the markers or the slider state of MarkerModes changed: the graph redraws them;
    // after a reset every program cursor is hidden.
    virtual void MarkersChanged(bool reset) { (void)reset; }
    // The relative height's base line or HeightCursor followed the mouse: redraw them at once.
    virtual void MarkerTrackingChanged() {}
    // Scale both axes once to the data (the four-marker task ends so).
    virtual void FitGraph() {}
    // A two-marker task handed its markers to the document; its result waits in MarkerModes
    // (the view opens the task's dialog after the click has been handled).
    virtual void MarkerTaskCompleted(int task) { (void)task; }

    // --- measurement (doc_measurement.cpp) ---
    // The measurement started (marker mode "measuring": graph clicks ignored) or ended.
    virtual void MeasurementModeChanged(bool measuring) { (void)measuring; }
    // A measurement curve (index in the measurement list) needs its plot; the view attaches it
    // to the curve with Curve::AttachPlot.
    virtual void AddMeasurementPlot(int index, Curve& curve) {
        (void)index;
        (void)curve;
    }
    // Point `point` of measurement curve `curve` got its current: refresh the graph for it and
    // call CQuorvelDoc::MeasurementRepainted once it is drawn.
    virtual void RefreshMeasurementPoint(int curve, int point) {
        (void)curve;
        (void)point;
    }
    // The measurement ended: draw every point measured so far, show point `point` of
    // measurement curve `curve` in the progress fields and repaint the graph at once, before
    // the save question is shown.
    virtual void DrawMeasurementNow(int curve, int point) {
        (void)curve;
        (void)point;
    }
    // The progress fields (status of the run, pulse number, point) changed.
    virtual void RefreshFields() {}
};

}  // namespace quorvel
