// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/graph_control.h"

#include <qcustomplot.h>

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// Layers are looked up by these names, so the GraphControl constructor has to add both before the
// first cursor, annotation or overlay is made.
constexpr const char* kCursorLayer = "cursors";
constexpr const char* kOverlayLayer = "overlays";  // above the curves, below the cursors
// Above this many plots the curves are drawn without antialiasing: a pile of thousands of lines
// looks the same either way, and the smooth edges cost a third of the replot.
constexpr size_t kAntialiasedPlotLimit = 500;
// A thousand curves of a few hundred points take a few tens of milliseconds to draw.
constexpr size_t kPlotsPerLayer = 500;
// Measured on screen and only horizontally, so zooming does not change how close the pointer must
// come.
constexpr double kCursorGrabPixels = 6.0;
// Applied by ScaleOnce alone: a Y span of 0 to 100 becomes -5 to 105, while automatic scaling fits
// the curves without this margin.
constexpr double kValueMargin = 0.05;  // share of the Y span left free above and below

int ModifierBits(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= graph::ShiftKey;
    if (modifiers & Qt::ControlModifier) bits |= graph::CtrlKey;
    if (modifiers & Qt::AltModifier) bits |= graph::AltKey;
    return bits;
}

// Takes a set of buttons, so one function serves both a press, which names one button, and a move,
// which reports every button held down.
int ButtonBits(Qt::MouseButtons buttons) {
    int bits = 0;
    if (buttons & Qt::LeftButton) bits |= graph::ButtonLeft;
    if (buttons & Qt::RightButton) bits |= graph::ButtonRight;
    if (buttons & Qt::MiddleButton) bits |= graph::ButtonMiddle;
    return bits;
}

// The program's key codes: the modifier keys and Esc by their classic numbers, letters and
// digits by their character, anything else by the toolkit's own code.
int KeyCode(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Shift:
            return graph::KeyShift;
        case Qt::Key_Control:
            return graph::KeyCtrl;
        case Qt::Key_Alt:
            return graph::KeyAlt;
        case Qt::Key_Escape:
            return graph::KeyEscape;
        default:
            // Qt numbers letters and digits by their upper-case ASCII code, so the A key gives 65
            // with or without Shift.
            return qtKey;
    }
}

// Decides how PlotXY stores a curve: the first two orders fit the key-sorted graph, Mixed needs
// the parametric curve.
enum class Order { Ascending, Descending, Mixed };

// Equal neighbours break neither direction, so 1, 1, 2 is Ascending, and so is constant or empty
// data. The comparisons are negated on purpose: a NaN fails both of them and makes the data Mixed,
// which keeps NaN keys out of the sorted graph. The caller must keep n within the size of x.
template <typename T>
Order OrderOf(std::span<const T> x, int n) {
    bool ascending = true;
    bool descending = true;
    for (int i = 1; i < n && (ascending || descending); ++i) {
        if (!(x[i] >= x[i - 1])) ascending = false;
        if (!(x[i] <= x[i - 1])) descending = false;
    }
    // With two or more points the loop has already caught a leading NaN. With a single point it
    // never runs, and this check is what keeps that NaN from counting as Ascending.
    if (n > 0 && std::isnan(static_cast<double>(x[0]))) return Order::Mixed;
    if (ascending) return Order::Ascending;
    if (descending) return Order::Descending;
    return Order::Mixed;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// GraphPlot

GraphPlot::GraphPlot(GraphControl* owner, int id, QCPGraph* graph)
    : owner_(owner), id_(id), home_(graph->layer()), graph_(graph) {
    graph_->setAdaptiveSampling(true);
    ApplyPen();
    ShowLayer();
}

// Removing a plottable also deletes it, so the QCustomPlot must still exist here. That is why the
// GraphControl destructor empties its plots itself.
GraphPlot::~GraphPlot() {
    owner_->plot_->removePlottable(graph_);
    if (curve_ != nullptr) owner_->plot_->removePlottable(curve_);
}

QCPCurve* GraphPlot::ParametricCurve() {
    // Made only for data whose X turns back: every plottable of the library is found by a
    // scan of all the others when it is added, so thousands of curves keep to one each.
    if (curve_ == nullptr) {
        curve_ = new QCPCurve(owner_->plot_->xAxis, owner_->plot_->yAxis);
        curve_->setSelectable(QCP::stNone);
        curve_->setLineStyle(QCPCurve::lsLine);
        // A new plottable starts on the plot's current layer, which may belong to newer curves, so
        // it is moved to wherever the graph lies now, be it the home layer or the overlays.
        curve_->setLayer(graph_->layer());
        ApplyPen();
        ShowLayer();
    }
    return curve_;
}

void GraphPlot::SetColor(const QColor& color) {
    color_ = color;
    ApplyPen();
}

void GraphPlot::SetVisible(bool visible) {
    visible_ = visible;
    ShowLayer();
}

void GraphPlot::SetLineCode(int code) {
    lineCode_ = code;
    ApplyPen();
}

// Styles the graph and, if it exists, the parametric curve alike, so the look stays the same when
// new data switches from one to the other. The background code gives a dashed line two wide, the
// points code gives discs without a line, and any other code a plain thin line.
void GraphPlot::ApplyPen() {
    QPen pen(color_);
    if (lineCode_ == graph::LineBackground) {
        pen.setWidth(2);
        pen.setStyle(Qt::DashLine);
    } else {
        pen.setWidth(1);
    }
    graph_->setPen(pen);
    if (curve_ != nullptr) curve_->setPen(pen);
    const bool points = lineCode_ == graph::LinePoints;
    const QCPScatterStyle scatter(points ? QCPScatterStyle::ssDisc : QCPScatterStyle::ssNone,
                                  color_, color_, 7);
    graph_->setLineStyle(points ? QCPGraph::lsNone : QCPGraph::lsLine);
    graph_->setScatterStyle(scatter);
    if (curve_ != nullptr) {
        curve_->setLineStyle(points ? QCPCurve::lsNone : QCPCurve::lsLine);
        curve_->setScatterStyle(scatter);
    }
}

void GraphPlot::SetOverlay(bool overlay) {
    overlay_ = overlay;
    // home_ is the layer the graph was created on, so a plot that stops being an overlay returns
    // to its old place among the curve layers.
    QCPLayer* layer = overlay ? owner_->plot_->layer(kOverlayLayer) : home_;
    graph_->setLayer(layer);
    if (curve_ != nullptr) curve_->setLayer(layer);
}

// At most one of the two plottables is visible, whichever holds the current data. Call it after
// every change of visible_ or useCurve_, or the wrong one stays on screen.
void GraphPlot::ShowLayer() {
    graph_->setVisible(visible_ && !useCurve_);
    if (curve_ != nullptr) curve_->setVisible(visible_ && useCurve_);
}

void GraphPlot::Clear() {
    graph_->data()->clear();
    if (curve_ != nullptr) curve_->data()->clear();
    useCurve_ = false;
    reversed_ = false;
    ShowLayer();
}

// Fills the graph from get(i), which returns point i in the caller's order. The container must be
// sorted by ascending key, so descending data is written back to front: for X 3, 2, 1 the first
// slot takes get(2). The reversed flag is kept so that the read methods can turn indices back.
template <typename Get>
void GraphPlot::WriteGraph(int n, bool reversed, Get get) {
    if (curve_ != nullptr && !curve_->data()->isEmpty()) curve_->data()->clear();
    QCPGraphDataContainer& data = *graph_->data();
    // PlotXY empties the graph before it switches to the parametric curve, so in that state there
    // are no points to reuse. This has to be read before useCurve_ is reset.
    const int have = useCurve_ ? 0 : data.size();
    useCurve_ = false;
    reversed_ = reversed;
    // A replot of a curve that kept or grew its length rewrites the points in place and
    // appends the new ones, so a live curve or a changed one allocates nothing per refresh.
    if (have > n) data.clear();
    // With 100 points held and 120 new ones, 100 are overwritten and 20 added. With 80 new ones
    // the container was just cleared, so kept is 0 and all 80 are added.
    const int kept = std::min(data.size(), n);
    auto it = data.begin();
    for (int j = 0; j < kept; ++j, ++it) {
        const auto [x, y] = get(reversed ? n - 1 - j : j);
        it->key = x;
        it->value = y;
    }
    if (kept < n) {
        QVector<QCPGraphData> tail(n - kept);
        for (int j = kept; j < n; ++j) {
            const auto [x, y] = get(reversed ? n - 1 - j : j);
            tail[j - kept].key = x;
            tail[j - kept].value = y;
        }
        // The true promises sorted data and the library does not check it. A wrong reversed flag
        // would leave the keys out of order and mislead the binary search in NearestByX.
        data.add(tail, true);
    }
    ShowLayer();
}

// Points beyond the shorter of the two spans are ignored. X that runs one way goes to the graph; X
// that turns back, such as a sweep 0, 5, 10, 5, 0, goes to the parametric curve, because a graph
// would sort the points by X and join the two branches in the wrong order.
void GraphPlot::PlotXY(std::span<const double> x, std::span<const double> y) {
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    const Order order = OrderOf(x, n);
    if (order == Order::Mixed) {
        graph_->data()->clear();
        QVector<QCPCurveData> data(n);
        // The index serves as the curve parameter, so the line joins the points in the order given
        // and the data is already sorted for the library.
        for (int i = 0; i < n; ++i) data[i] = QCPCurveData(i, x[i], y[i]);
        ParametricCurve()->data()->set(data, true);
        // Set only after ParametricCurve() has made the curve, because PointCount and the other
        // read methods use curve_ without a null check whenever this flag is true.
        useCurve_ = true;
        reversed_ = false;
        ShowLayer();
        return;
    }
    WriteGraph(n, order == Order::Descending,
               [&](int i) { return std::pair<double, double>(x[i], y[i]); });
}

// X is the index of the point, counted from 0, so the order is known to be ascending and needs no
// check.
void GraphPlot::PlotY(std::span<const double> y) {
    WriteGraph(static_cast<int>(y.size()), false,
               [&](int i) { return std::pair<double, double>(i, y[i]); });
}

void GraphPlot::PlotY(std::span<const float> y) {
    WriteGraph(static_cast<int>(y.size()), false,
               [&](int i) { return std::pair<double, double>(i, y[i]); });
}

int GraphPlot::PointCount() const {
    return useCurve_ ? curve_->data()->size() : graph_->data()->size();
}

// Turns the caller's index into the container's: with five reversed points, 0 becomes 4. The
// mapping is its own inverse, so NearestByX uses the same formula to go back.
int GraphPlot::DataIndex(int index) const {
    return reversed_ ? PointCount() - 1 - index : index;
}

// An index out of range gives 0.0, which looks like a real coordinate, so callers that must tell
// the two apart have to check PointCount first.
double GraphPlot::PointX(int index) const {
    if (index < 0 || index >= PointCount()) return 0.0;
    if (useCurve_) return curve_->data()->at(index)->key;
    return graph_->data()->at(DataIndex(index))->key;
}

double GraphPlot::PointY(int index) const {
    if (index < 0 || index >= PointCount()) return 0.0;
    if (useCurve_) return curve_->data()->at(index)->value;
    return graph_->data()->at(DataIndex(index))->value;
}

// Returns an index in the caller's order, or -1 when there are no points. The parametric curve is
// scanned from end to end because its X is not sorted; among equally near points the first one
// wins.
int GraphPlot::NearestByX(double x) const {
    const int n = PointCount();
    if (n == 0) return -1;
    if (useCurve_) {
        int best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        int i = 0;
        for (auto it = curve_->data()->constBegin(); it != curve_->data()->constEnd(); ++it, ++i) {
            const double distance = std::abs(it->key - x);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    }
    auto begin = graph_->data()->constBegin();
    auto end = graph_->data()->constEnd();
    // Finds the first key not below x, then compares it with its left neighbour. With keys 0, 10,
    // 20 and x = 14 it stops at 20, but 10 is nearer (4 against 6), so j goes from 2 to 1. A tie
    // such as 15 takes the lower key, and an x past the last key takes the last point.
    auto it = std::lower_bound(begin, end, QCPGraphData(x, 0.0), qcpLessThanSortKey<QCPGraphData>);
    int j = static_cast<int>(it - begin);
    if (j >= n) {
        j = n - 1;
    } else if (j > 0 && std::abs((it - 1)->key - x) <= std::abs(it->key - x)) {
        j -= 1;
    }
    return reversed_ ? n - 1 - j : j;
}

// ---------------------------------------------------------------------------------------------
// GraphCursor

GraphCursor::GraphCursor(GraphControl* owner) : owner_(owner) {
    QCustomPlot* plot = owner_->plot_;
    vLine_ = new QCPItemStraightLine(plot);
    hLine_ = new QCPItemStraightLine(plot);
    symbol_ = new QCPItemTracer(plot);
    for (QCPAbstractItem* item :
         {static_cast<QCPAbstractItem*>(vLine_), static_cast<QCPAbstractItem*>(hLine_),
          static_cast<QCPAbstractItem*>(symbol_)}) {
        item->setLayer(kCursorLayer);
        item->setSelectable(false);
    }
    symbol_->setSize(9);
    SetColor(color_);
    Place();
}

// The plot owns the three items and deletes them on removal, so a cursor must go before its plot
// does.
GraphCursor::~GraphCursor() {
    QCustomPlot* plot = owner_->plot_;
    plot->removeItem(vLine_);
    plot->removeItem(hLine_);
    plot->removeItem(symbol_);
}

// On an attached plot the height comes from the nearest point. With points at 0, 10, 20, SetX(14)
// takes the height at 10; X stays 14 without snapping and becomes 10 with it. Without a plot or
// points, Y is left alone and pointIndex_ is -1.
void GraphCursor::SetX(double x) {
    x_ = x;
    pointIndex_ = -1;
    if (attached_ != nullptr) {
        const int index = attached_->NearestByX(x);
        if (index >= 0) {
            pointIndex_ = index;
            y_ = attached_->PointY(index);
            if (snap_) x_ = attached_->PointX(index);
        }
    }
    Place();
}

void GraphCursor::SetY(double y) {
    y_ = y;
    Place();
}

// The plot is not owned. It should belong to the same control, since ForgetPlot clears this
// pointer only in that control's own cursors. Setting X again takes the height from the new plot
// at once.
void GraphCursor::Attach(GraphPlot* plot) {
    attached_ = plot;
    if (plot != nullptr) SetX(x_);
}

// Compares every point of every visible, pickable plot, so the cost grows with the total number of
// points. Distances are taken in pixels, because the axes carry different units and the operator
// judges nearness on screen.
GraphPlot* GraphCursor::MoveToNearest(double x, double y) {
    const QPointF target = owner_->ToWidget(x, y);
    GraphPlot* bestPlot = nullptr;
    int bestIndex = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    QCPAxis* xAxis = owner_->plot_->xAxis;
    QCPAxis* yAxis = owner_->plot_->yAxis;
    for (const auto& plot : owner_->plots_) {
        if (!plot->IsVisible() || !plot->IsPickable()) continue;
        const int n = plot->PointCount();
        for (int i = 0; i < n; ++i) {
            const double dx = xAxis->coordToPixel(plot->PointX(i)) - target.x();
            const double dy = yAxis->coordToPixel(plot->PointY(i)) - target.y();
            // The square ranks distances the same way as the root would: 3 and 4 pixels off give
            // 25.
            const double distance = dx * dx + dy * dy;
            if (distance < bestDistance) {
                bestDistance = distance;
                bestPlot = plot.get();
                bestIndex = i;
            }
        }
    }
    if (bestPlot == nullptr) return nullptr;
    x_ = bestPlot->PointX(bestIndex);
    y_ = bestPlot->PointY(bestIndex);
    // pointIndex_ counts points of the attached plot, so an index found on another plot would be
    // meaningless. The caller learns which plot was hit from the return value.
    pointIndex_ = attached_ == bestPlot ? bestIndex : -1;
    Place();
    return bestPlot;
}

void GraphCursor::SetShown(bool shown) {
    shown_ = shown;
    Place();
}

void GraphCursor::SetColor(const QColor& color) {
    color_ = color;
    QPen pen(color);
    pen.setStyle(Qt::DashLine);
    vLine_->setPen(pen);
    hLine_->setPen(pen);
    symbol_->setPen(QPen(color, 1.5));
}

void GraphCursor::SetCrosshair(int style) {
    crosshair_ = style;
    Place();
}

void GraphCursor::SetSymbol(int symbol) {
    symbolStyle_ = symbol;
    Place();
}

// Brings the three items in line with the cursor's fields, so setters that change position or
// style end here. It does not redraw; the change shows at the next replot.
void GraphCursor::Place() {
    // The line runs endlessly through its two points, so 0 and 1 are arbitrary and only have to
    // differ.
    vLine_->point1->setCoords(x_, 0.0);
    vLine_->point2->setCoords(x_, 1.0);
    hLine_->point1->setCoords(0.0, y_);
    hLine_->point2->setCoords(1.0, y_);
    symbol_->position->setCoords(x_, y_);
    // The vertical line appears with every style except none, the horizontal one only with the
    // full crosshair.
    vLine_->setVisible(shown_ && crosshair_ != graph::CrosshairNone);
    hLine_->setVisible(shown_ && crosshair_ == graph::CrosshairFull);
    switch (symbolStyle_) {
        case graph::SymbolCircle:
            symbol_->setStyle(QCPItemTracer::tsCircle);
            break;
        case graph::SymbolSquare:
            symbol_->setStyle(QCPItemTracer::tsSquare);
            break;
        case graph::SymbolPlus:
            symbol_->setStyle(QCPItemTracer::tsPlus);
            break;
        default:
            symbol_->setStyle(QCPItemTracer::tsNone);
            break;
    }
    symbol_->setVisible(shown_ && symbolStyle_ != graph::SymbolNone);
}

// Called for every cursor when a plot is about to be deleted. Only a cursor on that plot reacts,
// and it stays where it stood.
void GraphCursor::Detach(const GraphPlot* plot) {
    if (attached_ == plot) {
        attached_ = nullptr;
        pointIndex_ = -1;
    }
}

// ---------------------------------------------------------------------------------------------
// GraphAnnotation

void GraphAnnotation::SetText(const QString& text) {
    item_->setText(text);
}
QString GraphAnnotation::Text() const {
    return item_->text();
}
void GraphAnnotation::SetColor(const QColor& color) {
    item_->setColor(color);
}
void GraphAnnotation::SetPosition(double x, double y) {
    x_ = x;
    y_ = y;
    item_->position->setCoords(x, y);
}
void GraphAnnotation::SetAlignment(Qt::Alignment alignment) {
    item_->setPositionAlignment(alignment);
}
void GraphAnnotation::SetShown(bool shown) {
    item_->setVisible(shown);
}
bool GraphAnnotation::IsShown() const {
    return item_->visible();
}

// ---------------------------------------------------------------------------------------------
// GraphControl

GraphControl::GraphControl(QWidget* parent) : QWidget(parent), plot_(new QCustomPlot(this)) {
    auto* layout = new QVBoxLayout(this);
    // Without margins the plot's corner is the widget's own corner. MoveToNearest relies on this
    // when it compares a ToWidget position with plain axis pixels.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot_);

    // Both layers are inserted directly above "main", so the one added second slips in underneath
    // the first: main, overlays, cursors. Swapping the two calls would draw overlays over the
    // cursors.
    plot_->addLayer(kCursorLayer, plot_->layer("main"), QCustomPlot::limAbove);
    plot_->addLayer(kOverlayLayer, plot_->layer("main"), QCustomPlot::limAbove);
    // LayerForNewPlot takes the last entry, so the list must never be empty. Entry 0 is also the
    // layer that drawing in steps never hides.
    curveLayers_.push_back(plot_->layer("main"));
    // The legend is never shown; a plottable in it costs a scan of the legend on every add
    // and remove, which made opening thousands of curves quadratic.
    plot_->setAutoAddPlottableToLegend(false);
    plot_->axisRect()->setupFullAxesBox(true);
    plot_->xAxis2->setTickLabels(false);
    plot_->yAxis2->setTickLabels(false);
    plot_->xAxis->setLabel(QStringLiteral("Potencjał / mV"));
    plot_->yAxis->setLabel(QStringLiteral("Prąd / µA"));
    // These calls only choose the directions. Whether dragging and zooming work at all is decided
    // by the interactions set in SetDragMode.
    plot_->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    plot_->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    plot_->setMouseTracking(true);
    plot_->setFocusPolicy(Qt::StrongFocus);
    // The plot has the keyboard focus, not this widget, so keys are picked up through eventFilter.
    plot_->installEventFilter(this);
    SetDragMode(graph::DragEvents);

    connect(plot_, &QCustomPlot::mousePress, this, &GraphControl::OnMousePress);
    connect(plot_, &QCustomPlot::mouseMove, this, &GraphControl::OnMouseMove);
    connect(plot_, &QCustomPlot::mouseRelease, this, &GraphControl::OnMouseRelease);
    connect(plot_, &QCustomPlot::beforeReplot, this, &GraphControl::BeforeReplot);
}

GraphControl::~GraphControl() {
    // Items and plottables leave the plot while it still exists.
    cursors_.clear();
    annotations_.clear();
    // The map holds plain pointers into plots_, so it is emptied before the plots are deleted.
    plotsById_.clear();
    plots_.clear();
}

QCPAxis* GraphControl::AxisOf(int axis) const {
    return axis == graph::AxisY ? plot_->yAxis : plot_->xAxis;
}

double GraphControl::AxisMin(int axis) const {
    return AxisOf(axis)->range().lower;
}
double GraphControl::AxisMax(int axis) const {
    return AxisOf(axis)->range().upper;
}
void GraphControl::SetAxisMin(int axis, double value) {
    AxisOf(axis)->setRangeLower(value);
}
void GraphControl::SetAxisMax(int axis, double value) {
    AxisOf(axis)->setRangeUpper(value);
}
// Use this to move both ends at once. Setting them one by one can fail, because the axis swaps its
// ends when the lower exceeds the upper: from 0..100, a minimum of 200 gives 100..200, and a
// maximum of 300 then gives 100..300.
void GraphControl::SetAxisRange(int axis, double min, double max) {
    AxisOf(axis)->setRange(min, max);
}

// Works whether or not automatic scaling is on. Without a visible plot that has points the range
// stays as it was.
void GraphControl::ScaleOnce(int axis) {
    QCPAxis* target = AxisOf(axis);
    bool any = false;
    for (const auto& plot : plots_) {
        if (plot->IsVisible() && plot->PointCount() > 0) any = true;
    }
    if (!any) return;
    RescaleToCurves(target);
    if (axis == graph::AxisY) {
        const QCPRange range = target->range();
        const double margin = range.size() * kValueMargin;
        if (margin > 0.0) target->setRange(range.lower - margin, range.upper + margin);
    }
}

// Takes effect at the next replot, when BeforeReplot reads the flag.
void GraphControl::SetAutoScale(int axis, bool on) {
    (axis == graph::AxisY ? autoY_ : autoX_) = on;
}
bool GraphControl::AutoScale(int axis) const {
    return axis == graph::AxisY ? autoY_ : autoX_;
}

// The opposite axis follows the range of the main one but not its direction, so both are reversed
// here to keep the ticks aligned.
void GraphControl::SetAxisReversed(int axis, bool reversed) {
    AxisOf(axis)->setRangeReversed(reversed);
    (axis == graph::AxisY ? plot_->yAxis2 : plot_->xAxis2)->setRangeReversed(reversed);
}
bool GraphControl::AxisReversed(int axis) const {
    return AxisOf(axis)->rangeReversed();
}
void GraphControl::SetAxisCaption(int axis, const QString& caption) {
    AxisOf(axis)->setLabel(caption);
}
QString GraphControl::AxisCaption(int axis) const {
    return AxisOf(axis)->label();
}

QCPLayer* GraphControl::LayerForNewPlot() {
    // A new plot goes onto the newest curve layer, so it still lies above every older plot;
    // a full layer gets a buffered one above it, below the overlays.
    QCPLayer* top = curveLayers_.back();
    // Only the newest layer is considered, even if removals left room in older ones, because
    // filling those would put a new plot beneath existing curves. The limit is loose: a parametric
    // curve made later joins its graph's layer without this check.
    if (static_cast<size_t>(top->children().size()) < kPlotsPerLayer) return top;
    // "main" is entry 0, so the first added layer is "curves1". Layers are never taken off the
    // list, which keeps the names unique.
    const QString name = QStringLiteral("curves%1").arg(curveLayers_.size());
    plot_->addLayer(name, top, QCustomPlot::limAbove);
    QCPLayer* layer = plot_->layer(name);
    // A buffered layer has its own image, which lets DrawNextStep draw it without drawing the
    // others again.
    layer->setMode(QCPLayer::lmBuffered);
    // During a drawing in steps the new layer stays hidden until its turn; DrawNextStep reads the
    // list size each time, so it gets there.
    layer->setVisible(nextStep_ == 0);
    curveLayers_.push_back(layer);
    return layer;
}

GraphPlot* GraphControl::AddPlot() {
    // Must come before addGraph, which places the graph on the current layer; GraphPlot then
    // remembers that layer as its home.
    plot_->setCurrentLayer(LayerForNewPlot());
    auto* graph = plot_->addGraph();
    graph->setSelectable(QCP::stNone);
    plots_.push_back(std::unique_ptr<GraphPlot>(new GraphPlot(this, nextPlotId_++, graph)));
    plotsById_[plots_.back()->Id()] = plots_.back().get();
    return plots_.back().get();
}

// Names need not be unique here: the first match in order of creation wins, and RemovePlot
// therefore removes only that one.
GraphPlot* GraphControl::FindPlot(std::string_view name) const {
    for (const auto& plot : plots_) {
        if (plot->Name() == name) return plot.get();
    }
    return nullptr;
}

GraphPlot* GraphControl::FindPlotById(int id) const {
    const auto it = plotsById_.find(id);
    return it != plotsById_.end() ? it->second : nullptr;
}

GraphPlot* GraphControl::PlotAt(int index) const {
    if (index < 0 || index >= PlotCount()) return nullptr;
    return plots_[index].get();
}

// Deletes the plot, so the order matters: cursors let go of it and its id is read while it still
// exists. The caller's pointer is dangling afterwards.
void GraphControl::ForgetPlot(const GraphPlot* plot) {
    for (const auto& cursor : cursors_) cursor->Detach(plot);
    plotsById_.erase(plot->Id());
    auto it = std::find_if(plots_.begin(), plots_.end(),
                           [plot](const auto& held) { return held.get() == plot; });
    if (it != plots_.end()) plots_.erase(it);
}

bool GraphControl::RemovePlot(std::string_view name) {
    GraphPlot* plot = FindPlot(name);
    if (plot == nullptr) return false;
    ForgetPlot(plot);
    return true;
}

bool GraphControl::RemovePlotById(int id) {
    GraphPlot* plot = FindPlotById(id);
    if (plot == nullptr) return false;
    ForgetPlot(plot);
    return true;
}

void GraphControl::RemoveAllCursors() {
    cursors_.clear();
    // The dragged cursor is remembered by index, which would otherwise point at a cursor added
    // later.
    draggedCursor_ = -1;
}

GraphCursor* GraphControl::AddCursor() {
    cursors_.push_back(std::unique_ptr<GraphCursor>(new GraphCursor(this)));
    return cursors_.back().get();
}

GraphCursor* GraphControl::Cursor(int index) const {
    if (index < 0 || index >= CursorCount()) return nullptr;
    return cursors_[index].get();
}

GraphAnnotation* GraphControl::AddAnnotation() {
    auto* item = new QCPItemText(plot_);
    item->setLayer(kCursorLayer);
    item->setSelectable(false);
    item->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    annotations_.push_back(std::unique_ptr<GraphAnnotation>(new GraphAnnotation(item)));
    return annotations_.back().get();
}

GraphAnnotation* GraphControl::Annotation(int index) const {
    if (index < 0 || index >= AnnotationCount()) return nullptr;
    return annotations_[index].get();
}

void GraphControl::RemoveAllAnnotations() {
    // The text item belongs to the plot and would stay visible if only its wrapper were dropped.
    for (const auto& annotation : annotations_) plot_->removeItem(annotation->item_);
    annotations_.clear();
}

// Panning and zooming are left to the library. The other modes switch both off, so that the mouse
// handlers below work without the view moving too. A change of mode ends a cursor drag under way.
void GraphControl::SetDragMode(int code) {
    dragMode_ = code;
    draggedCursor_ = -1;
    switch (code) {
        case graph::DragPan:
            plot_->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
            plot_->setSelectionRectMode(QCP::srmNone);
            break;
        case graph::DragZoom:
            plot_->setInteractions(QCP::Interactions());
            plot_->setSelectionRectMode(QCP::srmZoom);
            break;
        default:
            plot_->setInteractions(QCP::Interactions());
            plot_->setSelectionRectMode(QCP::srmNone);
            break;
    }
}

void GraphControl::Repaint() {
    if (suspended_) return;
    EndSteps();
    plot_->replot(QCustomPlot::rpImmediateRefresh);
    ++repaintCount_;
}

// Draws the axes, the first curve layer, overlays and cursors at once, then one further curve
// layer per pass of the event loop, so the window keeps responding. With three curve layers that
// is one replot and two steps.
void GraphControl::RepaintInSteps() {
    if (suspended_) return;
    if (curveLayers_.size() < 2) {
        Repaint();
        return;
    }
    EndSteps();
    // Set before the replot, because RescaleToCurves uses it to find the hidden layers and include
    // their curves in the scale.
    nextStep_ = 1;
    for (size_t i = 1; i < curveLayers_.size(); ++i) curveLayers_[i]->setVisible(false);
    plot_->replot(QCustomPlot::rpImmediateRefresh);
    ++repaintCount_;
    QTimer::singleShot(0, this, &GraphControl::DrawNextStep);
}

void GraphControl::DrawNextStep() {
    // A timer left over from a cancelled run ends here when nothing is being drawn. If a new run
    // has begun, it merely draws that run's next layer sooner.
    if (nextStep_ == 0 || nextStep_ >= curveLayers_.size()) {
        nextStep_ = 0;
        return;
    }
    QCPLayer* layer = curveLayers_[nextStep_++];
    layer->setVisible(true);
    // Only this layer's buffer is drawn again; the others are reused as they are.
    layer->replot();
    if (nextStep_ >= curveLayers_.size()) {
        nextStep_ = 0;
        return;
    }
    QTimer::singleShot(0, this, &GraphControl::DrawNextStep);
}

// Only makes the layers visible again; the caller has to replot for them to appear.
void GraphControl::EndSteps() {
    if (nextStep_ == 0) return;
    nextStep_ = 0;
    for (QCPLayer* layer : curveLayers_) layer->setVisible(true);
}

QPixmap GraphControl::Snapshot() {
    // The picture shows every curve, even while a drawing in steps is still under way.
    if (nextStep_ > 0) {
        EndSteps();
        plot_->replot(QCustomPlot::rpImmediateRefresh);
    }
    return plot_->grab();
}

// The inverse of ToWidget: takes a position in this widget and removes the plot's offset before
// asking the axes.
QPointF GraphControl::ToData(const QPointF& widgetPos) const {
    const QPointF pos = widgetPos - plot_->geometry().topLeft();
    return {plot_->xAxis->pixelToCoord(pos.x()), plot_->yAxis->pixelToCoord(pos.y())};
}

QPointF GraphControl::ToWidget(double x, double y) const {
    return QPointF(plot_->xAxis->coordToPixel(x), plot_->yAxis->coordToPixel(y)) +
           plot_->geometry().topLeft();
}

QRect GraphControl::PlotAreaRect() const {
    return plot_->axisRect()->rect().translated(plot_->geometry().topLeft());
}

QWidget* GraphControl::Canvas() const {
    return plot_;
}

void GraphControl::OnMousePress(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (!plot_->axisRect()->rect().contains(pos.toPoint())) return;
    const double x = plot_->xAxis->pixelToCoord(pos.x());
    const double y = plot_->yAxis->pixelToCoord(pos.y());
    if (dragMode_ == graph::DragEvents) {
        Q_EMIT PlotAreaMouseDown(ButtonBits(event->button()), ModifierBits(event->modifiers()), x,
                                 y);
        return;
    }
    if (dragMode_ == graph::DragCursors && event->button() == Qt::LeftButton) {
        // The limit is inclusive, and so is the comparison below, so of two cursors at the same
        // spot the later one is grabbed.
        double best = kCursorGrabPixels;
        draggedCursor_ = -1;
        for (int i = 0; i < CursorCount(); ++i) {
            const GraphCursor& cursor = *cursors_[i];
            if (!cursor.IsShown() || !cursor.IsActive()) continue;
            // Height is ignored, so a cursor can be grabbed anywhere along its vertical line.
            const double distance = std::abs(plot_->xAxis->coordToPixel(cursor.X()) - pos.x());
            if (distance <= best) {
                best = distance;
                draggedCursor_ = i;
            }
        }
    }
}

void GraphControl::OnMouseMove(QMouseEvent* event) {
    const QPointF pos = event->position();
    const double x = plot_->xAxis->pixelToCoord(pos.x());
    const double y = plot_->yAxis->pixelToCoord(pos.y());
    if (draggedCursor_ >= 0 && draggedCursor_ < CursorCount()) {
        // Done before the signal, so listeners read the new position. The pointer may leave the
        // plot area during a drag, and the cursor then follows it out of view.
        cursors_[draggedCursor_]->SetX(x);
        // Queued, so a burst of moves ends in one replot instead of one for each event.
        plot_->replot(QCustomPlot::rpQueuedReplot);
        Q_EMIT CursorDragged(draggedCursor_);
        return;
    }
    if (dragMode_ != graph::DragEvents) return;
    if (!plot_->axisRect()->rect().contains(pos.toPoint())) return;
    // A move event carries no single button, so the set of held buttons is passed on.
    Q_EMIT PlotAreaMouseMove(ButtonBits(event->buttons()), ModifierBits(event->modifiers()), x, y);
}

void GraphControl::OnMouseRelease(QMouseEvent*) {
    draggedCursor_ = -1;
}

// Runs before every full replot, including those the library starts itself, so with automatic
// scaling on, a range set by hand lasts only until the next one while visible curves have data.
void GraphControl::BeforeReplot() {
    plot_->setNotAntialiasedElements(plots_.size() > kAntialiasedPlotLimit ? QCP::aePlottables
                                                                           : QCP::aeNone);
    if (autoX_) RescaleToCurves(plot_->xAxis);
    if (autoY_) RescaleToCurves(plot_->yAxis);
}

void GraphControl::RescaleToCurves(QCPAxis* axis) {
    // The layers still waiting for their step count as shown: the scale follows every curve.
    std::vector<QCPLayer*> waiting;
    for (size_t i = nextStep_; nextStep_ > 0 && i < curveLayers_.size(); ++i) {
        if (!curveLayers_[i]->visible()) waiting.push_back(curveLayers_[i]);
    }
    for (QCPLayer* layer : waiting) layer->setVisible(true);
    // The library leaves curves on hidden layers out of the range, hence the brief showing around
    // this call. Nothing is drawn in between, so it cannot be seen.
    axis->rescale(true);
    for (QCPLayer* layer : waiting) layer->setVisible(false);
}

bool GraphControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plot_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key held down gives one KeyDown and one KeyUp instead of a stream of repeats.
        if (!key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress) {
                Q_EMIT KeyDown(KeyCode(key->key()));
            } else {
                Q_EMIT KeyUp(KeyCode(key->key()));
            }
        }
    }
    // The key event is passed on, so the plot still receives it after the signal.
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorvel
