// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the curve processing kernels on long curves. The data are a noisy sine; when the
// environment variable QUORVEL_BENCH_DATA names a file of little-endian doubles, its values
// are used instead, so a comparison script can time other tools on the very same data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "core/curve_store.h"
#include "processing/adaptive_filter.h"
#include "processing/averaging.h"
#include "processing/background.h"
#include "processing/fft_filter.h"
#include "processing/median_filter.h"
#include "processing/peak_search.h"
#include "processing/savitzky_golay.h"
#include "processing/spike_removal.h"

namespace quorvel {
namespace {

constexpr size_t kMaxPoints = 1'000'000;

const std::vector<double>& Data() {
    static const std::vector<double> data = [] {
        std::vector<double> values;
        if (const char* path = std::getenv("QUORVEL_BENCH_DATA")) {
            std::ifstream in(path, std::ios::binary);
            values.resize(kMaxPoints);
            in.read(reinterpret_cast<char*>(values.data()),
                    static_cast<std::streamsize>(kMaxPoints * sizeof(double)));
            values.resize(static_cast<size_t>(in.gcount()) / sizeof(double));
        }
        if (values.size() < kMaxPoints) {
            values.resize(kMaxPoints);
            uint64_t state = 88172645463325252ull;
            for (size_t i = 0; i < kMaxPoints; ++i) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                const double noise = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
                values[i] = 5.0 * std::sin(static_cast<double>(i) * 0.001) + 0.2 * noise;
            }
        }
        return values;
    }();
    return data;
}

std::vector<double> Input(const benchmark::State& state) {
    const auto& data = Data();
    return {data.begin(), data.begin() + state.range(0)};
}

std::unique_ptr<Curve> MakeCurve(const std::vector<double>& values) {
    auto curve = std::make_unique<Curve>(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        curve->AddPoint(static_cast<double>(i), static_cast<double>(i), values[i]);
    curve->SetParam(slot::PointCount, static_cast<int32_t>(values.size()));
    return curve;
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
    b->Complexity(benchmark::oN);
}

// Every smoothing pass allocates the output it returns, as the library calls it is compared
// with do, so neither side is timed with memory the other has to fault in.
void BM_SavitzkyGolay_7_3(benchmark::State& state) {
    const std::vector<double> in = Input(state);
    for (auto _ : state) {
        std::vector<double> out(in.size());
        SavitzkyGolay(in, out, 7, 3);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SavitzkyGolay_7_3)->Apply(Sizes);

void BM_FftLowPass(benchmark::State& state) {
    const std::vector<double> in = Input(state);
    for (auto _ : state) {
        std::vector<double> y = in;
        LowPassFft(y, -500, 500);
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["complexLength"] = static_cast<double>(FftLength(in.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FftLowPass)->Apply(Sizes)->Complexity(benchmark::oNLogN);

// One timing loop for every median variant: each pass filters a fresh copy of the input.
void TimeMedian(benchmark::State& state, int kind, int aperture) {
    const std::vector<double> in = Input(state);
    for (auto _ : state) {
        std::vector<double> y = in;
        SmoothMedianValues(y, kind, aperture);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_MedianPlain_7(benchmark::State& state) {
    TimeMedian(state, median_kind::Plain, 7);
}
BENCHMARK(BM_MedianPlain_7)->Apply(Sizes);

void BM_MedianPlain_21(benchmark::State& state) {
    TimeMedian(state, median_kind::Plain, 21);
}
BENCHMARK(BM_MedianPlain_21)->Apply(Sizes);

void BM_MedianM53(benchmark::State& state) {
    TimeMedian(state, median_kind::M53, 7);
}
BENCHMARK(BM_MedianM53)->Apply(Sizes);

void BM_Adaptive_15_7(benchmark::State& state) {
    const std::vector<double> in = Input(state);
    for (auto _ : state) {
        std::vector<double> out(in.size());
        AdaptivePolynomial(in, out, 15, 7, kConfidence95);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Adaptive_15_7)->Apply(Sizes);

void SpikeRun(benchmark::State& state, int test) {
    std::vector<double> in = Input(state);
    for (size_t i = 500; i < in.size(); i += 997) in[i] += 3.0;  // planted spikes
    InterpretationSettings settings;
    settings.spikeTest = test;
    for (auto _ : state) {
        state.PauseTiming();
        auto curve = MakeCurve(in);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RemoveSpikes(*curve, settings));
    }
    state.SetComplexityN(state.range(0));
}
void BM_SpikesDixon(benchmark::State& state) {
    SpikeRun(state, spike_test::Dixon);
}
void BM_SpikesMedian(benchmark::State& state) {
    SpikeRun(state, spike_test::Median);
}
void BM_SpikesSkewness(benchmark::State& state) {
    SpikeRun(state, spike_test::Skewness);
}
void BM_SpikesKurtosis(benchmark::State& state) {
    SpikeRun(state, spike_test::Kurtosis);
}
BENCHMARK(BM_SpikesDixon)->Apply(Sizes);

// The laboratory's case: Dixon spike removal with the default settings over 1,000 curves of
// 4,000 points each, as the processing command runs it over a whole store.
void BM_SpikesDixonCurves(benchmark::State& state) {
    constexpr int kCurves = 1'000;
    constexpr size_t kPoints = 4'000;
    const auto& data = Data();
    std::vector<std::vector<double>> inputs;
    for (int c = 0; c < kCurves; ++c) {
        const size_t start = (static_cast<size_t>(c) * 977) % (data.size() - kPoints);
        std::vector<double> in(data.begin() + start, data.begin() + start + kPoints);
        for (size_t i = 100 + c % 50; i < in.size(); i += 397) in[i] += 3.0;  // planted spikes
        inputs.push_back(std::move(in));
    }
    const InterpretationSettings settings;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<Curve>> curves;
        for (const auto& in : inputs) curves.push_back(MakeCurve(in));
        state.ResumeTiming();
        for (auto& curve : curves) benchmark::DoNotOptimize(RemoveSpikes(*curve, settings));
    }
}
BENCHMARK(BM_SpikesDixonCurves)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpikesMedian)->Apply(Sizes);
BENCHMARK(BM_SpikesSkewness)->Apply(Sizes);
BENCHMARK(BM_SpikesKurtosis)->Apply(Sizes);

void BM_BackgroundGenerateSubtract(benchmark::State& state) {
    const std::vector<double> in = Input(state);
    const int n = static_cast<int>(in.size());
    auto curve = MakeCurve(in);
    BackgroundModel model;
    for (auto _ : state) {
        GenerateBackground(model, *curve, 0, n / 10, n - n / 10, n - 1, 2, 0);
        SubtractBackgroundModel(model, *curve, 0);
        benchmark::DoNotOptimize(model.backgroundY.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BackgroundGenerateSubtract)->Apply(Sizes);

void BM_PeakSearch(benchmark::State& state) {
    auto curve = MakeCurve(Input(state));
    for (auto _ : state) benchmark::DoNotOptimize(SearchPeaks(*curve));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PeakSearch)->Apply(Sizes);

void BM_PeakHeight(benchmark::State& state) {
    auto curve = MakeCurve(Input(state));
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(PeakHeight(*curve, 0, n - 1));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PeakHeight)->Apply(Sizes);

// Averaging consumes its input, so every pass gets four fresh curves. Building them and
// freeing the averaged result and the curves it took out stay outside the timed region: only
// AverageCurves is timed. BM_AverageFourCurvesFreeing frees the removed curves inside it.
void AverageRun(benchmark::State& state, bool handOver) {
    const std::vector<double> in = Input(state);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<CurveStore>();
        for (int k = 0; k < 4; ++k) store->AddExisting(MakeCurve(in));
        std::vector<std::unique_ptr<Curve>> removed;
        state.ResumeTiming();
        benchmark::DoNotOptimize(AverageCurves(*store, handOver ? &removed : nullptr));
        state.PauseTiming();
        removed.clear();
        store.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
void BM_AverageFourCurves(benchmark::State& state) {
    AverageRun(state, true);
}
void BM_AverageFourCurvesFreeing(benchmark::State& state) {
    AverageRun(state, false);
}
BENCHMARK(BM_AverageFourCurves)->Apply(Sizes);
BENCHMARK(BM_AverageFourCurvesFreeing)->Apply(Sizes);

// The undo step a processing command arms over a store of 1,000 curves x 4,000 points, then
// the command changing the currents of one curve; beside it a copy of one curve's currents,
// the least the step has to keep.
void BM_ArmUndoThenChangeOneCurve(benchmark::State& state) {
    const std::vector<double> in(Data().begin(), Data().begin() + 4000);
    CurveStore store;
    for (int k = 0; k < 1000; ++k) store.AddExisting(MakeCurve(in));
    for (auto _ : state) {
        store.ArmUndo("bench");
        for (double& value : store.At(0)->WritableCurrents()) value *= 1.0001;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ArmUndoThenChangeOneCurve)->Unit(benchmark::kMillisecond);

void BM_CopyOneCurrentColumn(benchmark::State& state) {
    const std::vector<double> in(Data().begin(), Data().begin() + 4000);
    for (auto _ : state) {
        std::vector<double> copy(in);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyOneCurrentColumn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
