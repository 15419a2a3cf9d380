// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <vector>

#include "core/curve.h"
#include "processing/least_squares.h"

namespace quorvel {

namespace background_state {
inline constexpr int None = 0;
inline constexpr int Model = 1;   // subtraction evaluates the fitted model
inline constexpr int Stored = 2;  // subtraction takes backgroundY point by point
}  // namespace background_state

// The document's one background: the last fitted model and the background curve built for the
// curve it was fitted on (or a remembered curve).
struct BackgroundModel {
    int modelType = 0;
    int coefficientCount = 0;
    Coefficients coefficients{};
    double exponentialOffset = 0.0;
    std::array<int, 4> markerIndices{};
    std::vector<double> backgroundX;
    std::vector<double> backgroundY;
    int backgroundLength = 0;
    bool backgroundShown = false;
    int backgroundState = background_state::None;

    // c0 + c1 x + ... for the polynomial models; exp(c0) exp(c1 x) + offset for the exponential.
    double EvaluateModel(double x) const;
};

// Abscissa step of the model on a curve: (XRangeEnd - XRangeStart) / D with D = PointCount on
// the potential axis and PointCount - 1 on the time and sample axes; 0 means the point index
// is the abscissa.
double ModelStep(const Curve& curve, int xAxisMode);

enum class BackgroundResult {
    Ok,
    InvalidData,  // too few distinct abscissas for the model, or the logarithm of 0
};

// Fits the model of backgroundType through the points m1..m2 and m3..m4 (the four markers in
// any order, sorted here) and builds the background curve. On InvalidData the model and the
// background curve stay as they were.
BackgroundResult GenerateBackground(BackgroundModel& model, const Curve& curve, int m1, int m2,
                                    int m3, int m4, int backgroundType, int xAxisMode);

// Subtracts the model from every point of the curve; sets BackgroundSubtractedFlag and makes
// the model the background to subtract.
void SubtractBackgroundModel(BackgroundModel& model, Curve& curve, int xAxisMode);

// Remembers the curve's currents as the stored background.
void RememberBackground(BackgroundModel& model, const Curve& curve);

// Subtracts the stored background point by point; points beyond its length stay unchanged.
void SubtractStoredBackground(const BackgroundModel& model, Curve& curve);

// Subtracts whichever background the model holds (the fitted model or the stored curve);
// nothing without one.
void SubtractBackground(BackgroundModel& model, Curve& curve, int xAxisMode);

}  // namespace quorvel
