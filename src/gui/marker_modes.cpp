// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/marker_modes.h"

#include <algorithm>
#include <cmath>

#include "core/curve_store.h"
#include "gui/graph_control.h"

namespace quorvel {

namespace {
// Places the graph's program cursors and the base line from marker state owned elsewhere, and
// turns mouse positions into curve points. The cursors are created once, at construction, and
// later calls find them by index, so that order must stay as it is. Hits go out to the marker
// state machine, and its answer comes back through Show or ShowTracking. Plots are looked up
// through the store's current curve on each call, so no plot pointer is kept here.
constexpr const char* kBaseLinePlot = "BaseLine";
}  // namespace

MarkerCursors::MarkerCursors(GraphControl& graph) : graph_(graph) {
    CreateCursors();
}

void MarkerCursors::CreateCursors() {
    // Clearing first makes the new cursors start at index 0, so the marker constants address them
    // directly.
    graph_.RemoveAllCursors();
    for (int i = 0; i < graph::kProgramCursors; ++i) graph_.AddCursor();
    GraphCursor* pick = CursorAt(marker::PickCursor);
    pick->SetCrosshair(graph::CrosshairNone);
    pick->SetSymbol(graph::SymbolNone);
    GraphCursor* height = CursorAt(marker::HeightCursor);
    height->SetSnap(false);
    height->SetCrosshair(graph::CrosshairFull);
    height->SetSymbol(graph::SymbolSquare);
    height->SetColor(QColor(0, 255, 0));
    for (int i = marker::Marker1; i <= marker::Marker4; ++i) {
        CursorAt(i)->SetCrosshair(graph::CrosshairVertical);
        CursorAt(i)->SetSymbol(graph::SymbolPlus);
    }
    GraphCursor* shift = CursorAt(marker::ShiftCursor);
    shift->SetSnap(false);
    shift->SetCrosshair(graph::CrosshairNone);
    shift->SetSymbol(graph::SymbolNone);
    GraphCursor* readout = CursorAt(marker::ReadoutCursor);
    readout->SetCrosshair(graph::CrosshairVertical);
    readout->SetSymbol(graph::SymbolCircle);
    readout->SetColor(QColor(0, 110, 0));
}

GraphCursor* MarkerCursors::CursorAt(int index) const {
    return graph_.Cursor(index);
}

// Null when there is no current curve, it has no plot, or the graph no longer knows its id;
// callers must check.
GraphPlot* MarkerCursors::ActivePlot(const CurveStore& store) const {
    const Curve* curve = store.At(store.CurrentIndex());
    if (curve == nullptr || !curve->HasPlot()) return nullptr;
    return graph_.FindPlotById(curve->PlotId());
}

GraphHit MarkerCursors::TrackHit(const CurveStore& store, double x, double y) {
    GraphHit hit;
    hit.x = x;
    hit.y = y;
    if (GraphPlot* plot = ActivePlot(store)) {
        hit.point = plot->NearestByX(x);
        // Without a plot or a nearest point, the hit keeps its default point fields and carries
        // only the mouse position.
        if (hit.point >= 0) {
            hit.pointX = plot->PointX(hit.point);
            hit.pointY = plot->PointY(hit.point);
        }
    }
    return hit;
}

GraphHit MarkerCursors::Hit(const CurveStore& store, int mode, double x, double y) {
    GraphHit hit = TrackHit(store, x, y);
    if (mode != marker::ModeActivate || store.Count() == 0) return hit;
    GraphCursor* pick = CursorAt(marker::PickCursor);
    // The pick cursor is active only for this search, so it takes no part in the graph between
    // clicks.
    pick->SetActive(true);
    const GraphPlot* nearest = pick->MoveToNearest(x, y);
    pick->SetActive(false);
    if (nearest == nullptr) return hit;
    for (int i = 0; i < store.Count(); ++i) {
        // The plot found is matched back to a store index by id; a plot that belongs to no stored
        // curve leaves hit.curve at its default.
        const Curve* curve = store.At(i);
        if (curve->HasPlot() && curve->PlotId() == nearest->Id()) hit.curve = i;
    }
    return hit;
}

void MarkerCursors::Show(const MarkerModes& modes, const CurveStore& store, bool reset) {
    // The reset also hides the readout cursor, which nothing below shows again; markers and the
    // height cursor return if the state holds them.
    if (reset) {
        for (int i = 0; i < graph::kProgramCursors; ++i) {
            CursorAt(i)->SetActive(false);
            CursorAt(i)->SetShown(false);
        }
    }
    bool any = false;
    for (int k = 0; k < marker::kMarkers; ++k) any = any || modes.Marker(k).shown;
    // Attaching comes before SetX because it can itself move a cursor; the stored X must be
    // applied last.
    if (any) AttachCursors(store);
    for (int k = 0; k < marker::kMarkers; ++k) {
        const MarkerPoint& m = modes.Marker(k);
        GraphCursor* cursor = CursorAt(marker::Marker1 + k);
        if (m.shown) cursor->SetX(m.x);
        cursor->SetActive(m.shown);
        cursor->SetShown(m.shown);
    }
    ShowTracking(modes, store);
    graph_.Repaint();
}

void MarkerCursors::ShowTracking(const MarkerModes& modes, const CurveStore& store) {
    GraphCursor* height = CursorAt(marker::HeightCursor);
    const bool heightShown = modes.HeightCursorShown();
    if (heightShown) {
        AttachCursors(store);
        height->SetX(modes.HeightCursorX());
    }
    height->SetActive(heightShown);
    height->SetShown(heightShown);

    GraphPlot* line = graph_.FindPlot(kBaseLinePlot);
    // The plot is created on first use in the relative height mode, then kept and found by name.
    // In other modes an existing one is still updated, so it is emptied once the base line is no
    // longer shown.
    if (line == nullptr && modes.Mode() == marker::ModeRelativeHeight) {
        line = graph_.AddPlot();
        line->SetName(kBaseLinePlot);
        line->SetPickable(false);
        line->SetLineCode(graph::LineCurve);
        line->SetColor(QColor(0, 200, 50));
    }
    if (line == nullptr) return;
    const BaseLineState& base = modes.BaseLine();
    line->Clear();
    line->SetVisible(base.shown);
    // A line through two points of one X has no slope and is not drawn.
    if (!base.shown || !base.hasData || !std::isfinite(base.slope) ||
        !std::isfinite(base.intercept))
        return;
    double xa = graph_.AxisMin(graph::AxisX) + 1.0;
    double xb = graph_.AxisMax(graph::AxisX) - 1.0;
    // The axes scale themselves to what is drawn in this mode; a line cut to the visible
    // currents keeps them on the curves instead of growing with every steeper line.
    if (base.slope != 0.0) {
        // Solving the line for both Y limits gives the X range where it is visible. With slope 2,
        // intercept 1 and Y from -5 to 5, x1 is -3 and x2 is 2; an X axis from -10 to 10 then
        // draws from -3 to 2. A falling line swaps x1 and x2, hence the min and max. Slope 0 skips
        // this, as it would divide by zero.
        const double yMin = graph_.AxisMin(graph::AxisY);
        const double yMax = graph_.AxisMax(graph::AxisY);
        const double x1 = (yMin - base.intercept) / base.slope;
        const double x2 = (yMax - base.intercept) / base.slope;
        xa = std::max(xa, std::min(x1, x2));
        xb = std::min(xb, std::max(x1, x2));
    }
    // Nothing is left to draw when the line misses the visible area; the plot was already cleared
    // above.
    if (!(xa < xb)) return;
    const double xs[] = {xb, xa};
    const double ys[] = {base.slope * xb + base.intercept, base.slope * xa + base.intercept};
    line->PlotXY(xs, ys);
}

void MarkerCursors::FollowReplot() {
    for (int i = 0; i < graph::kProgramCursors; ++i) {
        GraphCursor* cursor = CursorAt(i);
        const GraphPlot* plot = cursor->AttachedPlot();
        const int index = cursor->PointIndex();
        // The index may come from before the replot, so it is checked against the present point
        // count; a cursor without a valid point stays where it is.
        if (plot != nullptr && index >= 0 && index < plot->PointCount()) {
            cursor->SetX(plot->PointX(index));
        }
    }
}

void MarkerCursors::ToggleReadoutCursor(const CurveStore& store) {
    GraphCursor* readout = CursorAt(marker::ReadoutCursor);
    if (readout->IsShown()) {
        readout->SetActive(false);
        readout->SetShown(false);
    } else {
        // Starts in the middle of the visible X axis, for example at 200 for -200 to 600. Without
        // an active plot it stays there, since AttachCursors then does nothing.
        readout->SetX((graph_.AxisMin(graph::AxisX) + graph_.AxisMax(graph::AxisX)) / 2.0);
        readout->SetActive(true);
        readout->SetShown(true);
        AttachCursors(store);
    }
    graph_.Repaint();
}

bool MarkerCursors::ReadoutShown() const {
    return CursorAt(marker::ReadoutCursor)->IsShown();
}
int MarkerCursors::ReadoutIndex() const {
    return CursorAt(marker::ReadoutCursor)->PointIndex();
}
double MarkerCursors::ReadoutX() const {
    return CursorAt(marker::ReadoutCursor)->X();
}
double MarkerCursors::ReadoutY() const {
    return CursorAt(marker::ReadoutCursor)->Y();
}

// Moves all program cursors to the active plot, not just the readout. The readout's position is
// compared before and after, so the form's timer repaints only on a change. False also means there
// was no plot, and earlier attachments are then left alone.
bool MarkerCursors::AttachCursors(const CurveStore& store) {
    GraphPlot* plot = ActivePlot(store);
    if (plot == nullptr) return false;
    const GraphCursor* readout = CursorAt(marker::ReadoutCursor);
    const double x = readout->X();
    const double y = readout->Y();
    for (int i = 0; i < graph::kProgramCursors; ++i) CursorAt(i)->Attach(plot);
    return readout->X() != x || readout->Y() != y;
}

}  // namespace quorvel
