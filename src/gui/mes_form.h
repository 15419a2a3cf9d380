// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/curve.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace quorvel {

class CQuorvelDoc;
class EventPump;
class GraphControl;
class GraphPlot;
class MarkerCursors;
class MarkerModes;
class MouseToolSlider;

// The main view of the document: the graph with every curve of the store, the curve list, the
// buttons acting on the active curve(s), the mouse-tool slider and the readout fields. It owns
// the graph's plots of the curves and removes them when a curve lets its plot go.
class MesForm : public QWidget, public PlotOwner {
    Q_OBJECT
  public:
    // Offsets of the graph's top-left corner inside the form, in pixels.
    static constexpr int kGraphX = 11;
    static constexpr int kGraphY = 11;

    explicit MesForm(CQuorvelDoc& doc, QWidget* parent = nullptr);
    ~MesForm() override;

    // The whole store replotted: active curve red, others blue, overlays on top.
    void Refresh();
    // A measured point arrived: replots the measured curves that changed and shows the
    // point's readouts. The graph stays suspended; the view's repaint timer draws it.
    void ShowProgress(int curveIndex, int pointIndex);
    // A plot for a curve being measured (index in the measurement list), in its channel colour.
    void AddMeasurementPlot(int pendingIndex, const QColor& color);

    void SetStatusLine(const QString& text);
    QString StatusLineText() const;
    // The prompt pane of the main window's status bar.
    void ShowPrompt(const QString& text);
    void LockControls();
    void UnlockControls();
    bool ControlsLocked() const { return controlsLocked_; }
    void SetXAxisInverted(bool inverted);
    bool XAxisInverted() const { return xInverted_; }
    // Scales the X axis and then the Y axis once to all visible plots.
    void FitWholeCurve();
    // Marks the extrema of the last peak search (a cursor and three captions each) until the
    // next refresh.
    void ShowPeakMarks();
    void CopyGraphToClipboard();
    // The marker modes changed: slider, drag behaviour, auto-scaling and the markers follow.
    void MarkersChanged(bool reset);
    // The base line or HeightCursor of the relative height moved: drawn at once.
    void MarkerTrackingChanged();
    // Caption, menu check marks and every curve and cursor drawn at once in the new mode, seen
    // whole.
    void AxisModeChanged(int mode, const QString& caption);
    // Loads each file as if opened, then refreshes and shows the curves whole.
    void LoadFiles(const QStringList& paths);
    // Runs a load that refreshes the document's views and fits the whole view to the curves in
    // that refresh's replot.
    void LoadWithFit(const std::function<void()>& load);
    // After a load of thousands of curves their plots are still being made (and then fitted
    // and drawn) from the event loop; a refresh in between carries on with what is left.
    bool PlottingInSlices() const { return slicedFrom_ >= 0; }

    // Whether a measurement runs; the form asks it before it handles mouse and drop events.
    void SetRunningQuery(std::function<bool()> query) { isRunning_ = std::move(query); }
    bool MeasurementRunning() const { return isRunning_ && isRunning_(); }
    // A measurement ended: from now on the timer clears the readouts while no cursor is shown.
    void MeasurementEnded() { measurementEnded_ = true; }

    GraphControl& Graph() { return *graph_; }
    MarkerModes& Markers() { return *markers_; }
    MarkerCursors& Cursors() { return *cursors_; }
    MouseToolSlider& Slider() { return *slider_; }
    QListWidget* CurveList() const { return curveList_; }
    QLabel* ReadoutNr() const { return readoutNr_; }
    QLabel* ReadoutE() const { return readoutE_; }
    QLabel* ReadoutI() const { return readoutI_; }
    QLabel* CurveCountField() const { return curveCount_; }
    QPushButton* Button(int index) const;  // 0..5 in the order of the form, top to bottom

    // PlotOwner
    void RemovePlot(int plotId) override;

    static QColor ChannelColour(int channel);

  Q_SIGNALS:
    void LockChanged(bool locked);
    void PromptChanged(const QString& text);
    void AxisModeShown(int mode);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void LayOut(int cx, int cy);
    void PlotCurve(GraphPlot& plot, const Curve& curve, int mode) const;
    GraphPlot* EnsurePlot(Curve& curve, int index, const QColor& color);
    GraphPlot* OverlayPlot(const char* name);
    void RefreshOverlay(int mode);
    void RefreshBackground(int mode);
    void OnListSelection();
    void OnSlider(int value);
    void OnMouseDown(int button, int shift, double x, double y);
    void OnMouseMove(int button, int shift, double x, double y);
    void OnKeyDown(int key);
    void OnKeyUp(int key);
    void OnReadoutTimer();
    void SetReadout(QLabel* field, const std::string& text);

    CQuorvelDoc& doc_;
    GraphControl* graph_;
    MouseToolSlider* slider_;
    QListWidget* curveList_;
    QPushButton* buttons_[6];
    QLabel* readoutNr_;
    QLabel* readoutE_;
    QLabel* readoutI_;
    QLabel* statusLine_;
    QLabel* curveCount_;
    QTimer* readoutTimer_;
    std::unique_ptr<MarkerCursors> cursors_;
    std::unique_ptr<MarkerModes> markers_;
    std::function<bool()> isRunning_;
    QColor inactiveColour_{0, 0, 255};
    QColor activeColour_{255, 0, 0};
    bool controlsLocked_ = false;
    bool xInverted_ = false;
    // A load asked for the whole view: the next refresh scales the axes in its own replot.
    bool fitPending_ = false;
    bool measurementEnded_ = false;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    int slicedFrom_ = -1;  // the next curve to get its plot in slices, -1 when none waits
    void RefreshPlot(Curve& curve, int index, int mode, int active);
    void FitAll(EventPump* pump);
    void PlotNextSlice();
};

}  // namespace quorvel
