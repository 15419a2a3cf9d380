// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/disturbance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/curve_params.h"

namespace quorvel::sim {

namespace {

// Makes the repeatable disturbance added to a simulated current and turns currents into ADC
// counts. SplitMix spreads one seed over the state words of SimRandom, whose single stream feeds
// both noise and spikes in Disturbance::Sample, so a run repeats when the samples are drawn in the
// same order. CountsPerMicroamp gives the scale that AdcCounts applies.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// Range factors of the program's current conversion, normal and microelectrode lists.
constexpr double kNormalFactor[] = {650000.0, 80000.0, 10000.0, 1250.0, 156.25, 19.53125, 2.4414};
constexpr double kMicroFactor[] = {5024.0, 502.4, 50.24, 5.024};
// The program computes I = -(60 x mean counts) x F / 9830400.
constexpr double kConversion = 9830400.0 / 60.0;

}  // namespace

SimRandom::SimRandom(uint64_t seed) {
    // SplitMix advances seed on each call and its four outputs differ, so the state cannot be all
    // zero, a state the generator would never leave.
    for (uint64_t& s : s_) s = SplitMix(seed);
}

uint64_t SimRandom::Next() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

double SimRandom::Uniform() {
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

double SimRandom::Gaussian() {
    if (hasSpare_) {
        hasSpare_ = false;
        return spare_;
    }
    // A zero draw is repeated because its logarithm is infinite.
    double u = 0.0;
    while (u <= 0.0) u = Uniform();
    const double v = Uniform();
    const double r = std::sqrt(-2.0 * std::log(u));
    // One pair of uniforms gives two values; the sine one waits for the next call.
    spare_ = r * std::sin(2.0 * std::numbers::pi * v);
    hasSpare_ = true;
    return r * std::cos(2.0 * std::numbers::pi * v);
}

Disturbance::Disturbance(const CellConfig& cell, uint64_t seed)
    : noise_(cell.noise),
      humAmplitude_(cell.humAmplitude),
      humFrequency_(cell.humFrequency),
      spikeChance_(cell.spikeRate * 1.0e-3),
      spikeAmplitude_(cell.spikeAmplitude),
      random_(seed) {}

double Disturbance::Sample(int64_t t) {
    double d = 0.0;
    if (noise_ > 0.0) d += noise_ * random_.Gaussian();
    if (humAmplitude_ > 0.0) {
        // The mean of the sine over the millisecond, as an integrating ADC sees it.
        const double w = 2.0 * std::numbers::pi * humFrequency_ * 1.0e-3;
        // At 50 Hz w is 0.314 rad/ms, a period of 20 samples.
        d += w > 0.0 ? humAmplitude_ * (std::cos(w * t) - std::cos(w * (t + 1))) / w : 0.0;
    }
    if (spikeChance_ > 0.0 && random_.Uniform() < spikeChance_) {
        // The height lies between 0.5 and 1.5 times spikeAmplitude_, with either sign equally
        // likely.
        d += (random_.Uniform() < 0.5 ? -1.0 : 1.0) * spikeAmplitude_ * (0.5 + random_.Uniform());
    }
    return d;
}

double CountsPerMicroamp(int currentRange, int electrodeCode) {
    const bool micro = electrodeCode >= electrode::Microelectrode;
    const int size = micro ? 4 : 7;
    if (currentRange < 0 || currentRange >= size) return 0.0;
    return kConversion / (micro ? kMicroFactor[currentRange] : kNormalFactor[currentRange]);
}

int16_t AdcCounts(double current, double countsPerMicroamp, int offset) {
    if (countsPerMicroamp <= 0.0) return static_cast<int16_t>(offset);
    // Positive current lowers the reading: 100 µA at 16.384 counts per µA and offset 0 reads
    // -1638.
    const double counts = std::round(offset - current * countsPerMicroamp);
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(counts)) return static_cast<int16_t>(offset);
    return static_cast<int16_t>(std::clamp(counts, -32768.0, 32767.0));
}

}  // namespace quorvel::sim
