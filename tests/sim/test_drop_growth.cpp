// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "sim/disturbance.h"
#include "sim/drop_growth.h"

namespace quorvel::sim {
namespace {

TEST(DropGrowth, PulsesFollowValveTimeAndPause) {
    SimRandom random(3);
    const auto pulses = [&](int valve, int pause) {
        return DropPulsesUntilFall(valve, pause, 12.0, 0.0, random);
    };
    EXPECT_EQ(pulses(10, 200), 12);
    // Longer openings feed more mercury per pulse; short pauses leave the pressure low.
    EXPECT_LT(pulses(20, 200), pulses(10, 200));
    EXPECT_GT(pulses(10, 30), pulses(10, 200));
    // Beyond a few time constants the pause no longer matters.
    EXPECT_EQ(pulses(10, 2000), pulses(10, 600));
    // An opening shorter than the valve's lift delivers nothing: the counter runs out.
    EXPECT_EQ(pulses(2, 200), kMaxDropPulses);
}

TEST(DropGrowth, CountsScatterAroundTheMean) {
    SimRandom random(11);
    double sum = 0.0, squares = 0.0;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const int p = DropPulsesUntilFall(10, 200, 12.0, 1.0, random);
        sum += p;
        squares += static_cast<double>(p) * p;
    }
    const double mean = sum / n;
    const double sd = std::sqrt(squares / n - mean * mean);
    EXPECT_NEAR(mean, 12.5, 0.2);  // whole pulses: a drop falls on the pulse that reaches it
    EXPECT_NEAR(sd, 1.0, 0.2);
}

}  // namespace
}  // namespace quorvel::sim
