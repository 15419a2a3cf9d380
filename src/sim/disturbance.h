// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the measuring chain adds to the cell's current: Gaussian noise, mains hum and impulse
// spikes, all from a seeded generator so that a run repeats exactly; and the ADC that turns the
// sum into counts, with its zero offset and its clipping.

#include <cstdint>

#include "sim/cell_config.h"

namespace quorvel::sim {

// xoshiro256** seeded through splitmix64: the same numbers on every platform, unlike the
// distributions of the standard library.
class SimRandom {
  public:
    explicit SimRandom(uint64_t seed = 1);
    uint64_t Next();
    double Uniform();   // [0, 1)
    double Gaussian();  // mean 0, deviation 1

  private:
    uint64_t s_[4];
    bool hasSpare_ = false;
    double spare_ = 0.0;
};

class Disturbance {
  public:
    Disturbance(const CellConfig& cell, uint64_t seed);
    // The disturbance of the 1 ms sample at time t (ms since the start of the run), µA.
    double Sample(int64_t t);

  private:
    double noise_, humAmplitude_, humFrequency_, spikeChance_, spikeAmplitude_;
    SimRandom random_;
};

// ADC counts per µA of the program's range factors (the inverse of its conversion); 0 for a
// range that does not exist for the electrode kind.
double CountsPerMicroamp(int currentRange, int electrodeCode);

// One ADC reading of a current (µA) with the zero offset (counts); out-of-range currents clip
// at the ends of the 16-bit scale. A range that does not exist reads the offset alone.
int16_t AdcCounts(double current, double countsPerMicroamp, int offset);

}  // namespace quorvel::sim
