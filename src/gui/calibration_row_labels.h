// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace quorvel {

struct CalibrationDataRow;

// The columns the calibration dialogs share: a header line, then per row its file name, curve
// name and height with the automatic unit, in grid rows 1, 2, ... Column 3 is left for the
// dialog's own edit, which this adds too (named prefix + row number) and gives back.
std::vector<QLineEdit*> AddCalibrationRows(QGridLayout* grid, QWidget* owner,
                                           const std::vector<CalibrationDataRow>& rows,
                                           const char* editHeader, const char* editPrefix);

}  // namespace quorvel
