// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

#include "document/view.h"

class QTimer;

namespace quorvel {

class CQuorvelDoc;
class CQvVideoParam;
class MesForm;

// The document's view in the desktop program: the main form and the parameter panel follow the
// store, and the live graph of a measurement is repainted by a 50 ms timer on the user-interface
// thread whenever the run asked for it (so no other thread ever touches a widget).
class GuiView : public QObject, public View {
    Q_OBJECT
  public:
    static constexpr int kRepaintPeriodMs = 50;

    GuiView(CQuorvelDoc& doc, MesForm& form, CQvVideoParam& panel, QObject* parent = nullptr);

    void Refresh() override;
    void AxisModeChanged(int mode, const std::string& caption) override;
    void SetStatusText(const std::string& text) override;
    void LockControls(bool locked) override;
    void RequestRepaint() override;
    void MeasurementModeChanged(bool measuring) override;
    void AddMeasurementPlot(int index, Curve& curve) override;
    void RefreshMeasurementPoint(int curve, int point) override;
    void DrawMeasurementNow(int curve, int point) override;
    void RefreshFields() override;
    void ShowPeakMarks() override;
    void ShowPrompt(const std::string& text) override;
    void MarkersChanged(bool reset) override;
    void FitGraph() override;
    void MarkerTaskCompleted(int task) override;

    bool RepaintPending() const { return repaintPending_; }

  Q_SIGNALS:
    // Commands may change their enabling (lock, measurement state).
    void CommandsChanged();

  private:
    void OnRepaintTimer();
    // Repaints the graph now when a repaint is pending.
    void RepaintGraph();

    CQuorvelDoc& doc_;
    MesForm& form_;
    CQvVideoParam& panel_;
    QTimer* repaintTimer_;
    QElapsedTimer sinceTick_;
    bool repaintPending_ = false;
};

}  // namespace quorvel
