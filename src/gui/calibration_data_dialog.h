// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "document/calibration_state.h"

class QButtonGroup;
class QLineEdit;

namespace quorvel {

class CQuorvelDoc;

// "Dane do kalibracji": one row per curve of the store and per used row left without a curve,
// each with the concentration of its standard. "Kalibracja" takes the rows only when every
// concentration reads as a number; "Obliczanie stężenia" fills the fields from the volumes of a
// standard addition and keeps the dialog open.
class CalibrationDataDialog : public QDialog {
    Q_OBJECT
  public:
    CalibrationDataDialog(CQuorvelDoc& doc, std::vector<CalibrationDataRow> rows,
                          QWidget* parent = nullptr);

    // The rows and unit confirmed by "Kalibracja" (valid after the dialog was accepted).
    const std::array<CalibrationRow, kCalibrationRows>& Rows() const { return confirmed_; }
    int Unit() const;

  private:
    void OnCalibrate();
    void OnComputeConcentrations();
    // The calibration's rows with the shown ones used and carrying their heights.
    std::array<CalibrationRow, kCalibrationRows> RowsWithHeights() const;

    CQuorvelDoc& doc_;
    std::vector<CalibrationDataRow> rows_;
    std::vector<QLineEdit*> concentrations_;
    QButtonGroup* unit_;
    std::array<CalibrationRow, kCalibrationRows> confirmed_{};
};

}  // namespace quorvel
