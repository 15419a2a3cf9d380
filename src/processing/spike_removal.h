// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/curve.h"
#include "processing/interpretation_settings.h"

namespace quorvel {

// Spike counts per point from the residuals of a curve against its smoothed copy, by the test
// of settings.spikeTest with its window (spikeWindow) and confidence.
std::vector<int> DetectSpikes(std::span<const double> residuals,
                              const InterpretationSettings& settings);

// Replaces every flagged point (count >= 1, increasing index) of y by the polynomial of degree
// spikeModelDegree + 1 fitted through its unflagged neighbours within half a window, with the
// abscissa index + xOffset. A point with too few neighbours for the fit (or fewer than 3 for
// the median-based and skewness tests) is left unchanged. Returns the repaired indexes in
// repair order.
std::vector<int> RepairSpikes(std::span<double> y, std::span<const int> counts,
                              const InterpretationSettings& settings, double xOffset);

// The whole spike removal on a curve: smoothing by the adaptive filter (window 23, maximum
// degree 11, 95 %; the record mean on a single CGMDE i-t curve when itRecords), detection on
// the residuals, the input values put back, and the repair. ProcessedFlag is set. Returns the
// repaired indexes.
std::vector<int> RemoveSpikes(Curve& curve, const InterpretationSettings& settings,
                              bool itRecords = false);

// "Szpilki: " followed by "%d " for each repaired index.
std::string SpikeMessage(std::span<const int> repaired);

}  // namespace quorvel
