// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The timing values, potentials and phase table that command 10 carries besides the slots.

#include <array>
#include <cstdint>
#include <span>

#include "analyzer/protocol.h"
#include "core/curve_params.h"

namespace quorvel {

// Values a pulse start takes over from the previous one: the first delay of a CGMDE i-t
// measurement and E3 of the last square-wave start (both 0 when the program starts).
struct PulseTimingMemory {
    int32_t firstDelay = 0;
    int32_t e3 = 0;
};

struct PulseTiming {
    std::array<int16_t, protocol::kPhaseCount> phases{};
    int32_t e1 = 0;
    int32_t e2 = 0;
    int32_t e3 = 0;
    int32_t step = 0;        // |Es|
    int32_t firstDelay = 0;  // t1, ms
    int32_t restTime = 0;    // tr, ms
};

// Rest time tr of a set (slots as sent, after the raw-data timing).
int32_t RestTime(const CurveParams& p);
// The analyzer's step sequence of one point; entries not used are -1.
std::array<int16_t, protocol::kPhaseCount> PhaseTable(const CurveParams& p, int32_t restTime);

// Everything of command 10 besides the slots, for the first curve's slots p. program holds the
// potential program of a series (empty without one); memory is read and updated.
PulseTiming ComputePulseTiming(const CurveParams& p, std::span<const int16_t> program,
                               PulseTimingMemory& memory);

// Command 10 from the first curve's slots, the timing and the drops before the measurement.
protocol::PulseCommand MakePulseCommand(const CurveParams& p, const PulseTiming& timing, int drops);

}  // namespace quorvel
