// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the simulated analyzer runs a measurement of 10 minutes of instrument time, with the
// default cell (two couples): as fast as possible it should take well under a second.

#include <benchmark/benchmark.h>

#include <vector>

#include "analyzer/parameter_set.h"
#include "analyzer/pulse_timing.h"
#include "sim/sim_analyzer.h"
#include "ten_minute_pulse.h"

namespace {

using namespace quorvel;

protocol::CommandBytes TenMinuteLinear() {
    CurveParams set = DefaultLinearSet();
    set[slot::Technique] = technique::LinearSweep;
    set[slot::StartPotential] = -1500;
    set[slot::EndPotential] = 1500;
    set[slot::StepOrRate] = 5;  // 25 mV/s: 120 s per sweep
    set[slot::SweepMode] = 2;
    set[slot::Averaging] = 3;  // six sweeps: 720 s
    set[slot::DelayTime] = 0;
    int flag = 0;
    DeriveLinearSet(set, set, flag);
    protocol::LinearCommand cmd;
    cmd.params = set;
    protocol::CommandBytes bytes{};
    protocol::WriteLinearCommand(cmd, bytes);
    return bytes;
}

// Runs the whole measurement the command starts, from a fresh analyzer each time.
void RunMeasurement(benchmark::State& state, const protocol::CommandBytes& bytes) {
    int64_t simulated = 0;
    for (auto _ : state) {
        sim::SimAnalyzer analyzer(sim::DefaultCell());
        analyzer.OnCommand(bytes);
        std::vector<protocol::FrameBytes> frames;
        simulated = analyzer.RunToEnd(frames);
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["simulated_s"] = static_cast<double>(simulated) / 1000.0;
}

void BM_TenMinutesPulse(benchmark::State& state) {
    RunMeasurement(state, bench::TenMinutePulseCommand(state.range(0) == 8));
}
BENCHMARK(BM_TenMinutesPulse)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_TenMinutesLinear(benchmark::State& state) {
    RunMeasurement(state, TenMinuteLinear());
}
BENCHMARK(BM_TenMinutesLinear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
