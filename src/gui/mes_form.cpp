// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/mes_form.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "core/curve_params.h"
#include "core/formatting.h"
#include "core/readout_texts.h"
#include "document/cquorvel_doc.h"
#include "document/marker_texts.h"
#include "gui/graph_control.h"
#include "gui/load_progress.h"
#include "gui/marker_modes.h"
#include "gui/mouse_tool_slider.h"
#include "processing/peak_search.h"

namespace quorvel {

namespace {

constexpr const char* kActiveOverlay = "act";
constexpr const char* kBackgroundOverlay = "bkg";
constexpr int kReadoutPeriodMs = 50;
// A load that brings at least this many curves without a plot gets its plots in slices of
// about kSliceMs from the event loop, so the operator can go on meanwhile.
constexpr int kSlicedPlots = 2'000;
constexpr qint64 kSliceMs = 15;

constexpr std::array<const char*, 6> kButtonTexts{"Usuń aktywną krzywą   Ctrl+X",
                                                  "Aktywuj wszystkie krzywe",
                                                  "Usuń wszystkie krzywe",
                                                  "Usuń nieaktywne krzywe",
                                                  "Cała krzywa",
                                                  "Kursor włącz/wyłącz"};

QLabel* MakeField(QWidget* parent) {
    auto* field = new QLabel(parent);
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field->setTextFormat(Qt::PlainText);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return field;
}

QString Text(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), utf8.size());
}

}  // namespace

QColor MesForm::ChannelColour(int channel) {
    static const std::array<QColor, 8> kColours{
        QColor(0, 0, 0),   QColor(0, 100, 0),   QColor(50, 50, 0),   QColor(50, 0, 50),
        QColor(0, 0, 100), QColor(0, 100, 100), QColor(100, 100, 0), QColor(100, 0, 100)};
    if (channel < 0 || channel >= static_cast<int>(kColours.size())) return QColor(0, 0, 0);
    return kColours[channel];
}

MesForm::MesForm(CQuorvelDoc& doc, QWidget* parent)
    : QWidget(parent),
      doc_(doc),
      graph_(new GraphControl(this)),
      slider_(new MouseToolSlider(this)),
      curveList_(new QListWidget(this)),
      readoutNr_(MakeField(this)),
      readoutE_(MakeField(this)),
      readoutI_(MakeField(this)),
      statusLine_(MakeField(this)),
      curveCount_(MakeField(this)),
      readoutTimer_(new QTimer(this)) {
    setAcceptDrops(true);
    curveList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text: the list need not measure thousands of rows one by one.
    curveList_->setUniformItemSizes(true);
    curveList_->setAccessibleName(QStringLiteral("Lista krzywych"));
    for (size_t i = 0; i < kButtonTexts.size(); ++i) {
        buttons_[i] = new QPushButton(QString::fromUtf8(kButtonTexts[i]), this);
        buttons_[i]->setFocusPolicy(Qt::TabFocus);
    }
    statusLine_->setText(QString());

    connect(buttons_[0], &QPushButton::clicked, this, [this] { doc_.DeleteActive(); });
    connect(buttons_[1], &QPushButton::clicked, this, [this] { doc_.ActivateAll(); });
    connect(buttons_[2], &QPushButton::clicked, this, [this] { doc_.DeleteAll(); });
    connect(buttons_[3], &QPushButton::clicked, this, [this] { doc_.DeleteInactive(); });
    connect(buttons_[4], &QPushButton::clicked, this, [this] { FitWholeCurve(); });
    connect(buttons_[5], &QPushButton::clicked, this,
            [this] { cursors_->ToggleReadoutCursor(doc_.Store()); });
    connect(curveList_, &QListWidget::itemSelectionChanged, this, &MesForm::OnListSelection);
    connect(curveList_, &QListWidget::itemDoubleClicked, this, [this] { OnListSelection(); });
    connect(slider_, &MouseToolSlider::ValueChanged, this, &MesForm::OnSlider);
    connect(graph_, &GraphControl::PlotAreaMouseDown, this, &MesForm::OnMouseDown);
    connect(graph_, &GraphControl::PlotAreaMouseMove, this, &MesForm::OnMouseMove);
    connect(graph_, &GraphControl::KeyDown, this, &MesForm::OnKeyDown);
    connect(graph_, &GraphControl::KeyUp, this, &MesForm::OnKeyUp);
    connect(readoutTimer_, &QTimer::timeout, this, &MesForm::OnReadoutTimer);

    // The slider is ready at once, so the marker modes can take over the graph right away.
    cursors_ = std::make_unique<MarkerCursors>(*graph_);
    markers_ = std::make_unique<MarkerModes>(doc_);
    MarkersChanged(true);
    graph_->SetAxisCaption(graph::AxisX, Text(AxisCaption(0)));
    LayOut(width(), height());
}

MesForm::~MesForm() {
    // The curves outlive the form: let them drop their plots while the graph still exists.
    CurveStore& store = doc_.Store();
    for (int i = 0; i < store.Count(); ++i) store.At(i)->ReleasePlot();
    for (int i = 0; i < store.PendingCount(); ++i) store.PendingAt(i)->ReleasePlot();
}

QPushButton* MesForm::Button(int index) const {
    if (index < 0 || index >= static_cast<int>(kButtonTexts.size())) return nullptr;
    return buttons_[index];
}

void MesForm::LayOut(int cx, int cy) {
    if (graph_ == nullptr) return;
    const int x0 = kGraphX;
    const int y0 = kGraphY;
    const int w = static_cast<int>(std::floor((cx - 250) * 0.25));
    const int right = cx - 230;
    graph_->setGeometry(x0, y0, cx - 250, cy - 83);
    curveList_->setGeometry(right, y0, 220, cy - 240);
    const std::array<int, 6> buttonY{cy - 219, cy - 192, cy - 165, cy - 138, cy - 63, cy - 36};
    for (size_t i = 0; i < buttonY.size(); ++i)
        buttons_[i]->setGeometry(right, buttonY[i], 220, 26);
    slider_->setGeometry(right, cy - 111, 220, 47);
    readoutNr_->setGeometry(x0, cy - 63, w - 2, 26);
    readoutE_->setGeometry(x0 + w + 1, cy - 63, w - 2, 26);
    readoutI_->setGeometry(x0 + 2 * w + 2, cy - 63, w - 2, 26);
    statusLine_->setGeometry(x0, cy - 36, 3 * w, 26);
    curveCount_->setGeometry(x0 + 3 * w + 3, cy - 36, w - 2, 26);
}

void MesForm::resizeEvent(QResizeEvent* event) {
    LayOut(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void MesForm::showEvent(QShowEvent* event) {
    if (!readoutTimer_->isActive()) readoutTimer_->start(kReadoutPeriodMs);
    QWidget::showEvent(event);
}

void MesForm::PlotCurve(GraphPlot& plot, const Curve& curve, int mode) const {
    const CurvePoints& points = curve.Points();
    const size_t count = static_cast<size_t>(std::max(0, curve.GetCount()));
    const std::span<const double> current(points.current.data(),
                                          std::min(count, points.current.size()));
    switch (mode) {
        case x_axis::Time:
            plot.PlotXY(
                std::span<const double>(points.time.data(), std::min(count, points.time.size())),
                current);
            break;
        case x_axis::Sample:
            if (curve.GetRawCount() > 0) {
                plot.PlotY(std::span<const float>(
                    points.raw.data(),
                    std::min(static_cast<size_t>(curve.GetRawCount()), points.raw.size())));
            } else {
                plot.Clear();
            }
            break;
        default:
            plot.PlotXY(std::span<const double>(points.potential.data(),
                                                std::min(count, points.potential.size())),
                        current);
            break;
    }
}

GraphPlot* MesForm::EnsurePlot(Curve& curve, int index, const QColor& color) {
    GraphPlot* plot = curve.HasPlot() ? graph_->FindPlotById(curve.PlotId()) : nullptr;
    if (plot != nullptr) return plot;
    plot = graph_->AddPlot();
    curve.AttachPlot(this, plot->Id());
    plot->SetName(std::to_string(index));
    plot->SetLineCode(graph::LineCurve);
    plot->SetColor(color);
    curve.SetDirty(true);
    return plot;
}

// One curve's plot, drawn in the present mode and coloured by the selection.
void MesForm::RefreshPlot(Curve& curve, int index, int mode, int active) {
    GraphPlot* plot = EnsurePlot(curve, index, inactiveColour_);
    if (curve.IsDirty() || curve.GetPlottedAxisMode() != mode) {
        PlotCurve(*plot, curve, mode);
        curve.SetDirty(false);
        curve.SetPlottedAxisMode(mode);
    }
    const bool isActive = active == CurveStore::AllCurves || index == active;
    plot->SetColor(isActive ? activeColour_ : inactiveColour_);
    plot->SetLineCode(graph::LineCurve);
    plot->SetVisible(true);
}

void MesForm::Refresh() {
    // A refresh asked for while the events flow in the middle of one comes right after it.
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    // A refresh in the middle of plotting a load in slices takes over what is left and the
    // fit.
    if (slicedFrom_ >= 0) {
        slicedFrom_ = -1;
        fitPending_ = true;
    }
    // The refresh that follows a load gives thousands of curves their plots: the window keeps
    // answering meanwhile.
    std::optional<EventPump> pump;
    if (fitPending_) pump.emplace();
    CurveStore& store = doc_.Store();
    const int mode = store.XAxisMode();
    const int active = store.CurrentIndex();
    // So many new curves that making their plots would keep the operator waiting: they get
    // them in slices from the event loop once this refresh has shown the list (PlotNextSlice).
    int unplotted = 0;
    if (fitPending_) {
        for (int i = 0; i < store.Count(); ++i) unplotted += store.At(i)->HasPlot() ? 0 : 1;
    }
    const bool sliced = unplotted >= kSlicedPlots;

    const int top = curveList_->verticalScrollBar()->value();
    graph_->SuspendRedraw();
    curveList_->setUpdatesEnabled(false);
    {
        const QSignalBlocker block(curveList_);
        curveList_->clear();
        for (int i = 0; i < store.Count(); ++i) {
            Curve& curve = *store.At(i);
            if (sliced && !curve.HasPlot()) {
                if (slicedFrom_ < 0) slicedFrom_ = i;
                continue;
            }
            RefreshPlot(curve, i, mode, active);
            if (pump) pump->Tick();
        }
        // The list is filled after the plots: a list that lays itself out whenever the events
        // flow would lay out all its items again each time.
        // All names go in at once: one insertion instead of one per curve.
        const int count = store.Count();
        QStringList names, files;
        names.reserve(count);
        files.reserve(count);
        for (int i = 0; i < count; ++i) {
            const Curve& curve = *store.At(i);
            // The name comes first so that a narrow list does not cut it off; the whole path
            // is the tooltip.
            files << Text(curve.GetFileName());
            names << Text(curve.GetName()) + QStringLiteral("   ") + QFileInfo(files[i]).fileName();
        }
        curveList_->addItems(names);
        for (int i = 0; i < count; ++i) {
            QListWidgetItem* item = curveList_->item(i);
            item->setToolTip(files[i]);
            item->setData(Qt::UserRole, i);
        }
        if (pump) pump->Tick();
        if (active >= 0 && active < count) curveList_->setCurrentRow(active);
        RefreshOverlay(mode);
        if (active == CurveStore::AllCurves && store.Count() > 0) curveList_->setCurrentRow(0);
    }
    curveCount_->setText(Text(CurveCountText(store.Count())));
    RefreshBackground(mode);
    if (pump) pump->Tick();
    cursors_->FollowReplot();
    // Peak labels stay only until the first refresh after the search.
    if (doc_.Processing().State().peakMarks) {
        for (int i = graph::kProgramCursors; i < graph_->CursorCount(); ++i) {
            graph_->Cursor(i)->SetShown(false);
        }
        for (int i = 0; i < graph_->AnnotationCount(); ++i) graph_->Annotation(i)->SetShown(false);
        doc_.Processing().ClearPeakMarks();
    }
    curveList_->verticalScrollBar()->setValue(top);
    curveList_->setUpdatesEnabled(true);
    if (sliced) {
        // The fit and the drawing wait for the last slice; what was drawn stays meanwhile.
        fitPending_ = false;
        graph_->ResumeRedraw();
        graph_->RepaintInSteps();
        QTimer::singleShot(0, this, &MesForm::PlotNextSlice);
    } else {
        if (fitPending_) {
            fitPending_ = false;
            FitAll(pump ? &*pump : nullptr);
        }
        graph_->ResumeRedraw();
        // After a load the curves are drawn in steps: one replot of ten thousand would stop the
        // window for a third of a second.
        if (pump) {
            graph_->RepaintInSteps();
        } else {
            graph_->Repaint();
        }
    }
    refreshing_ = false;
    if (refreshAgain_) {
        refreshAgain_ = false;
        QTimer::singleShot(0, this, [this] { Refresh(); });
    }
}

// A fit asked for before a refresh scales the new data in the same replot: a replot of
// thousands of curves costs as much as loading them. Scaling to them takes a while too, so the
// events flow around it; the graph draws nothing meanwhile.
void MesForm::FitAll(EventPump* pump) {
    graph_->SuspendRedraw();
    if (pump) pump->Tick();
    graph_->ScaleOnce(graph::AxisX);
    if (pump) pump->Tick();
    graph_->ScaleOnce(graph::AxisY);
    if (pump) pump->Tick();
}

void MesForm::PlotNextSlice() {
    if (slicedFrom_ < 0 || refreshing_) return;  // a refresh took over
    CurveStore& store = doc_.Store();
    const int mode = store.XAxisMode();
    const int active = store.CurrentIndex();
    QElapsedTimer clock;
    clock.start();
    int i = slicedFrom_;
    for (; i < store.Count() && clock.elapsed() < kSliceMs; ++i) {
        RefreshPlot(*store.At(i), i, mode, active);
    }
    if (i < store.Count()) {
        slicedFrom_ = i;
        QTimer::singleShot(0, this, &MesForm::PlotNextSlice);
        return;
    }
    slicedFrom_ = -1;
    EventPump pump;
    FitAll(&pump);
    graph_->ResumeRedraw();
    cursors_->FollowReplot();
    graph_->RepaintInSteps();
}

void MesForm::MarkersChanged(bool reset) {
    if (!markers_) return;
    graph_->SetAutoScale(graph::AxisX, markers_->AutoScale());
    graph_->SetAutoScale(graph::AxisY, markers_->AutoScale());
    graph_->SetDragMode(graph::DragEvents);
    slider_->SetPointer(1);
    slider_->setEnabled(markers_->SliderEnabled() && !controlsLocked_);
    cursors_->Show(*markers_, doc_.Store(), reset);
}

void MesForm::MarkerTrackingChanged() {
    if (!markers_) return;
    cursors_->ShowTracking(*markers_, doc_.Store());
    graph_->Repaint();
}

void MesForm::LoadWithFit(const std::function<void()>& load) {
    fitPending_ = true;
    load();
    // Nothing came in (or no view refreshed): fit what is there, as before the load.
    if (fitPending_) Refresh();
}

// The overlays stay in the graph from one refresh to the next: removing and adding a plot
// scans every plot of the graph, which a refresh of thousands of curves cannot afford.
GraphPlot* MesForm::OverlayPlot(const char* name) {
    if (GraphPlot* plot = graph_->FindPlot(name)) return plot;
    GraphPlot* plot = graph_->AddPlot();
    plot->SetName(name);
    plot->SetPickable(false);
    plot->SetOverlay(true);
    return plot;
}

void MesForm::RefreshOverlay(int mode) {
    GraphPlot* overlay = OverlayPlot(kActiveOverlay);
    overlay->SetLineCode(graph::LineCurve);
    overlay->SetColor(activeColour_);
    const Curve* curve = doc_.Store().Current();
    if (curve == nullptr) {
        overlay->Clear();
        return;
    }
    overlay->SetVisible(true);
    SetXAxisInverted(curve->GetParam(slot::StartPotential) > curve->GetParam(slot::EndPotential));
    PlotCurve(*overlay, *curve, mode);
}

void MesForm::RefreshBackground(int mode) {
    const BackgroundModel& background = doc_.Processing().State().background;
    const Curve* curve = doc_.Store().Current();
    if (!background.backgroundShown || curve == nullptr) {
        if (GraphPlot* plot = graph_->FindPlot(kBackgroundOverlay)) {
            plot->SetVisible(false);
            plot->Clear();
        }
        return;
    }
    GraphPlot* plot = OverlayPlot(kBackgroundOverlay);
    plot->SetColor(QColor(128, 0, 128));
    plot->SetLineCode(graph::LineBackground);
    plot->SetVisible(true);
    if (mode == x_axis::Sample) {
        plot->Clear();
        return;
    }
    // One generated value per point of the active curve.
    const CurvePoints& points = curve->Points();
    size_t n = std::min(background.backgroundY.size(), static_cast<size_t>(curve->GetCount()));
    if (background.backgroundLength > 0) {
        n = std::min(n, static_cast<size_t>(background.backgroundLength));
    }
    const auto& x = mode == x_axis::Time ? points.time : points.potential;
    n = std::min(n, x.size());
    plot->PlotXY(std::span<const double>(x.data(), n),
                 std::span<const double>(background.backgroundY.data(), n));
}

void MesForm::AddMeasurementPlot(int pendingIndex, const QColor& color) {
    Curve* curve = doc_.Store().PendingAt(pendingIndex);
    if (curve == nullptr) return;
    GraphPlot* plot = EnsurePlot(*curve, pendingIndex, color);
    plot->SetColor(color);
}

void MesForm::ShowProgress(int curveIndex, int pointIndex) {
    CurveStore& store = doc_.Store();
    const int mode = store.XAxisMode();
    graph_->SuspendRedraw();
    for (int k = 0; k < store.PendingCount(); ++k) {
        Curve& curve = *store.PendingAt(k);
        if (curve.GetCount() == 0 || !curve.IsDirty()) continue;
        GraphPlot* plot = EnsurePlot(curve, k, inactiveColour_);
        curve.SetDirty(false);
        curve.SetPlottedAxisMode(mode);
        if (mode != 2 || curve.GetRawCount() > 0) PlotCurve(*plot, curve, mode);
    }
    Curve* curve = store.PendingAt(curveIndex);
    if (curve == nullptr || pointIndex < 0 || pointIndex >= curve->Capacity()) return;
    const ReadoutTexts texts = ComposeProgressReadout(*curve, curveIndex, pointIndex, mode);
    SetReadout(readoutE_, texts.position);
    SetReadout(readoutI_, texts.current);
    SetReadout(readoutNr_, texts.number);
}

void MesForm::SetReadout(QLabel* field, const std::string& text) {
    // Two-line readouts get a smaller font so both lines fit the field.
    QString shown = Text(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (field->text() == shown) return;
    QFont f = font();
    if (shown.contains(QLatin1Char('\n'))) f.setPointSizeF(f.pointSizeF() * 0.75);
    field->setFont(f);
    field->setText(shown);
}

void MesForm::SetStatusLine(const QString& text) {
    statusLine_->setText(text);
}
QString MesForm::StatusLineText() const {
    return statusLine_->text();
}
void MesForm::ShowPrompt(const QString& text) {
    Q_EMIT PromptChanged(text);
}

void MesForm::LockControls() {
    for (QPushButton* button : buttons_) button->setEnabled(false);
    slider_->setEnabled(false);
    const int mode = markers_ ? markers_->Mode() : marker::ModeActivate;
    curveList_->setEnabled(mode == marker::ModeActivate || mode == marker::ModeShift);
    controlsLocked_ = true;
    Q_EMIT LockChanged(true);
    Refresh();
}

void MesForm::UnlockControls() {
    for (QPushButton* button : buttons_) button->setEnabled(true);
    slider_->setEnabled(true);
    curveList_->setEnabled(true);
    const bool wasLocked = controlsLocked_;
    controlsLocked_ = false;
    if (wasLocked) Q_EMIT LockChanged(false);
    if (markers_) Refresh();
}

void MesForm::SetXAxisInverted(bool inverted) {
    xInverted_ = inverted;
    graph_->SetAxisReversed(graph::AxisX,
                            doc_.Store().XAxisMode() == x_axis::Potential && inverted);
}

void MesForm::ShowPeakMarks() {
    const int unitCode = doc_.Store().UnitCode();
    // The captions stand above left, above right and below right of the point, so that the
    // three never cover each other.
    const Qt::Alignment alignments[] = {Qt::AlignRight | Qt::AlignBottom,
                                        Qt::AlignLeft | Qt::AlignBottom,
                                        Qt::AlignLeft | Qt::AlignTop};
    // In the time mode the marks stand on the searched curve's points at their times.
    const Curve* searched = doc_.Store().Current();
    const GraphPlot* plot = searched != nullptr && searched->HasPlot()
                                ? graph_->FindPlotById(searched->PlotId())
                                : nullptr;
    const bool byPoint = doc_.Store().XAxisMode() == x_axis::Time && plot != nullptr;
    int cursor = graph::kProgramCursors;
    int annotation = 0;
    for (const Extremum& e : doc_.Processing().State().peaks) {
        const double x =
            byPoint && e.index < plot->PointCount() ? plot->PointX(e.index) : e.potential;
        const unsigned rgb = e.maximum ? kPeakMaximumColour : kPeakMinimumColour;
        const QColor color((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        while (graph_->CursorCount() <= cursor) graph_->AddCursor();
        GraphCursor* mark = graph_->Cursor(cursor++);
        mark->Attach(nullptr);
        mark->SetCrosshair(graph::CrosshairNone);
        mark->SetSymbol(graph::SymbolPlus);
        mark->SetColor(color);
        mark->SetX(x);
        mark->SetY(e.current);
        mark->SetShown(true);
        const std::vector<std::string> captions = PeakCaptions(e, unitCode);
        for (size_t k = 0; k < captions.size() && k < std::size(alignments); ++k) {
            while (graph_->AnnotationCount() <= annotation) graph_->AddAnnotation();
            GraphAnnotation* label = graph_->Annotation(annotation++);
            label->SetText(Text(captions[k]));
            label->SetColor(color);
            label->SetAlignment(alignments[k]);
            label->SetPosition(x, e.current);
            label->SetShown(true);
        }
    }
    graph_->Repaint();
}

void MesForm::FitWholeCurve() {
    graph_->ScaleOnce(graph::AxisX);
    graph_->ScaleOnce(graph::AxisY);
    graph_->Repaint();
}

void MesForm::CopyGraphToClipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setPixmap(graph_->Snapshot());
}

void MesForm::AxisModeChanged(int mode, const QString& caption) {
    graph_->SetAxisCaption(graph::AxisX, caption);
    SetXAxisInverted(xInverted_);
    Q_EMIT AxisModeShown(mode);
    // The curves already in the store are drawn in the new mode now, not at the next refresh
    // (a measurement switches to the time mode and refreshes only when it ends).
    Refresh();
    FitWholeCurve();
}

void MesForm::LoadFiles(const QStringList& paths) {
    // Each file reports its own failure; the others still load.
    for (const QString& path : paths) {
        LoadWithFit([&] { LoadAllFromFileAside(this, doc_, path.toStdString()); });
    }
}

void MesForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MesForm::dropEvent(QDropEvent* event) {
    if (MeasurementRunning() || controlsLocked_) return;
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) paths << url.toLocalFile();
    }
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    LoadFiles(paths);
}

void MesForm::OnListSelection() {
    if (refreshing_) return;
    const QList<QListWidgetItem*> selected = curveList_->selectedItems();
    const int index =
        selected.isEmpty() ? CurveStore::NoCurve : selected.front()->data(Qt::UserRole).toInt();
    const double xMin = graph_->AxisMin(graph::AxisX);
    const double xMax = graph_->AxisMax(graph::AxisX);
    const double yMin = graph_->AxisMin(graph::AxisY);
    const double yMax = graph_->AxisMax(graph::AxisY);
    doc_.Select(index);
    graph_->SetAxisRange(graph::AxisX, xMin, xMax);
    graph_->SetAxisRange(graph::AxisY, yMin, yMax);
    graph_->Repaint();
}

void MesForm::OnSlider(int value) {
    if (value == graph::DragEvents) {
        markers_->SetMode(marker::ModeActivate, marker::TaskNone);
        return;
    }
    SetStatusLine(QString());
    graph_->SetDragMode(value);
}

void MesForm::OnMouseDown(int button, int, double x, double y) {
    if (button == graph::ButtonRight) {
        markers_->RightClick();
    } else {
        markers_->LeftClick(cursors_->Hit(doc_.Store(), markers_->Mode(), x, y));
    }
}

void MesForm::OnMouseMove(int, int, double x, double y) {
    if (doc_.Store().Count() > 0 && !MeasurementRunning())
        markers_->MouseMove(cursors_->TrackHit(doc_.Store(), x, y));
}

void MesForm::OnKeyDown(int key) {
    if (key == graph::KeyCtrl && !MeasurementRunning()) graph_->SetDragMode(graph::DragZoom);
}

void MesForm::OnKeyUp(int key) {
    if (key == graph::KeyCtrl) graph_->SetDragMode(graph::DragEvents);
}

void MesForm::OnReadoutTimer() {
    if (MeasurementRunning()) return;
    CurveStore& store = doc_.Store();
    if (cursors_->ReadoutShown() && store.Current() != nullptr) {
        // A readout that moved with the curves under it is drawn at once.
        if (cursors_->AttachCursors(store)) graph_->Repaint();
        const ReadoutTexts texts =
            ComposeCursorReadout(cursors_->ReadoutX(), cursors_->ReadoutY(),
                                 cursors_->ReadoutIndex(), store.XAxisMode(), store.UnitCode());
        SetReadout(readoutE_, texts.position);
        SetReadout(readoutI_, texts.current);
        SetReadout(readoutNr_, texts.number);
        return;
    }
    if (measurementEnded_) {
        SetReadout(readoutE_, "");
        SetReadout(readoutI_, "");
        SetReadout(readoutNr_, "");
    }
}

void MesForm::RemovePlot(int plotId) {
    graph_->RemovePlotById(plotId);
}

}  // namespace quorvel
