// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/pulse_timing.h"

#include <cstdlib>

#include "analyzer/parameter_set.h"

namespace quorvel {

namespace {

// A CGMDE electrode generating its drops in the i-t modes keeps no delay of its own.
bool CgmdeInTimeMode(const CurveParams& p) {
    const int e = p[slot::Electrode];
    const int m = p[slot::CgmdeMode];
    return (e == electrode::Cgmde || e == electrode::CgmdeMicro) && (m == 2 || m == 3);
}

}  // namespace

int32_t RestTime(const CurveParams& p) {
    const int64_t t = static_cast<int64_t>(p[slot::PulseTime]) + p[slot::WaitTime];
    int64_t tr = p[slot::DelayTime] - (p[slot::Technique] == technique::SquareWave ? 5 * t : t);
    if (p[slot::Sampling] == sampling::Double) tr -= t;
    return static_cast<int32_t>(tr);
}

std::array<int16_t, protocol::kPhaseCount> PhaseTable(const CurveParams& p, int32_t tr) {
    std::array<int16_t, protocol::kPhaseCount> t;
    t.fill(protocol::kPhaseUnused);
    const bool v = p[slot::MeasurementMode] == mode::Voltammetric;
    const bool d = p[slot::Sampling] == sampling::Double;
    const int tw = p[slot::WaitTime];
    const int td = p[slot::DelayTime];
    if (v && td != 0 && !CgmdeInTimeMode(p)) t[0] = 1;
    t[1] = 0;
    size_t i = 2;
    auto put = [&](std::initializer_list<int16_t> codes) {
        for (int16_t c : codes) t[i++] = c;
    };
    if (tw == 0 && (v || tr == 0)) {
        if (v && !d) {
            put({6, 2, 8, 10});
        } else if (d) {
            put({6, 9, 7, 10});
        } else {
            put({6, 10});
        }
    } else {
        put({5});
        if (!v && tr != 0) put({3});
        if (tw != 0) put({2});
        put({8});
        if (!v && !d) {
            put({10});
        } else {
            put({9});
            if (d && tw != 0) {
                put({4, 2, 8, 10});
            } else if (v) {
                put({2, 8, 10});
            } else {
                put({7, 10});
            }
        }
    }
    // A square-wave point is three periods of the wave, six half-periods at E2 and E3 that the
    // frames count down from 6 to 1 (the current adds on 6, 4, 2 and subtracts on 5, 3, 1): code
    // 15 opens that train in place of the first step, and 13, 14 end the point in its last places.
    if (p[slot::Technique] == technique::SquareWave) {
        t[2] = 15;
        size_t n = 2;
        while (n < t.size() && t[n] != protocol::kPhaseUnused) ++n;
        if (n == 4) {
            t[3] = 13;
            t[4] = 14;
        } else if (t[n - 2] == 7) {
            t[n - 2] = 4;
            t[n - 1] = 13;
            t[n] = 14;
        } else {
            t[n - 2] = 13;
            t[n - 1] = 14;
        }
    }
    return t;
}

PulseTiming ComputePulseTiming(const CurveParams& p, std::span<const int16_t> program,
                               PulseTimingMemory& memory) {
    PulseTiming r;
    r.restTime = RestTime(p);
    if (p[slot::MeasurementMode] == mode::Polarographic) {
        memory.firstDelay = r.restTime;
    } else if (!CgmdeInTimeMode(p)) {
        memory.firstDelay = p[slot::DelayTime];
    }
    if (memory.firstDelay == 0) memory.firstDelay = p[slot::WaitTime];
    if (memory.firstDelay == 0) memory.firstDelay = p[slot::PulseTime];
    r.firstDelay = memory.firstDelay;

    const int32_t ep = p[slot::StartPotential];
    const int32_t de = p[slot::PulseAmplitude];
    const int tech = p[slot::Technique];
    if (program.size() >= 2) {
        // A program start sends its own E3 but leaves the one remembered from the last
        // square-wave start to the starts without a program.
        r.e1 = program[0];
        r.e2 = program[1];
        r.e3 = r.e2 - de;
    } else {
        r.e1 = tech == technique::NormalPulse ? de : ep;
        r.e2 =
            (tech == technique::DifferentialPulse || tech == technique::SquareWave) ? ep + de : ep;
        if (tech == technique::SquareWave) memory.e3 = ep - de;
        r.e3 = memory.e3;
    }
    r.step = std::abs(p[slot::StepOrRate]);
    r.phases = PhaseTable(p, r.restTime);
    return r;
}

protocol::PulseCommand MakePulseCommand(const CurveParams& p, const PulseTiming& timing,
                                        int drops) {
    protocol::PulseCommand c;
    c.params = p;
    c.phases = timing.phases;
    c.e1 = timing.e1;
    c.e2 = timing.e2;
    c.e3 = timing.e3;
    c.step = timing.step;
    c.firstDelay = timing.firstDelay;
    c.restTime = timing.restTime;
    c.drops = drops;
    return c;
}

}  // namespace quorvel
