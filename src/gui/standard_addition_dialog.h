// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <vector>

#include "document/calibration_state.h"

class QCheckBox;
class QLineEdit;

namespace quorvel {

class CQuorvelDoc;

// "Obliczanie stężenia": the volume of standard added to each row, the volume V0 of the
// analysed solution and the concentration CW of the standard. "OK" stores them in the
// calibration only when every field reads as a number; otherwise the dialog stays open.
class StandardAdditionDialog : public QDialog {
    Q_OBJECT
  public:
    StandardAdditionDialog(CQuorvelDoc& doc, const std::vector<CalibrationDataRow>& rows,
                           QWidget* parent = nullptr);

  private:
    void OnOk();

    CQuorvelDoc& doc_;
    std::vector<CalibrationDataRow> rows_;
    std::vector<QLineEdit*> volumes_;
    QLineEdit* solutionVolume_;
    QLineEdit* standardConcentration_;
    QCheckBox* ignoreVolume_;
};

}  // namespace quorvel
