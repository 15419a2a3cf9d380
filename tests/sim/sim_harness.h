// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs one measurement of the simulated analyzer through the program's own measurement run:
// the set is derived and encoded as the document does it, the frames the simulator produces are
// handed to MeasurementRun, and the curves it fills come back. What these curves show is what
// the program would show.

#include <span>
#include <vector>

#include "analyzer/measurement_run.h"
#include "analyzer/parameter_set.h"
#include "analyzer/pulse_timing.h"
#include "core/curve.h"
#include "core/curve_store.h"
#include "sim/sim_analyzer.h"

namespace quorvel::sim::testing {

struct Measured {
    std::vector<Curve> curves;
    std::vector<protocol::FrameBytes> frames;
    bool ended = false;      // a frame carried the end flag
    int framesAfterEnd = 0;  // frames that followed it (there should be none)
    int64_t duration = 0;    // simulated ms
};

// family::Pulse or family::Linear; program: potential program of a series entry.
inline Measured Measure(CurveParams set, int fam, const CellConfig& cell,
                        std::span<const int16_t> program = {}, int drops = 0,
                        int startPotentialFlag = 0) {
    Measured result;
    CurveStore store;
    MeasurementRun run(store);
    protocol::CommandBytes bytes{};
    std::vector<protocol::CommandBytes> chunks;
    TypedTimes typed;
    if (fam == family::Linear) {
        int flag = startPotentialFlag;
        if (!DeriveLinearSet(set, set, flag)) return result;
        if (!run.CreateCurves(set, fam, {})) return result;
        protocol::LinearCommand cmd;
        cmd.params = set;
        cmd.startPotentialFlag = flag;
        cmd.drops = drops;
        protocol::WriteLinearCommand(cmd, bytes);
    } else {
        if (!DerivePulseSet(set)) return result;
        typed = ApplyRawTiming(set);
        if (!run.CreateCurves(set, fam, program)) return result;
        PulseTimingMemory memory;
        const CurveParams& first = run.CurveAt(0)->Params();
        const PulseTiming timing = ComputePulseTiming(first, program, memory);
        protocol::WritePulseCommand(MakePulseCommand(first, timing, drops), bytes);
        if (first[slot::ProgramFlag] == 1) {
            for (const protocol::ProgramChunk& c : protocol::SplitProgram(program)) {
                protocol::CommandBytes chunk{};
                protocol::WriteProgramChunk(c.last, c.values, chunk);
                chunks.push_back(chunk);
            }
        }
        if (typed.changed) run.RestoreTypedTimes(typed.pulseTime, typed.waitTime);
    }
    SimAnalyzer sim(cell);
    sim.OnCommand(bytes);
    for (const auto& c : chunks) sim.OnCommand(c);
    run.Begin();
    run.SetRunning(true);
    result.duration = sim.RunToEnd(result.frames);
    for (const auto& f : result.frames) {
        if (result.ended) {
            ++result.framesAfterEnd;
            continue;
        }
        if (run.OnFrame(f.data())) result.ended = true;
    }
    for (int k = 0; k < run.CurveCount(); ++k) result.curves.push_back(*run.CurveAt(k));
    return result;
}

}  // namespace quorvel::sim::testing
