// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/drop_growth.h"

#include <algorithm>
#include <cmath>

#include "sim/disturbance.h"

namespace quorvel::sim {

namespace {
// Converts valve settings into a relative pulse volume, then divides a randomly scattered critical
// size by it to count the pulses a drop takes.
double RawVolume(double valveTime, double pause) {
    return std::max(0.0, valveTime - kValveDeadTime) *
           (1.0 - std::exp(-std::max(0.0, pause) / kPressureRecovery));
}
}  // namespace

double PulseVolume(int valveTime, int pause) {
    return RawVolume(valveTime, pause) / RawVolume(10.0, 200.0);
}

int DropPulsesUntilFall(int valveTime, int pause, double meanPulses, double spread,
                        SimRandom& random) {
    const double volume = PulseVolume(valveTime, pause);
    if (volume <= 0.0) return kMaxDropPulses;
    // The critical size scatters; the count is how many whole pulses reach it.
    const double critical = std::max(0.5, meanPulses + spread * random.Gaussian());
    // A 6 ms opening with a 200 ms pause gives 4/8 = 0.5, so a critical size of 5 takes 10 pulses;
    // the 1e-9 absorbs rounding error that would make it 11.
    const double pulses = std::ceil(critical / volume - 1e-9);
    return static_cast<int>(std::clamp(pulses, 1.0, static_cast<double>(kMaxDropPulses)));
}

}  // namespace quorvel::sim
