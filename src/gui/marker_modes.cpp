// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/marker_modes.h"

#include <QString>

#include "core/formatting.h"
#include "document/cquorvel_doc.h"
#include "gui/graph_control.h"
#include "gui/mes_form.h"
#include "gui/mouse_tool_slider.h"

namespace quorvel {

MarkerModes::MarkerModes(CQuorvelDoc& doc, GraphControl& graph, MouseToolSlider& slider,
                         MesForm& form)
    : doc_(doc), graph_(graph), slider_(slider), form_(form) {
    CreateCursors();
    ResetModes();
}

void MarkerModes::CreateCursors() {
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

GraphCursor* MarkerModes::CursorAt(int index) const {
    return graph_.Cursor(index);
}

void MarkerModes::ResetModes() {
    graph_.SetAutoScale(graph::AxisX, false);
    graph_.SetAutoScale(graph::AxisY, false);
    form_.UnlockControls();
    count_ = 0;
    mode_ = marker::ModeActivate;
    task_ = 0;
    graph_.SetDragMode(graph::DragEvents);
    slider_.SetPointer(1);
    slider_.setEnabled(true);
    for (int i = 0; i < graph_.CursorCount(); ++i) {
        CursorAt(i)->SetActive(false);
        CursorAt(i)->SetShown(false);
    }
    form_.ShowPrompt(QString());
}

void MarkerModes::SetMode(int mode, int task) {
    ResetModes();
    mode_ = mode;
    task_ = task;
    graph_.SetDragMode(graph::DragEvents);
    slider_.SetPointer(1);
    if (mode == marker::ModeMeasuring) {
        // The growing curve stays in view while it is measured.
        graph_.SetAutoScale(graph::AxisX, true);
        graph_.SetAutoScale(graph::AxisY, true);
        form_.LockControls();
    }
}

void MarkerModes::LeftClick(double x, double y) {
    if (mode_ == marker::ModeMeasuring) return;
    count_ += 1;
    clickX_ = x;
    clickY_ = y;
    if (mode_ != marker::ModeActivate) return;
    count_ = 0;
    CurveStore& store = doc_.Store();
    if (store.Count() == 0) return;
    GraphCursor* pick = CursorAt(marker::PickCursor);
    pick->SetActive(true);
    GraphPlot* plot = pick->MoveToNearest(x, y);
    pick->SetActive(false);
    if (plot == nullptr) return;
    for (int i = 0; i < store.Count(); ++i) {
        const Curve* curve = store.At(i);
        if (curve->HasPlot() && curve->PlotId() == plot->Id()) {
            doc_.Select(i);
            return;
        }
    }
}

void MarkerModes::RightClick() {
    if (mode_ == marker::ModeMeasuring) return;
    count_ -= 1;
    if (count_ < 0) ResetModes();
}

void MarkerModes::MouseMove(double x, double y) {
    if (mode_ != marker::ModeActivate) return;
    const CurveStore& store = doc_.Store();
    const std::string current = FormatCurrent(y, store.UnitCode());
    switch (store.XAxisMode()) {
        case 0:
            form_.SetStatusLine(QString::fromStdString(
                "Położenie myszy: E = " + FormatPotential(x) + "    I = " + current));
            break;
        case 1:
            form_.SetStatusLine(QString::fromStdString(
                "Położenie myszy: t = " + FormatMilliseconds(x) + "    I = " + current));
            break;
        default:
            break;
    }
}

void MarkerModes::ToggleReadoutCursor() {
    GraphCursor* readout = CursorAt(marker::ReadoutCursor);
    if (readout->IsShown()) {
        readout->SetActive(false);
        readout->SetShown(false);
    } else {
        readout->SetX((graph_.AxisMin(graph::AxisX) + graph_.AxisMax(graph::AxisX)) / 2.0);
        readout->SetActive(true);
        readout->SetShown(true);
        AttachCursors();
    }
    graph_.Repaint();
}

bool MarkerModes::ReadoutShown() const {
    return CursorAt(marker::ReadoutCursor)->IsShown();
}
int MarkerModes::ReadoutIndex() const {
    return CursorAt(marker::ReadoutCursor)->PointIndex();
}
double MarkerModes::ReadoutX() const {
    return CursorAt(marker::ReadoutCursor)->X();
}
double MarkerModes::ReadoutY() const {
    return CursorAt(marker::ReadoutCursor)->Y();
}

void MarkerModes::AttachCursors() {
    const Curve* curve = doc_.Store().Current();
    if (curve == nullptr || !curve->HasPlot()) return;
    GraphPlot* plot = graph_.FindPlotById(curve->PlotId());
    if (plot == nullptr) return;
    for (int i = 0; i < graph_.CursorCount(); ++i) {
        CursorAt(i)->Attach(plot);
    }
}

}  // namespace quorvel
