// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/gui_view.h"

#include <QTimer>

#include <algorithm>

#include "analyzer/parameter_set.h"
#include "document/cquorvel_doc.h"
#include "gui/graph_control.h"
#include "gui/marker_modes.h"
#include "gui/mes_form.h"
#include "gui/video_param.h"

namespace quorvel {

// Passes the document's calls on to the main form and the parameter panel, and paces the drawing
// of the live graph. Requests for a repaint just set a flag, so any number of them between two
// timer ticks cost one drawing; the tick draws first and then hands the elapsed time to the
// measurement. DrawMeasurementNow takes the same path without waiting for the tick. The document,
// form and panel are held by reference and must outlive the view, while the timer is its child.
GuiView::GuiView(CQuorvelDoc& doc, MesForm& form, CQvVideoParam& panel, QObject* parent)
    : QObject(parent), doc_(doc), form_(form), panel_(panel), repaintTimer_(new QTimer(this)) {
    connect(repaintTimer_, &QTimer::timeout, this, &GuiView::OnRepaintTimer);
    repaintTimer_->start(kRepaintPeriodMs);
    sinceTick_.start();
}

void GuiView::ShowPeakMarks() {
    form_.ShowPeakMarks();
}

void GuiView::ShowPrompt(const std::string& text) {
    form_.ShowPrompt(QString::fromStdString(text));
}

void GuiView::MarkersChanged(bool reset) {
    form_.MarkersChanged(reset);
}

void GuiView::FitGraph() {
    form_.FitWholeCurve();
}

void GuiView::MarkerTrackingChanged() {
    form_.MarkerTrackingChanged();
}

void GuiView::SetTaskHandler(int task, std::function<void()> handler) {
    taskHandlers_[task] = std::move(handler);
}

void GuiView::MarkerTaskCompleted(int task) {
    const auto it = taskHandlers_.find(task);
    if (it == taskHandlers_.end() || !it->second) return;
    // The handler is copied and run from the event loop, after the current call has returned; with
    // the view as context, it is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [handler = it->second] { handler(); });
}

void GuiView::Refresh() {
    form_.Refresh();
    panel_.Update(doc_.Store());
    Q_EMIT CommandsChanged();
}

void GuiView::AxisModeChanged(int mode, const std::string& caption) {
    form_.AxisModeChanged(mode, QString::fromStdString(caption));
}

void GuiView::SetStatusText(const std::string& text) {
    form_.SetStatusLine(QString::fromStdString(text));
}

void GuiView::LockControls(bool locked) {
    if (locked && !form_.ControlsLocked()) form_.LockControls();
    if (!locked && form_.ControlsLocked()) form_.UnlockControls();
    Q_EMIT CommandsChanged();
}

void GuiView::RequestRepaint() {
    repaintPending_ = true;
}

void GuiView::MeasurementModeChanged(bool measuring) {
    if (measuring) {
        form_.Markers().SetMode(marker::ModeMeasuring, marker::TaskNone);
    } else {
        form_.MeasurementEnded();
        form_.Markers().ResetModes();
    }
    Q_EMIT CommandsChanged();
}

void GuiView::AddMeasurementPlot(int index, Curve& curve) {
    QColor colour(0, 0, 255);
    if (curve.GetParam(slot::Electrode) == electrode::MultiElectrode) {
        const auto channels = MaskChannels(curve.GetParam(slot::ChannelMask));
        std::vector<int> used;
        for (int c = 0; c < kChannelCount; ++c) {
            if (channels[c]) used.push_back(c);
        }
        // Curves take turns over the channels in the mask: with channels 0, 2 and 5 used, index 4
        // gives 4 % 3 = 1, hence channel 2. An empty mask keeps blue and avoids a division by
        // zero.
        if (!used.empty()) colour = MesForm::ChannelColour(used[index % used.size()]);
    }
    form_.AddMeasurementPlot(index, colour);
    // A sweep towards negative potentials is drawn with the X axis reversed from its first point.
    if (index == 0) {
        form_.SetXAxisInverted(curve.GetParam(slot::StartPotential) >
                               curve.GetParam(slot::EndPotential));
    }
}

void GuiView::RefreshMeasurementPoint(int curve, int point) {
    form_.ShowProgress(curve, point);
    repaintPending_ = true;
}

void GuiView::DrawMeasurementNow(int curve, int point) {
    form_.ShowProgress(curve, point);
    // RepaintGraph returns at once unless the flag is set.
    repaintPending_ = true;
    RepaintGraph();
}

void GuiView::RefreshFields() {
    Q_EMIT CommandsChanged();
}

void GuiView::OnRepaintTimer() {
    // The document is told the real time, but one late tick after the thread was held up counts
    // at most a second, so bytes that waited meanwhile are read before silence is judged.
    const qint64 elapsed = sinceTick_.restart();
    RepaintGraph();
    // A tick after 50 ms passes 50, one after 3200 ms passes 1000.
    doc_.Measurement().MeasurementTick(static_cast<int>(std::min<qint64>(elapsed, 1000)));
}

void GuiView::RepaintGraph() {
    if (!repaintPending_) return;
    GraphControl& graph = form_.Graph();
    const bool wasSuspended = graph.RedrawSuspended();
    // Repaint draws nothing while redraw is suspended, so the suspension is lifted for this one
    // drawing and then put back.
    graph.ResumeRedraw();
    graph.Repaint();
    if (wasSuspended) graph.SuspendRedraw();
    // Cleared before the measurement is told, so a repaint requested from that call stays pending
    // for the next tick.
    repaintPending_ = false;
    doc_.Measurement().MeasurementRepainted();
}

}  // namespace quorvel
