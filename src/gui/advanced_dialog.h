// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <array>

#include "analyzer/parameter_set.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class Operator;

// "Ustawienia zaawansowane" of the pulse set: keeping the non-averaged samples, a measurement
// series from a program file, and the multi-electrode measurement with its channels and names.
// "Zapisz zmiany" stores into settings; a program file that cannot be read keeps it open.
class AdvancedDialog : public QDialog {
    Q_OBJECT
  public:
    AdvancedDialog(MeasurementSettings& settings, Operator& op, QWidget* parent = nullptr);

    void accept() override;

  private:
    void UpdateEnabling();
    void ChooseProgramFile();

    MeasurementSettings& settings_;
    Operator& op_;
    QCheckBox* rawData_;
    QCheckBox* programInFile_;
    QPushButton* chooseFile_;
    QLabel* programPath_;
    QCheckBox* multiElectrode_;
    std::array<QCheckBox*, kChannelCount> channels_{};
    std::array<QLineEdit*, kChannelCount> names_{};
};

}  // namespace quorvel
