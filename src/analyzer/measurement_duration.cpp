// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyzer/measurement_duration.h"

#include <algorithm>

namespace quorvel {

namespace {

int64_t NonNegative(int32_t value) {
    return std::max<int64_t>(0, value);
}

// The longest time step between two planned points of a curve (its first point's time when it
// has one point only): the time of one point, whatever the curve's place in the measurement.
int64_t PointStepMs(const Curve& curve) {
    const int points = std::min(curve.GetParam(slot::PointCount), curve.Capacity());
    if (points <= 0) return 0;
    double step = points == 1 ? curve.GetTime(0) : 0.0;
    for (int j = 1; j < points; ++j) step = std::max(step, curve.GetTime(j) - curve.GetTime(j - 1));
    // A pulse point lasts the delay time td when that is longer than its windows.
    int64_t ms = static_cast<int64_t>(step + 0.5);
    if (curve.GetParam(slot::Technique) != technique::LinearSweep) {
        ms = std::max(ms, NonNegative(curve.GetParam(slot::DelayTime)));
    }
    return std::max<int64_t>(0, ms);
}

int64_t Repeats(const Curve& curve) {
    return std::max<int64_t>(1, curve.GetParam(slot::Averaging));
}

}  // namespace

int64_t MeasurementWaitsMs(const CurveParams& params) {
    int64_t seconds = NonNegative(params[slot::StirTime]);
    const int pauses = std::clamp(params[slot::PauseCount], 0, slot::kPauseSlots);
    for (int i = 0; i < pauses; ++i) {
        seconds += NonNegative(params[slot::PauseMinutes + i]) * 60 +
                   NonNegative(params[slot::PauseSeconds + i]);
    }
    // A linear sweep holds its start potential for td seconds; otherwise td is milliseconds.
    const bool holdsStart = params[slot::Technique] == technique::LinearSweep &&
                            params[slot::StartPotentialOption] == 1;
    const int64_t delay = NonNegative(params[slot::DelayTime]) * (holdsStart ? 1000 : 1);
    return seconds * 1000 + delay;
}

int64_t ExpectedMeasurementMs(std::span<const Curve* const> curves) {
    if (curves.empty()) return 0;
    int64_t total = MeasurementWaitsMs(curves.front()->Params());
    for (const Curve* c : curves) {
        total += PointStepMs(*c) * NonNegative(c->GetParam(slot::PointCount)) * Repeats(*c);
    }
    return total;
}

int64_t LongestSilenceMs(std::span<const Curve* const> curves) {
    if (curves.empty()) return kSilenceMarginMs;
    int64_t point = 0;
    for (const Curve* c : curves) point = std::max(point, PointStepMs(*c) * Repeats(*c));
    return MeasurementWaitsMs(curves.front()->Params()) + point + kSilenceMarginMs;
}

int64_t MeasurementBoundMs(std::span<const Curve* const> curves) {
    const int64_t expected = ExpectedMeasurementMs(curves);
    return expected + expected / 2 + kBoundMarginMs;
}

}  // namespace quorvel
