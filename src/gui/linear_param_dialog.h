// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analyzer/parameter_set.h"
#include "gui/param_dialog_parts.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class Operator;

// "Parametry pomiaru - techniki liniowe" on the linear set of settings (the document has
// written the linear technique into it); the buttons behave as in the pulse dialog.
class LinearParamDialog : public ParamDialogBase {
    Q_OBJECT
  public:
    LinearParamDialog(MeasurementSettings& settings, Operator& op, QWidget* parent = nullptr);

  private:
    void BuildLayout();
    bool Store() override;
    void UpdateEnabling();
    void UpdateLabels();
    void OnSweepChosen(int sweepMode, bool checked);
    void OnStartOptionToggled(bool checked);

    QButtonGroup* rate_;
    QButtonGroup* cell_;
    QButtonGroup* sweepMode_;
    RangeElectrodeGroups* rangeElectrode_;
    QLineEdit* ep_;
    QLineEdit* ek_;
    QLineEdit* es_;
    QLineEdit* td_;
    QLabel* tdLabel_;
    QLabel* tdUnit_;
    QLineEdit* averaging_;
    QLabel* averagingLabel_;
    QLineEdit* stirTime_;
    QLineEdit* pauseCount_;
    QCheckBox* startOption_;
};

}  // namespace quorvel
