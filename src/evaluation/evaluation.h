// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calibration/calibration.h"
#include "core/curve.h"
#include "evaluation/substance_table.h"

namespace quorvel {

// What the evaluation of one substance found on one curve. Potentials in mV, currents and
// heights in µA, the area above the base line in µA·mV. Values that do not apply (the width of
// a wave, a width whose half height lies outside the window) are NaN.
struct PeakEvaluation {
    bool found = false;     // a maximum lies in the window (or a wave step, for a wave)
    bool detected = false;  // found and at least the substance's minimum height
    int windowFrom = -1, windowTo = -1;  // point indices of the search window, both included
    int peakIndex = -1;
    double peakPotential = 0.0;
    double height = 0.0;
    double halfWidth = 0.0;  // width at half height
    double area = 0.0;
    bool downward = false;  // the peak points towards lower currents
    // The base line: the tangent touching the curve from below on both sides of the peak.
    bool hasBaseLine = false;
    double baseFromPotential = 0.0, baseFromCurrent = 0.0;
    double baseToPotential = 0.0, baseToCurrent = 0.0;
    // Concentration by the substance's calibration, when it has one and the peak was detected.
    bool hasConcentration = false;
    Estimate estimate;
    int unit = 0;
};

// The evaluation of one substance on point columns of equal length. The window is the run of
// points within halfWindow of the expected potential around the point nearest to it; the peak
// is the highest extremum of the peak search (Savitzky-Golay 11/3 smoothing) inside it, up or
// down; its height is given as a positive number.
PeakEvaluation EvaluateSubstance(std::span<const double> potentials,
                                 std::span<const double> currents, const Substance& substance);

// A calibration ready for the determination: the rows of the substance's .cal file with the
// substance's method, fitted. nullopt with the reason when it cannot be used.
struct SubstanceCalibration {
    std::optional<Calibration> calibration;
    CalibrationStatus status = CalibrationStatus::Ok;
};
// Reads substance.calibrationFile (relative paths against folder) and fits it.
SubstanceCalibration LoadSubstanceCalibration(const Substance& substance,
                                              const std::string& folder);

// Adds the concentration of a detected peak by the calibration's method; the line through zero
// is used when the fit found the intercept insignificant.
void ApplyCalibration(PeakEvaluation& result, const Calibration& fitted);

// One row of the results table.
struct EvaluationRow {
    std::string curveName;
    std::string substance;
    PeakEvaluation result;
};

// Evaluates every substance on every given curve, in that order (curve by curve);
// calibrations[k] belongs to substances[k] (nullopt: none).
std::vector<EvaluationRow> EvaluateCurves(std::span<const Curve* const> curves,
                                          const SubstanceTable& table,
                                          std::span<const std::optional<Calibration>> calibrations);

}  // namespace quorvel
