// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "calibration/calibration.h"

namespace quorvel {

// Texts and figures of the calibration dialogs, composed here so the widgets only show them.

// A height in µA with the unit chosen by its size: above 99.9 µA in mA, below 0.1 µA in nA,
// "%8.4lf %1cA" (" 50.0000 nA", "  0.1500 mA").
std::string FormatHeightAuto(double microamps);

// A concentration or a volume in a dialog field ("%8.4lf").
std::string FormatCalibrationValue(double value);

// A file name as the rows show it: a name longer than 24 characters keeps its last 24 with the
// first three of them turned into dots; a space follows.
std::string ShortFileName(const std::string& name);

// "n = 5": the number of points of the fit, shown beside r.
std::string PointCountText(int n);

// What the results graph draws: the used rows (concentration, height), the intercept line
// between x_min - 0.1 R and x_max + 0.1 R (R = x_max - x_min), and the residual of every used
// row, height - (a + b * concentration), in the same order as the points.
struct CalibrationGraph {
    std::vector<double> x, y;
    double lineX0 = 0.0, lineY0 = 0.0, lineX1 = 0.0, lineY1 = 0.0;
    std::vector<double> residuals;
};
CalibrationGraph CalibrationGraphData(const Calibration& cal);

}  // namespace quorvel
