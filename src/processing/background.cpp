// SPDX-License-Identifier: GPL-3.0-or-later
#include "processing/background.h"

#include <algorithm>
#include <cmath>

#include "core/curve_params.h"
#include "processing/interpretation_settings.h"
#include "processing/smoothing.h"

namespace quorvel {

namespace {

// Replaces an abscissa of exactly 0 when the background curve is built with a non-zero step.
// Subtraction takes kZeroAbscissa instead, so for a line of slope 2 the two values at zero differ
// by 0.0018.
constexpr double kZeroAbscissaForDisplay = 0.0001;
constexpr double kZeroAbscissa = 0.001;
// Spacing of backgroundX when the step is 0; the model is then evaluated at the point index, not
// at these values.
constexpr double kStoredXStep = 1.0e-12;

// The exponential falls under the default of 2, because it is fitted as a straight line through
// logarithms.
int CoefficientsFor(int type) {
    switch (type) {
        case background_type::Quadratic:
            return 3;
        case background_type::Cubic:
            return 4;
        default:
            return 2;
    }
}

}  // namespace

double BackgroundModel::EvaluateModel(double x) const {
    if (modelType == background_type::Exponential)
        return std::exp(coefficients[0]) * std::exp(coefficients[1] * x) + exponentialOffset;
    return EvaluatePolynomial(coefficients, coefficientCount, x);
}

double ModelStep(const Curve& curve, int xAxisMode) {
    const int pointCount = curve.GetParam(slot::PointCount);
    // For a range of 0 to 1000 and 100 points, the potential axis steps by 10 and ends at 990,
    // while the other axes step by about 10.1 and end at 1000.
    const int divisor = xAxisMode == x_axis::Potential ? pointCount : pointCount - 1;
    if (divisor <= 0) return 0.0;
    // Converted to double before subtracting, which avoids integer overflow and keeps the fraction
    // of the quotient.
    return (static_cast<double>(curve.GetParam(slot::XRangeEnd)) -
            curve.GetParam(slot::XRangeStart)) /
           divisor;
}

BackgroundResult GenerateBackground(BackgroundModel& model, const Curve& curve, int m1, int m2,
                                    int m3, int m4, int backgroundType, int xAxisMode) {
    const int n = ProcessedCount(curve);
    if (n <= 0) return BackgroundResult::InvalidData;
    std::array<int, 4> markers = {m1, m2, m3, m4};
    // Clamping comes before sorting and keeps every index readable: on 100 points, markers 80, 10,
    // 200, 30 become the ranges 10..30 and 80..99.
    for (int& m : markers) m = std::clamp(m, 0, n - 1);
    std::sort(markers.begin(), markers.end());

    const double step = ModelStep(curve, xAxisMode);
    const double xStart = curve.GetParam(slot::XRangeStart);
    auto abscissa = [&](int i) { return step == 0.0 ? i : xStart + i * step; };

    std::vector<double> xs, ys;
    for (int i = markers[0]; i <= markers[1]; ++i) {
        xs.push_back(abscissa(i));
        ys.push_back(curve.GetCurrent(i));
    }
    // When the two ranges share a marker, that point enters twice and weighs double in the fit.
    for (int i = markers[2]; i <= markers[3]; ++i) {
        xs.push_back(abscissa(i));
        ys.push_back(curve.GetCurrent(i));
    }
    const int type = std::clamp(backgroundType, 0, 3);
    const int coefficientCount = CoefficientsFor(type);
    // Repeated abscissas add no information, so distinct ones are counted: a cubic needs at least
    // 4.
    if (CountDistinct(xs) < coefficientCount) return BackgroundResult::InvalidData;
    double offset = 0.0;
    if (type == background_type::Exponential) {
        // The check must see the raw currents, before LinearizeExponential replaces them with the
        // values for the straight-line fit. The returned offset is added back in EvaluateModel.
        if (ExponentialFitDegenerate(ys)) return BackgroundResult::InvalidData;
        offset = LinearizeExponential(ys);
    }
    const Coefficients c = FitPolynomial(xs, ys, coefficientCount);

    // No failure return follows, so the model is written from here on and a rejected fit leaves
    // the earlier one whole.
    model.modelType = type;
    model.coefficientCount = coefficientCount;
    model.coefficients = c;
    model.exponentialOffset = offset;
    model.markerIndices = markers;
    model.backgroundLength = n;
    model.backgroundX.assign(n, 0.0);
    model.backgroundY.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        if (step == 0.0) {
            model.backgroundX[i] = xStart + kStoredXStep * i;
            model.backgroundY[i] = model.EvaluateModel(i == 0 ? kZeroAbscissa : i);
        } else {
            const double x = xStart + i * step;
            model.backgroundX[i] = x;
            model.backgroundY[i] = model.EvaluateModel(x == 0.0 ? kZeroAbscissaForDisplay : x);
        }
    }
    // backgroundState is left alone: a freshly fitted model is shown, but SubtractBackground takes
    // it up after SubtractBackgroundModel has run once.
    model.backgroundShown = true;
    return BackgroundResult::Ok;
}

// Evaluates the model anew at this curve's own abscissas instead of reading backgroundY, so the
// curve may differ in length or range from the one fitted.
void SubtractBackgroundModel(BackgroundModel& model, Curve& curve, int xAxisMode) {
    const int n = ProcessedCount(curve);
    const double step = ModelStep(curve, xAxisMode);
    const double xStart = curve.GetParam(slot::XRangeStart);
    for (int i = 0; i < n; ++i) {
        double x = step == 0.0 ? i : xStart + i * step;
        if (x == 0.0) x = kZeroAbscissa;
        curve.SetCurrent(i, curve.GetCurrent(i) - model.EvaluateModel(x));
    }
    curve.SetParam(slot::BackgroundSubtractedFlag, 1);
    model.backgroundState = background_state::Model;
}

// Overwrites the background curve built by GenerateBackground but keeps the fitted coefficients.
// backgroundX is zeroed at the same size so that both columns stay equally long.
void RememberBackground(BackgroundModel& model, const Curve& curve) {
    model.backgroundY = ProcessedCurrents(curve);
    model.backgroundLength = static_cast<int>(model.backgroundY.size());
    model.backgroundX.assign(model.backgroundY.size(), 0.0);
    model.backgroundState = background_state::Stored;
}

void SubtractStoredBackground(const BackgroundModel& model, Curve& curve) {
    // The shorter length bounds both arrays: 100 stored values against a curve of 120 points
    // change points 0 to 99.
    const int n = std::min(ProcessedCount(curve), model.backgroundLength);
    for (int i = 0; i < n; ++i) curve.SetCurrent(i, curve.GetCurrent(i) - model.backgroundY[i]);
}

void SubtractBackground(BackgroundModel& model, Curve& curve, int xAxisMode) {
    if (model.backgroundState == background_state::Model) {
        SubtractBackgroundModel(model, curve, xAxisMode);
    } else if (model.backgroundState == background_state::Stored) {
        SubtractStoredBackground(model, curve);
    }
}

}  // namespace quorvel
