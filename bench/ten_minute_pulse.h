// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The measurement both simulator benchmarks time: ten minutes of staircase, on one channel or
// on all eight of the multi-electrode array.

#include "analyzer/parameter_set.h"
#include "analyzer/protocol.h"
#include "analyzer/pulse_timing.h"

namespace quorvel::bench {

inline protocol::CommandBytes TenMinutePulseCommand(bool eightChannels) {
    CurveParams set = DefaultPulseSet();  // staircase, one point per 80 ms
    set[slot::StartPotential] = -3750;
    set[slot::EndPotential] = 3750;
    set[slot::DelayTime] = 0;
    if (eightChannels) {
        set[slot::Electrode] = electrode::MultiElectrode;
        set[slot::ChannelMask] = 0xFF;
        set[slot::CurrentRange] = 2;
    }
    DerivePulseSet(set);  // 7500 points: 600 s
    PulseTimingMemory memory;
    protocol::CommandBytes bytes{};
    protocol::WritePulseCommand(MakePulseCommand(set, ComputePulseTiming(set, {}, memory), 0),
                                bytes);
    return bytes;
}

}  // namespace quorvel::bench
