// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QCPCurve;
class QCPItemStraightLine;
class QCPItemTracer;
class QCPItemText;
class QCPLayer;
class QMouseEvent;

namespace quorvel {

// Codes the program uses when it talks to the graph.
namespace graph {
inline constexpr int AxisX = 1;
inline constexpr int AxisY = 2;

// Drag behaviour: what a mouse drag in the plot area does.
inline constexpr int DragEvents = 0;  // plot-area mouse events reach the program
inline constexpr int DragCursors = 2;
inline constexpr int DragPan = 3;
inline constexpr int DragZoom = 10;  // zoom rectangle

// Mouse buttons and modifier bits of the plot-area events.
inline constexpr int ButtonLeft = 1;
inline constexpr int ButtonRight = 2;
inline constexpr int ButtonMiddle = 4;
inline constexpr int ShiftKey = 1;
inline constexpr int CtrlKey = 2;
inline constexpr int AltKey = 4;

// Key codes of the key events (letters and digits are their upper-case character codes).
inline constexpr int KeyShift = 16;
inline constexpr int KeyCtrl = 17;
inline constexpr int KeyAlt = 18;
inline constexpr int KeyEscape = 27;

// Line codes: curves and the active overlay draw with LineCurve, the background overlay with
// LineBackground, which looks different.
inline constexpr int LineCurve = 1;
inline constexpr int LineBackground = 5;
// Points only, no line between them (the standards of the calibration results).
inline constexpr int LinePoints = 6;

// Cursor looks.
inline constexpr int CrosshairNone = 0;
inline constexpr int CrosshairVertical = 1;
inline constexpr int CrosshairFull = 2;
inline constexpr int SymbolNone = 0;
inline constexpr int SymbolCircle = 1;
inline constexpr int SymbolSquare = 2;
inline constexpr int SymbolPlus = 3;

inline constexpr int kProgramCursors = 8;
}  // namespace graph

class GraphControl;

// One named plot of the graph. Points keep the order they were given in; an index always means
// that order, whichever way the data runs along X.
class GraphPlot {
  public:
    GraphPlot(const GraphPlot&) = delete;
    GraphPlot& operator=(const GraphPlot&) = delete;
    ~GraphPlot();

    int Id() const { return id_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    bool IsVisible() const { return visible_; }
    void SetVisible(bool visible);
    int LineCode() const { return lineCode_; }
    void SetLineCode(int code);
    // A plot that is not pickable is skipped when a cursor looks for the nearest point.
    bool IsPickable() const { return pickable_; }
    void SetPickable(bool pickable) { pickable_ = pickable; }
    // An overlay is drawn above every ordinary plot, however many are added after it, so a
    // highlight can stay in place from one refresh to the next.
    bool IsOverlay() const { return overlay_; }
    void SetOverlay(bool overlay);

    void Clear();
    // Draws x[i] against y[i] for the common length of both.
    void PlotXY(std::span<const double> x, std::span<const double> y);
    // Draws y[i] against i.
    void PlotY(std::span<const double> y);
    void PlotY(std::span<const float> y);

    int PointCount() const;
    double PointX(int index) const;
    double PointY(int index) const;
    // Index of the point whose X is closest to x; -1 when the plot is empty.
    int NearestByX(double x) const;

  private:
    friend class GraphControl;
    GraphPlot(GraphControl* owner, int id, QCPGraph* graph);
    QCPCurve* ParametricCurve();
    void ApplyPen();
    void ShowLayer();
    int DataIndex(int index) const;
    // Writes n points, point i from get(i), into the fast plot, in reverse when asked.
    template <typename Get>
    void WriteGraph(int n, bool reversed, Get get);

    GraphControl* owner_;
    int id_;
    std::string name_;
    QCPLayer* home_;   // the curve layer the plot returns to when it stops being an overlay
    QCPGraph* graph_;  // holds the data while X runs one way only (the fast path)
    QCPCurve* curve_ = nullptr;  // holds it when X goes back and forth (made when needed)
    bool useCurve_ = false;
    bool reversed_ = false;  // the graph holds the points in reverse order
    QColor color_{0, 0, 255};
    bool visible_ = true;
    bool pickable_ = true;
    bool overlay_ = false;
    int lineCode_ = graph::LineCurve;
};

// One of the program's cursors: a point that can sit on a plot's points.
class GraphCursor {
  public:
    GraphCursor(const GraphCursor&) = delete;
    GraphCursor& operator=(const GraphCursor&) = delete;
    ~GraphCursor();

    double X() const { return x_; }
    double Y() const { return y_; }
    // Attached, X snaps to the nearest point of the plot (when snapping) and Y follows the plot.
    void SetX(double x);
    void SetY(double y);
    void Attach(GraphPlot* plot);
    GraphPlot* AttachedPlot() const { return attached_; }
    void SetSnap(bool snap) { snap_ = snap; }
    // Index of the point the cursor sits on; -1 when it sits on none.
    int PointIndex() const { return pointIndex_; }
    // Moves to the data point nearest to (x, y) on screen over all visible pickable plots and
    // returns that point's plot (nullptr when there is none).
    GraphPlot* MoveToNearest(double x, double y);

    bool IsShown() const { return shown_; }
    void SetShown(bool shown);
    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    void SetColor(const QColor& color);
    void SetCrosshair(int style);
    void SetSymbol(int symbol);

  private:
    friend class GraphControl;
    explicit GraphCursor(GraphControl* owner);
    void Place();
    void Detach(const GraphPlot* plot);

    GraphControl* owner_;
    QCPItemStraightLine* vLine_;
    QCPItemStraightLine* hLine_;
    QCPItemTracer* symbol_;
    GraphPlot* attached_ = nullptr;
    double x_ = 0.0;
    double y_ = 0.0;
    int pointIndex_ = -1;
    bool snap_ = true;
    bool shown_ = false;
    bool active_ = false;
    int crosshair_ = graph::CrosshairVertical;
    int symbolStyle_ = graph::SymbolCircle;
    QColor color_{0, 0, 0};
};

// A text label placed in data coordinates.
class GraphAnnotation {
  public:
    GraphAnnotation(const GraphAnnotation&) = delete;
    GraphAnnotation& operator=(const GraphAnnotation&) = delete;

    void SetText(const QString& text);
    QString Text() const;
    void SetColor(const QColor& color);
    void SetPosition(double x, double y);
    // Which side of the text sits on the position (Qt::AlignLeft | Qt::AlignBottom, ...).
    void SetAlignment(Qt::Alignment alignment);
    double X() const { return x_; }
    double Y() const { return y_; }
    void SetShown(bool shown);
    bool IsShown() const;

  private:
    friend class GraphControl;
    explicit GraphAnnotation(QCPItemText* item) : item_(item) {}
    QCPItemText* item_;
    double x_ = 0.0;
    double y_ = 0.0;
};

// The program's graph: two axes, named plots, eight cursors, annotations, drag behaviours,
// plot-area events in data coordinates and suspendable redraw. It is the only place that knows
// the plotting library.
class GraphControl : public QWidget {
    Q_OBJECT
  public:
    explicit GraphControl(QWidget* parent = nullptr);
    ~GraphControl() override;

    // Axes by index (graph::AxisX, graph::AxisY).
    double AxisMin(int axis) const;
    double AxisMax(int axis) const;
    void SetAxisMin(int axis, double value);
    void SetAxisMax(int axis, double value);
    void SetAxisRange(int axis, double min, double max);
    // Scales the axis once to the visible data.
    void ScaleOnce(int axis);
    // Continuous auto-scaling: the axis follows the visible data at every repaint.
    void SetAutoScale(int axis, bool on);
    bool AutoScale(int axis) const;
    void SetAxisReversed(int axis, bool reversed);
    bool AxisReversed(int axis) const;
    void SetAxisCaption(int axis, const QString& caption);
    QString AxisCaption(int axis) const;

    // A new plot is drawn above every older one. The graph owns its plots.
    GraphPlot* AddPlot();
    GraphPlot* FindPlot(std::string_view name) const;
    GraphPlot* FindPlotById(int id) const;
    bool RemovePlot(std::string_view name);
    bool RemovePlotById(int id);
    int PlotCount() const { return static_cast<int>(plots_.size()); }
    GraphPlot* PlotAt(int index) const;

    void RemoveAllCursors();
    GraphCursor* AddCursor();
    GraphCursor* Cursor(int index) const;
    int CursorCount() const { return static_cast<int>(cursors_.size()); }

    GraphAnnotation* AddAnnotation();
    GraphAnnotation* Annotation(int index) const;
    int AnnotationCount() const { return static_cast<int>(annotations_.size()); }
    void RemoveAllAnnotations();

    void SetDragMode(int code);
    int DragMode() const { return dragMode_; }

    // While suspended, Repaint() draws nothing; data and axes may still change.
    void SuspendRedraw() { suspended_ = true; }
    void ResumeRedraw() { suspended_ = false; }
    bool RedrawSuspended() const { return suspended_; }
    // Draws the graph now unless redraw is suspended.
    void Repaint();
    // Like Repaint(), but thousands of curves are drawn one layer at a time with the events
    // flowing in between; the first step draws the axes, the overlays and the oldest curves.
    void RepaintInSteps();
    // A drawing in steps still has layers to draw.
    bool DrawingInSteps() const { return nextStep_ > 0; }
    // Number of repaints carried out so far (the live view coalesces them).
    int RepaintCount() const { return repaintCount_; }

    // The graph's pixels as they are on screen.
    QPixmap Snapshot();
    // Data coordinates of a widget position and back.
    QPointF ToData(const QPointF& widgetPos) const;
    QPointF ToWidget(double x, double y) const;
    QRect PlotAreaRect() const;
    // The child widget that receives the mouse and the keys.
    QWidget* Canvas() const;

  Q_SIGNALS:
    void PlotAreaMouseDown(int button, int shift, double x, double y);
    void PlotAreaMouseMove(int button, int shift, double x, double y);
    void KeyDown(int key);
    void KeyUp(int key);
    // A cursor was dragged with the mouse (drag behaviour graph::DragCursors).
    void CursorDragged(int index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class GraphPlot;
    friend class GraphCursor;
    QCPAxis* AxisOf(int axis) const;
    void OnMousePress(QMouseEvent* event);
    void OnMouseMove(QMouseEvent* event);
    void OnMouseRelease(QMouseEvent* event);
    void BeforeReplot();
    void RescaleToCurves(QCPAxis* axis);
    void ForgetPlot(const GraphPlot* plot);
    QCPLayer* LayerForNewPlot();
    void DrawNextStep();
    // Shows every curve layer again and ends a drawing in steps.
    void EndSteps();

    QCustomPlot* plot_;
    std::vector<std::unique_ptr<GraphPlot>> plots_;
    // Curves find their plots by id on every refresh: a thousand curves must not scan.
    std::unordered_map<int, GraphPlot*> plotsById_;
    std::vector<std::unique_ptr<GraphCursor>> cursors_;
    std::vector<std::unique_ptr<GraphAnnotation>> annotations_;
    // The curves in the order they were added, a thousand per layer: a layer of its own buffer
    // can be drawn alone, so a big file is drawn in steps short enough to keep the window alive.
    std::vector<QCPLayer*> curveLayers_;
    size_t nextStep_ = 0;  // the curve layer a drawing in steps draws next, 0 when none
    int nextPlotId_ = 1;
    int dragMode_ = graph::DragEvents;
    int draggedCursor_ = -1;
    bool autoX_ = false;
    bool autoY_ = false;
    bool suspended_ = false;
    int repaintCount_ = 0;
};

}  // namespace quorvel
