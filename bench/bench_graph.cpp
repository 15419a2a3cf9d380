// SPDX-License-Identifier: GPL-3.0-or-later
// The main form's full Refresh of 50 curves x 10,000 points against a bare replot of the
// plotting library holding the same data in a widget of the same size. Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_graph
// The ratio of BM_FormRefresh to BM_BareReplot (and of the "changed" pair) is the figure.
#include "document/cquorvel_doc.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "gui/graph_control.h"
#include "gui/mes_form.h"

namespace {

using namespace quorvel;

constexpr int kCurves = 50;
constexpr int kPoints = 10000;
constexpr int kGraphWidth = 620;
constexpr int kGraphHeight = 600;

class SilentOperator : public Operator {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

// A differential-pulse-like curve: two peaks on a sloping base with a little noise.
void FillCurve(Curve& curve, int index) {
    uint32_t seed = 12345u + static_cast<uint32_t>(index);
    for (int j = 0; j < kPoints; ++j) {
        seed = seed * 1664525u + 1013904223u;
        const double e = -1200.0 + 1200.0 * j / (kPoints - 1);
        const double noise = ((seed >> 8) % 1000) / 1000.0 - 0.5;
        const double i = 0.002 * e + 1.5 * std::exp(-std::pow((e + 800.0) / 40.0, 2)) +
                         (0.8 + 0.01 * index) * std::exp(-std::pow((e + 400.0) / 35.0, 2)) +
                         0.02 * noise;
        curve.AddPoint(10.0 * j, e, i);
    }
    curve.SetParam(slot::StartPotential, -1200);
    curve.SetParam(slot::EndPotential, 0);
}

struct Form {
    SilentOperator op;
    CQuorvelDoc doc{op};
    std::unique_ptr<MesForm> form;
    Form() {
        for (int c = 0; c < kCurves; ++c) {
            const int index = doc.Store().AddNew(kPoints);
            FillCurve(*doc.Store().At(index), c);
        }
        doc.Store().SelectCurve(0);
        form = std::make_unique<MesForm>(doc);
        form->resize(kGraphWidth + 250, kGraphHeight + 83);
        form->show();
        form->Refresh();
        form->FitWholeCurve();
    }
};

struct Bare {
    QCustomPlot plot;
    std::vector<QCPGraph*> graphs;
    std::vector<QVector<double>> xs;
    std::vector<QVector<double>> ys;
    Bare() {
        for (int c = 0; c < kCurves; ++c) {
            Curve curve(kPoints);
            FillCurve(curve, c);
            xs.emplace_back(kPoints);
            ys.emplace_back(kPoints);
            for (int j = 0; j < kPoints; ++j) {
                xs[c][j] = curve.GetPotential(j);
                ys[c][j] = curve.GetCurrent(j);
            }
        }
        plot.resize(kGraphWidth, kGraphHeight);
        plot.xAxis->setLabel(QStringLiteral("Potencjał / mV"));
        plot.yAxis->setLabel(QStringLiteral("Prąd / µA"));
        for (int c = 0; c < kCurves; ++c) graphs.push_back(plot.addGraph());
        SetData();
        plot.show();
        plot.rescaleAxes(true);
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
    void SetData() {
        for (int c = 0; c < kCurves; ++c) {
            graphs[c]->setData(xs[c], ys[c], true);
            graphs[c]->setPen(QPen(c == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255)));
        }
    }
};

void BM_BareReplot(benchmark::State& state) {
    Bare bare;
    for (auto _ : state) bare.plot.replot(QCustomPlot::rpImmediateRefresh);
}

void BM_FormRefresh(benchmark::State& state) {
    Form form;
    for (auto _ : state) form.form->Refresh();
}

// Every curve changed since the last refresh: the data goes to the graph again.
void BM_BareSetDataReplot(benchmark::State& state) {
    Bare bare;
    for (auto _ : state) {
        bare.SetData();
        bare.plot.replot(QCustomPlot::rpImmediateRefresh);
    }
}

void BM_FormRefreshChanged(benchmark::State& state) {
    Form form;
    for (auto _ : state) {
        state.PauseTiming();
        for (int c = 0; c < kCurves; ++c) form.doc.Store().At(c)->SetDirty(true);
        state.ResumeTiming();
        form.form->Refresh();
    }
}

BENCHMARK(BM_BareReplot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSetDataReplot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormRefreshChanged)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
