// SPDX-License-Identifier: GPL-3.0-or-later
// The main form's full Refresh against a bare replot of the plotting library holding the same
// data in a widget of the same size, at 50 curves x 10,000 points and at the many-curve sizes
// of a laboratory's archive (1,000 and 2,000 curves x 4,000 points). Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_graph
// The ratio of BM_FormRefresh to BM_BareReplot (and of the "changed" pair) at one size is the
// figure. BM_FormFirstRefresh is the window's share of opening a file: the first Refresh that
// gives every curve of a freshly filled store its plot.
#include "document/cquorvel_doc.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "files/curve_file_listing.h"
#include "files/curve_file_loader.h"
#include "files/volt_append.h"
#include "gui/graph_control.h"
#include "gui/load_progress.h"
#include "gui/mes_form.h"

namespace {

using namespace quorvel;

constexpr int kGraphWidth = 620;
constexpr int kGraphHeight = 600;

class SilentOperator : public Operator {
  public:
    void ShowMessage(const std::string&, const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
};

// A differential-pulse-like curve: two peaks on a sloping base with a little noise.
void FillCurve(Curve& curve, int index, int points) {
    uint32_t seed = 12345u + static_cast<uint32_t>(index);
    for (int j = 0; j < points; ++j) {
        seed = seed * 1664525u + 1013904223u;
        const double e = -1200.0 + 1200.0 * j / (points - 1);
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
    const int curves;
    Form(int curveCount, int points, bool refresh = true) : curves(curveCount) {
        for (int c = 0; c < curves; ++c) {
            const int index = doc.Store().AddNew(points);
            FillCurve(*doc.Store().At(index), c, points);
        }
        doc.Store().SelectCurve(0);
        form = std::make_unique<MesForm>(doc);
        form->resize(kGraphWidth + 250, kGraphHeight + 83);
        form->show();
        if (!refresh) return;
        form->Refresh();
        form->FitWholeCurve();
    }
};

struct Bare {
    QCustomPlot plot;
    std::vector<QCPGraph*> graphs;
    std::vector<QVector<double>> xs;
    std::vector<QVector<double>> ys;
    const int curves;
    Bare(int curveCount, int points) : curves(curveCount) {
        // Like the form, the bare plot keeps its legend out of the way of adding plots.
        plot.setAutoAddPlottableToLegend(false);
        for (int c = 0; c < curves; ++c) {
            Curve curve(points);
            FillCurve(curve, c, points);
            xs.emplace_back(points);
            ys.emplace_back(points);
            for (int j = 0; j < points; ++j) {
                xs[c][j] = curve.GetPotential(j);
                ys[c][j] = curve.GetCurrent(j);
            }
        }
        plot.resize(kGraphWidth, kGraphHeight);
        plot.xAxis->setLabel(QStringLiteral("Potencjał / mV"));
        plot.yAxis->setLabel(QStringLiteral("Prąd / µA"));
        for (int c = 0; c < curves; ++c) graphs.push_back(plot.addGraph());
        SetData();
        plot.show();
        plot.rescaleAxes(true);
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
    void SetData() {
        for (int c = 0; c < curves; ++c) {
            graphs[c]->setData(xs[c], ys[c], true);
            graphs[c]->setPen(QPen(c == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255)));
        }
    }
};

int Curves(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}
int Points(const benchmark::State& state) {
    return static_cast<int>(state.range(1));
}

void BM_BareReplot(benchmark::State& state) {
    Bare bare(Curves(state), Points(state));
    for (auto _ : state) bare.plot.replot(QCustomPlot::rpImmediateRefresh);
}

// The same replot with the curves drawn without antialiasing, as the window draws a store of
// many curves.
void BM_BareReplotAliased(benchmark::State& state) {
    Bare bare(Curves(state), Points(state));
    bare.plot.setNotAntialiasedElements(QCP::aePlottables);
    bare.plot.replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state) bare.plot.replot(QCustomPlot::rpImmediateRefresh);
}

void BM_FormRefresh(benchmark::State& state) {
    Form form(Curves(state), Points(state));
    for (auto _ : state) form.form->Refresh();
}

// Every curve changed since the last refresh: the data goes to the graph again.
void BM_BareSetDataReplot(benchmark::State& state) {
    Bare bare(Curves(state), Points(state));
    for (auto _ : state) {
        bare.SetData();
        bare.plot.replot(QCustomPlot::rpImmediateRefresh);
    }
}

void BM_FormRefreshChanged(benchmark::State& state) {
    Form form(Curves(state), Points(state));
    for (auto _ : state) {
        state.PauseTiming();
        for (int c = 0; c < form.curves; ++c) form.doc.Store().At(c)->SetDirty(true);
        state.ResumeTiming();
        form.form->Refresh();
    }
}

// The first Refresh after a file has filled the store: every curve gets its plot.
void BM_FormFirstRefresh(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<Form>(Curves(state), Points(state), false);
        state.ResumeTiming();
        form->form->Refresh();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

// A file of 10,000 curves x 400 points, written once per run beside the working folder (or in
// $QV_BENCH_DIR).
const std::string& ArchivePath() {
    static const std::string path = [] {
        const char* dir = std::getenv("QV_BENCH_DIR");
        const std::string target =
            (std::filesystem::path(dir != nullptr ? dir : ".") / "bench_graph_archive.volt")
                .string();
        std::vector<std::unique_ptr<Curve>> curves;
        std::vector<Curve*> list;
        for (int c = 0; c < 10'000; ++c) {
            curves.push_back(std::make_unique<Curve>(400));
            FillCurve(*curves.back(), c, 400);
            curves.back()->SetParam(slot::PointCount, 400);
            curves.back()->SetName("k" + std::to_string(c));
            list.push_back(curves.back().get());
        }
        AppendVoltCurves(target, list, AppendMode::Replace);
        return target;
    }();
    return path;
}

// Opening the archive in the window as a dropped file is opened: the load, the refresh that
// gives every curve its plot and the fit of the whole view; the window answers again after it.
// The counter longest_stall_ms is the longest the event loop went without turning (a timer
// that asks to fire all the time notes the gaps between its turns); first_answer_ms is how long
// after the open the loop first turned again, input_back_ms when the operator's input is taken
// again (the curves are in the document and have their plots; the drawing goes on in layers).
void BM_OpenArchive(benchmark::State& state) {
    const std::string& path = ArchivePath();
    double longestStall = 0.0;
    double firstAnswer = 0.0;
    double inputBack = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<Form>(0, 2);
        QElapsedTimer clock;
        qint64 last = 0;
        bool answered = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (!answered) firstAnswer = std::max(firstAnswer, static_cast<double>(now));
            answered = true;
            longestStall = std::max(longestStall, static_cast<double>(now - last));
            last = now;
        });
        ticker.start(0);
        state.ResumeTiming();
        clock.start();
        form->form->LoadWithFit([&] {
            if (!LoadAllFromFileAside(form->form.get(), form->doc, path))
                state.SkipWithError("load failed");
        });
        inputBack = std::max(inputBack, static_cast<double>(clock.elapsed()));
        // The open ends when the last curve has its plot and the last curve layer is drawn.
        while (form->form->PlottingInSlices() || form->form->Graph().DrawingInSteps())
            QCoreApplication::processEvents();
        const qint64 end = clock.elapsed();
        longestStall = std::max(longestStall, static_cast<double>(end - last));
        state.PauseTiming();
        ticker.stop();
        form.reset();
        // What the closed window left for later is not part of the next open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["first_answer_ms"] = firstAnswer;
    state.counters["input_back_ms"] = inputBack;
}

// The anchors of the same run: what "quorvel-cli info" does for the archive (its header
// listing), and the full read of every curve it needed before.
void BM_InfoListing(benchmark::State& state) {
    const std::string& path = ArchivePath();
    for (auto _ : state) benchmark::DoNotOptimize(ListVoltFile(path));
}

void BM_FullRead(benchmark::State& state) {
    const std::string& path = ArchivePath();
    for (auto _ : state) {
        CurveStore store;
        benchmark::DoNotOptimize(LoadCurveFile(path, 0, CurveFileKind::Volt, store));
    }
}

// The same read as the window runs it, on a thread of its own.
void BM_FullReadAside(benchmark::State& state) {
    const std::string& path = ArchivePath();
    for (auto _ : state) {
        CurveFileContents contents;
        std::thread reader(
            [&] { contents = FilesArea::ReadCurveFile(path, 0, CurveFileKind::Volt); });
        reader.join();
        if (contents.curves->Count() != 10'000) state.SkipWithError("read failed");
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({50, 10'000})->Args({1'000, 4'000})->Args({2'000, 4'000});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_BareReplot)->Apply(Sizes)->Args({10'000, 400});  // the archive's replot
BENCHMARK(BM_BareReplotAliased)->Apply(Sizes)->Args({10'000, 400});
BENCHMARK(BM_FormRefresh)->Apply(Sizes);
BENCHMARK(BM_BareSetDataReplot)->Apply(Sizes);
BENCHMARK(BM_FormRefreshChanged)->Apply(Sizes);
BENCHMARK(BM_FormFirstRefresh)
    ->Args({1'000, 400})
    ->Args({4'000, 400})
    ->Args({10'000, 400})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_OpenArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InfoListing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullReadAside)->Unit(benchmark::kMillisecond)->UseRealTime();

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
