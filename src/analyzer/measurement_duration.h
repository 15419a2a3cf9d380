// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How long a measurement may take by its own parameters: the bound of a headless measurement
// and the longest silence of the analyzer that a running measurement can explain.

#include <cstdint>
#include <span>

#include "core/curve.h"

namespace quorvel {

// Everything the analyzer waits before and between the points of a measurement, in ms:
// stirring, the pauses and the delay (the hold of the start potential of a linear sweep).
int64_t MeasurementWaitsMs(const CurveParams& params);

// Planned length in ms of the measurement whose curves (the run's list, with their planned
// time columns) are given: the waits of the first curve plus every point of every curve,
// averaging included. 0 for no curves.
int64_t ExpectedMeasurementMs(std::span<const Curve* const> curves);

// The longest time in ms without a frame that the measurement can explain: all its waits, the
// longest single point, and a margin for the drops and the network.
int64_t LongestSilenceMs(std::span<const Curve* const> curves);

// The default bound of a headless measurement: the planned length with half of it again and a
// fixed margin on top.
int64_t MeasurementBoundMs(std::span<const Curve* const> curves);

inline constexpr int64_t kSilenceMarginMs = 10000;
inline constexpr int64_t kBoundMarginMs = 10000;

}  // namespace quorvel
