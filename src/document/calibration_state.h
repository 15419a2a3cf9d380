// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the document keeps and hands out for calibration and the statistics of heights.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "calibration/calibration.h"
#include "calibration/calibration_file.h"
#include "calibration/calibration_messages.h"
#include "processing/statistics.h"

namespace quorvel {

// One row of the "Dane do kalibracji" dialog as it opens: a curve of the store with its
// height between the markers, or a used row left without a curve (from an earlier
// calibration or a calibration file) with its stored height.
struct CalibrationDataRow {
    int row = 0;
    bool hasCurve = false;
    std::string fileName;           // of the curve; empty without one
    std::string curveName;          // of the curve; empty without one
    double height = 0.0;            // µA
    bool hasConcentration = false;  // false: the concentration field opens empty
    double concentration = 0.0;
    double standardVolume = 0.0;
};

}  // namespace quorvel
