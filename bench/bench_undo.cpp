// SPDX-License-Identifier: GPL-3.0-or-later
// What the undo history adds to a command: a full history of twenty steps, each of which
// shifted the currents of one curve, so every step holds one column of its own.
#include <benchmark/benchmark.h>

#include "core/curve_store.h"

namespace quorvel {
namespace {

constexpr int kPoints = 2000;

void Fill(CurveStore& store, int curves) {
    for (int c = 0; c < curves; ++c) {
        Curve* curve = store.At(store.AddNew(kPoints));
        for (int k = 0; k < kPoints; ++k) curve->AddPoint(k, k, 1.0);
    }
}

void Shift(Curve& curve) {
    for (double& value : curve.WritableCurrents()) value += 1.0;
}

// One command with its undo step: record, change one curve, trim as the document does.
void BM_CommandWithUndo(benchmark::State& state) {
    CurveStore store;
    Fill(store, static_cast<int>(state.range(0)));
    for (int k = 0; k < kUndoStepLimit; ++k) {
        store.ArmUndo("przesunięcie");
        Shift(*store.At(k % store.Count()));
        store.TrimUndo();
    }
    int next = 0;
    for (auto _ : state) {
        store.ArmUndo("przesunięcie");
        Shift(*store.At(next++ % store.Count()));
        store.TrimUndo();
    }
    state.counters["held_MB"] = static_cast<double>(store.UndoBytes()) / 1e6;
}
BENCHMARK(BM_CommandWithUndo)->Arg(10)->Arg(100)->Arg(1000);

// The limit check alone on a full history, the part the old single step did not have.
void BM_TrimFullHistory(benchmark::State& state) {
    CurveStore store;
    Fill(store, static_cast<int>(state.range(0)));
    for (int k = 0; k < kUndoStepLimit; ++k) {
        store.ArmUndo("przesunięcie");
        Shift(*store.At(k % store.Count()));
    }
    for (auto _ : state) store.TrimUndo();
}
BENCHMARK(BM_TrimFullHistory)->Arg(10)->Arg(100)->Arg(1000);

// The same command without a history, for the ratio.
void BM_CommandAlone(benchmark::State& state) {
    CurveStore store;
    Fill(store, static_cast<int>(state.range(0)));
    int next = 0;
    for (auto _ : state) Shift(*store.At(next++ % store.Count()));
}
BENCHMARK(BM_CommandAlone)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace quorvel

BENCHMARK_MAIN();
