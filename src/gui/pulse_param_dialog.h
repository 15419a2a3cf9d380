// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "analyzer/parameter_set.h"
#include "gui/param_dialog_parts.h"

class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

class Operator;

// "Parametry pomiaru - techniki impulsowe" on the pulse set of settings. "OK" and "Pomiar"
// store the fields after the range check (the dialog stays open on a refused field); "Pomiar"
// closes with kMeasure so that the caller starts the measurement; "Anuluj" stores nothing. The
// pauses, CGMDE and advanced dialogs edit the dialog's copy of the settings.
class PulseParamDialog : public ParamDialogBase {
    Q_OBJECT
  public:
    PulseParamDialog(MeasurementSettings& settings, Operator& op, QWidget* parent = nullptr);

  private:
    void BuildLayout();
    // The radio groups of the upper rows and the field groups below them, each returned in
    // reading order.
    std::vector<QWidget*> AddChoiceGroups(QGridLayout* grid);
    std::vector<QWidget*> AddFieldGroups(QGridLayout* grid);
    bool Store() override;
    void UpdateEnabling();
    void OnPotentialEdited();
    // "l. punktów" follows Ep, Ek and Es as they are typed.
    void ShowComputedPointCount();
    void OpenAdvanced();

    bool epEqualsEk_ = false;

    QButtonGroup* technique_;
    QButtonGroup* sampling_;
    QButtonGroup* measurementMode_;
    QButtonGroup* cell_;
    QButtonGroup* sweepMode_;
    RangeElectrodeGroups* rangeElectrode_;
    QLineEdit* ep_;
    QLineEdit* ek_;
    QLineEdit* es_;
    QLineEdit* amplitude_;
    QLabel* amplitudeLabel_;
    QLineEdit* tp_;
    QLineEdit* tw_;
    QLineEdit* td_;
    QLineEdit* points_;
    QLineEdit* averaging_;
    QLineEdit* stirTime_;
    QLineEdit* pauseCount_;
    QLabel* seriesNotice_;
};

}  // namespace quorvel
