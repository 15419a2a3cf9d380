// SPDX-License-Identifier: GPL-3.0-or-later
// Thousands of curves are drawn one layer at a time: what ends on screen must be the same
// picture a single replot gives, overlays on top, and scaling must see the curves not yet drawn.
#include <QtTest>
#include <vector>

#include "gui/graph_control.h"

using namespace quorvel;

namespace {

constexpr int kCurves = 1'600;  // several layers' worth
const QColor kOld(0, 0, 255);
const QColor kNewest(255, 0, 0);
const QColor kOverlay(0, 160, 0);

void Line(GraphPlot& plot, double y, const QColor& color) {
    const std::vector<double> xs{0.0, 10.0};
    const std::vector<double> ys{y, y};
    plot.PlotXY(xs, ys);
    plot.SetColor(color);
}

// Whether the colour shows on the canvas within a pixel of the data point.
bool ShowsColor(GraphControl& graph, const QImage& image, double x, double y, const QColor& color) {
    const QPoint at = (graph.ToWidget(x, y) - graph.Canvas()->geometry().topLeft()).toPoint();
    const qreal ratio = image.devicePixelRatio();
    for (int dy = -1; dy <= 1; ++dy) {
        const QPoint p(qRound(at.x() * ratio), qRound((at.y() + dy) * ratio));
        if (image.valid(p) && image.pixelColor(p) == color) return true;
    }
    return false;
}

}  // namespace

class GraphStepsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init() {
        graph_ = std::make_unique<GraphControl>();
        graph_->resize(500, 400);
        graph_->show();
        QVERIFY(QTest::qWaitForWindowExposed(graph_.get()));
        for (int i = 0; i < kCurves - 1; ++i) Line(*graph_->AddPlot(), 1.0, kOld);
        // The newest curve lies on the last layer; the overlay is added after it but must
        // still cover it, and a plain curve above the overlay stays below it.
        Line(*graph_->AddPlot(), 5.0, kNewest);
        GraphPlot* overlay = graph_->AddPlot();
        overlay->SetOverlay(true);
        Line(*overlay, 3.0, kOverlay);
        Line(*graph_->AddPlot(), 3.0, kNewest);
        graph_->SetAxisRange(graph::AxisX, 0.0, 10.0);
        graph_->SetAxisRange(graph::AxisY, 0.0, 10.0);
    }
    void cleanup() { graph_.reset(); }

    void StepsEndWithEveryCurveDrawnAndOverlaysOnTop() {
        const int before = graph_->RepaintCount();
        graph_->RepaintInSteps();
        QVERIFY(graph_->DrawingInSteps());
        QTRY_VERIFY(!graph_->DrawingInSteps());
        QCOMPARE(graph_->RepaintCount(), before + 1);
        // The widget's own picture, not a fresh replot: it shows what the steps drew.
        const QImage image = graph_->Canvas()->grab().toImage();
        QVERIFY(ShowsColor(*graph_, image, 5.0, 1.0, kOld));
        QVERIFY(ShowsColor(*graph_, image, 5.0, 5.0, kNewest));
        QVERIFY(ShowsColor(*graph_, image, 5.0, 3.0, kOverlay));
        QVERIFY(!ShowsColor(*graph_, image, 5.0, 3.0, kNewest));
    }

    void ScalingAndSnapshotsInTheMiddleOfStepsSeeEveryCurve() {
        Line(*graph_->PlotAt(kCurves - 1), 100.0, kNewest);
        graph_->RepaintInSteps();
        QVERIFY(graph_->DrawingInSteps());
        graph_->ScaleOnce(graph::AxisY);
        QVERIFY(graph_->AxisMax(graph::AxisY) >= 100.0);
        graph_->SetAxisRange(graph::AxisY, 0.0, 10.0);
        Line(*graph_->PlotAt(kCurves - 1), 5.0, kNewest);
        const QImage image = graph_->Snapshot().toImage();
        QVERIFY(!graph_->DrawingInSteps());
        QVERIFY(ShowsColor(*graph_, image, 5.0, 5.0, kNewest));
    }

    void APlainRepaintEndsTheSteps() {
        graph_->RepaintInSteps();
        graph_->Repaint();
        QVERIFY(!graph_->DrawingInSteps());
        const QImage image = graph_->Canvas()->grab().toImage();
        QVERIFY(ShowsColor(*graph_, image, 5.0, 5.0, kNewest));
    }

  private:
    std::unique_ptr<GraphControl> graph_;
};

QTEST_MAIN(GraphStepsTest)
#include "test_graph_steps.moc"
