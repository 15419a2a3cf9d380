// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a CGMDE drop grows under valve pulses in the drop test: each opening lets mercury into
// the drop in proportion to the time the valve is really open (its first milliseconds only
// lift the needle), and the pressure behind the capillary needs the pause to build up again,
// so short pauses feed less per pulse. The drop falls when it reaches its critical size,
// which scatters from drop to drop.

namespace quorvel::sim {

class SimRandom;

// Valve milliseconds that pass before mercury flows.
inline constexpr double kValveDeadTime = 2.0;
// Time constant of the pressure recovery behind the capillary, ms.
inline constexpr double kPressureRecovery = 60.0;
// The analyzer gives up counting at this many pulses (the valve delivers nothing).
inline constexpr int kMaxDropPulses = 999;

// Mercury one pulse adds, in units of the pulse of the reference settings (10 ms, 200 ms).
double PulseVolume(int valveTime, int pause);

// Pulses the next drop needs before it falls. meanPulses and spread (standard deviation of
// the count) hold at the reference settings; the count follows the pulse volume elsewhere.
int DropPulsesUntilFall(int valveTime, int pause, double meanPulses, double spread,
                        SimRandom& random);

}  // namespace quorvel::sim
