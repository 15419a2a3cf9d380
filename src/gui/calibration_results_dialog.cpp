// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/calibration_results_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "calibration/calibration_texts.h"
#include "document/cquorvel_doc.h"
#include "gui/graph_control.h"

namespace quorvel {

namespace {

// Shows the outcome of the last calibration as text lines and two graphs, and takes one decision
// back from the operator. The texts and the curves come from the document's calibration, and a
// single CalibrationGraph feeds both graphs. The main graph has to get its ranges first, because
// the residual graph copies its horizontal axis. The document is written only in OnClose; leaving
// with Escape keeps the earlier choice.
QLabel* ResultLabel(QWidget* owner, const std::string& text, const char* name) {
    auto* label = new QLabel(QString::fromStdString(text), owner);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// An axis range around the values with a share of their span free on both sides; a single
// value gets a span of its own so that the axis is never empty.
std::pair<double, double> PaddedRange(double lo, double hi, double share) {
    // An infinite or NaN bound cannot span an axis, so a plain 0 to 1 stands in.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {0.0, 1.0};
    double span = hi - lo;
    // With equal bounds the span becomes the size of the value, but at least 1. A single 5 with a
    // share of 0.08 gives 4.6 to 5.4; a single 0 gives -0.08 to 0.08.
    if (!(span > 0.0)) span = std::max(std::fabs(hi), 1.0);
    return {lo - share * span, hi + share * span};
}

void SetRange(GraphControl& graph, int axis, const std::vector<double>& values, double share) {
    // minmax_element returns the end iterator for an empty vector, which must not be dereferenced;
    // the axis keeps the range it had.
    if (values.empty()) return;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    const auto [min, max] = PaddedRange(*lo, *hi, share);
    graph.SetAxisRange(axis, min, max);
}

// The plot inside a graph takes the keyboard (its cursor keys); a screen reader names it by what
// its vertical axis shows.
void NameGraph(GraphControl* graph, const QString& name) {
    graph->setAccessibleName(name);
    // findChildren searches the whole subtree, so a focusable widget is found at any depth. The
    // children must already exist when this runs; one created later would stay unnamed.
    for (QWidget* w : graph->findChildren<QWidget*>()) {
        if (w->focusPolicy() & Qt::TabFocus) w->setAccessibleName(name);
    }
}

}  // namespace

// The graphs are created in the initializer list because BuildGraphs fills them before any layout
// holds them. The layout at the end only places what is already drawn.
CalibrationResultsDialog::CalibrationResultsDialog(CQuorvelDoc& doc, QWidget* parent)
    : QDialog(parent),
      doc_(doc),
      graph_(new GraphControl(this)),
      residuals_(new GraphControl(this)) {
    setWindowTitle(QStringLiteral("Kalibracja ip = a + b*stężenie"));
    QGridLayout* results = BuildResultLines();
    BuildGraphs();

    auto* choiceBox = new QGroupBox(QStringLiteral("&Przez 0"), this);
    auto* choiceRow = new QHBoxLayout(choiceBox);
    throughZero_ = new QButtonGroup(this);
    throughZero_->setObjectName(QStringLiteral("throughZero"));
    auto* yes = new QRadioButton(QStringLiteral("Tak"), choiceBox);
    auto* no = new QRadioButton(QStringLiteral("Nie"), choiceBox);
    // The ids are the stored constants themselves, so OnClose can pass checkedId() on as it is.
    // Any stored value other than kThroughZeroYes selects "Nie", so one button is checked from the
    // start and the id is never -1.
    throughZero_->addButton(yes, kThroughZeroYes);
    throughZero_->addButton(no, kThroughZeroNo);
    (doc_.Calibration().State().throughZeroChoice == kThroughZeroYes ? yes : no)->setChecked(true);
    choiceRow->addWidget(yes);
    choiceRow->addWidget(no);

    auto* close = new QPushButton(QStringLiteral("&Zamknij"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &CalibrationResultsDialog::OnClose);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(choiceBox);
    bottom->addStretch(1);
    bottom->addWidget(close, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(results);
    // Spare height is shared 4 to 1 between the main graph and the residuals.
    layout->addWidget(graph_, 4);
    layout->addWidget(residuals_, 1);
    layout->addLayout(bottom);
    resize(640, 620);
}

QGridLayout* CalibrationResultsDialog::BuildResultLines() {
    const CalibrationResultTexts t = doc_.Calibration().CalibrationResultLines();
    const Calibration& cal = doc_.Calibration().State();

    auto* results = new QGridLayout;
    results->addWidget(ResultLabel(this, t.a, "a"), 0, 0);
    results->addWidget(ResultLabel(this, t.b, "b"), 1, 0);
    // The point count shares a line with r, which keeps the left column at three lines, level with
    // the three on the right.
    auto* rRow = new QHBoxLayout;
    rRow->addWidget(ResultLabel(this, t.r, "r"));
    rRow->addWidget(ResultLabel(this, PointCountText(cal.results.n), "n"));
    rRow->addStretch(1);
    results->addLayout(rRow, 2, 0);
    QLabel* caption = ResultLabel(this, t.caption, "caption");
    caption->setAlignment(Qt::AlignCenter);
    caption->setMinimumWidth(80);
    // The caption spans all three lines of the middle column and is centred between the two
    // models. Only the outer columns stretch, so they share the spare width equally.
    results->addWidget(caption, 0, 1, 3, 1);
    results->addWidget(ResultLabel(this, t.aFinal, "aFinal"), 0, 2);
    results->addWidget(ResultLabel(this, t.bFinal, "bFinal"), 1, 2);
    results->addWidget(ResultLabel(this, t.rFinal, "rFinal"), 2, 2);
    results->setColumnStretch(0, 1);
    results->setColumnStretch(2, 1);
    return results;
}

void CalibrationResultsDialog::BuildGraphs() {
    const Calibration& cal = doc_.Calibration().State();
    const CalibrationGraph g = CalibrationGraphData(cal);
    const QString unit = QString::fromUtf8(ConcentrationUnitName(cal.unit));

    graph_->setObjectName(QStringLiteral("graph"));
    graph_->setMinimumHeight(260);
    graph_->SetAxisCaption(graph::AxisX, QStringLiteral("Stężenie / ") + unit);
    graph_->SetAxisCaption(graph::AxisY, QStringLiteral("Wysokość piku / µA"));
    NameGraph(graph_, QStringLiteral("Wysokość piku / µA"));
    GraphPlot* line = graph_->AddPlot();
    line->SetName("Line");
    line->SetColor(QColor(0, 0, 255));
    // Two end points are enough for a straight line; the residual graph uses the same two
    // abscissas for its zero line.
    const double lineX[] = {g.lineX0, g.lineX1};
    const double lineY[] = {g.lineY0, g.lineY1};
    line->PlotXY(lineX, lineY);
    GraphPlot* points = graph_->AddPlot();
    points->SetName("Points");
    points->SetColor(QColor(255, 0, 0));
    points->SetLineCode(graph::LinePoints);
    points->PlotXY(g.x, g.y);
    // The line's ends count towards the range together with the standards, so neither is cut off.
    // If the values ran from 0 to 5, the share of 0.02 would make the axis -0.1 to 5.1.
    std::vector<double> xs = g.x;
    xs.insert(xs.end(), {g.lineX0, g.lineX1});
    std::vector<double> ys = g.y;
    ys.insert(ys.end(), {g.lineY0, g.lineY1});
    SetRange(*graph_, graph::AxisX, xs, 0.02);
    SetRange(*graph_, graph::AxisY, ys, 0.08);
    graph_->Repaint();
    // Has to follow the two SetRange calls above, since the residual graph reads the finished
    // horizontal range back from graph_.
    BuildResidualGraph(g);
}

void CalibrationResultsDialog::BuildResidualGraph(const CalibrationGraph& g) {
    // Height minus fitted height per standard: a bad standard stands out from the zero line.
    residuals_->setObjectName(QStringLiteral("residuals"));
    residuals_->setMinimumHeight(110);
    residuals_->SetAxisCaption(graph::AxisX, QString());
    residuals_->SetAxisCaption(graph::AxisY, QStringLiteral("Reszta / µA"));
    NameGraph(residuals_, QStringLiteral("Reszta / µA"));
    GraphPlot* zero = residuals_->AddPlot();
    zero->SetName("Zero");
    zero->SetColor(QColor(128, 128, 128));
    const double lineX[] = {g.lineX0, g.lineX1};
    const double zeroY[] = {0.0, 0.0};
    zero->PlotXY(lineX, zeroY);
    GraphPlot* residual = residuals_->AddPlot();
    residual->SetName("Residuals");
    residual->SetColor(QColor(255, 0, 0));
    residual->SetLineCode(graph::LinePoints);
    residual->PlotXY(g.x, g.residuals);
    // The same horizontal range puts each residual at the abscissa of its standard in the graph
    // above.
    residuals_->SetAxisRange(graph::AxisX, graph_->AxisMin(graph::AxisX),
                             graph_->AxisMax(graph::AxisX));
    std::vector<double> rs = g.residuals;
    // The added zero means the vector is never empty, so both iterators below can be dereferenced
    // even without standards.
    rs.push_back(0.0);
    const auto [lo, hi] = std::minmax_element(rs.begin(), rs.end());
    const double reach = std::max(std::fabs(*lo), std::fabs(*hi));
    // A range symmetric about zero keeps the zero line in the middle. Residuals from -0.2 to 0.5
    // give a reach of 0.5, a span of 1 and an axis of -0.65 to 0.65. If all are zero, PaddedRange
    // falls back to a span of 1 and the axis is -0.15 to 0.15.
    SetRange(*residuals_, graph::AxisY, {-reach, reach}, 0.15);
    residuals_->Repaint();
}

void CalibrationResultsDialog::OnClose() {
    // The choice is stored before accept(), so a caller waiting in exec() already finds it in the
    // document.
    doc_.Calibration().SetThroughZeroChoice(throughZero_->checkedId());
    accept();
}

}  // namespace quorvel
