// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/curve.h"

namespace quorvel {

inline constexpr int kMaxExtrema = 64;

// One extremum of the peak search: point index, position in mV, the unsmoothed current in µA.
struct Extremum {
    int index = 0;
    double potential = 0.0;
    double current = 0.0;
    bool maximum = true;
};

// Local extrema of already smoothed values: a maximum at i rises over i-2, i-1 and falls
// strictly over i+1, i+2 (a minimum mirrored); after an extremum the next four points are not
// examined. Positions margin .. size - margin - 1, at most kMaxExtrema. Only index and kind are
// filled in.
std::vector<Extremum> FindExtrema(std::span<const double> smoothed, int margin);

// The peak search of a curve: Savitzky-Golay smoothing (window 11, degree 3) of a copy, the
// margin 8 above 200 points and 6 otherwise, E = StartPotential + i (EndPotential -
// StartPotential) / PointCount and the curve's own current at i.
std::vector<Extremum> SearchPeaks(const Curve& curve);

// The three captions of an extremum's mark: " U:" potential, " I:" current in the unit code,
// " NR:" index and a space.
std::vector<std::string> PeakCaptions(const Extremum& extremum, int unitCode);

// Mark colours as 0xRRGGBB: green for a maximum, red for a minimum.
inline constexpr unsigned kPeakMaximumColour = 0x00C040;
inline constexpr unsigned kPeakMinimumColour = 0xC00040;

// Peak height between two point indexes (any order, both included): |max - min|, or |y| at a
// single point. Never negative.
double PeakHeight(std::span<const double> y, int from, int to);
// Signed wave height: over from .. to - 1, max - min when the maximum lies after the minimum,
// min - max otherwise; the value itself at a single point.
double WaveHeight(std::span<const double> y, int from, int to);

// The heights on a curve's currents. Indexes are held within the curve; an empty curve gives 0.
double PeakHeight(const Curve& curve, int from, int to);
double WaveHeight(const Curve& curve, int from, int to);

// Calibration curve shapes: 0 "pik", 1 "fala", 2 "LSV - krzywa anodowa", 3 "LSV - krzywa
// katodowa". The peak height for shape 0, the wave height for the others.
double CurveHeight(const Curve& curve, int from, int to, int curveShape);

}  // namespace quorvel
